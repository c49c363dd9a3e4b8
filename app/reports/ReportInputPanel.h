#pragma once
// The inputs of the report page: one panel per kind tab with its main field,
// make button (with its drop-down menu) and extension button, and the
// extension fields below it. Every field shows its prompt while empty and has
// a picker button inside; the subject-class fields take no typing but
// Backspace.
#include "common/mainwindow/ReportInputs.h"

#include <QWidget>

#include <array>
#include <functional>
#include <string>

class QAction;
class QFrame;
class QLabel;
class QLineEdit;
class QMenu;
class QStackedWidget;
class QToolButton;

namespace korim {

// What a make button or one of its menu entries asks for.
enum class MakeRequest { Button, Simple, Detailed, Analysis, AnalysisMht, Options };

class ReportInputPanel : public QWidget {
public:
    explicit ReportInputPanel(QWidget* parent = nullptr);

    // The field of an element on a kind tab; nullptr when the tab has none.
    QLineEdit* Field(int kindTab, ReportElement element) const;
    QLineEdit* MainField(int kindTab) const;
    // The effective texts of a tab's fields (prompts count as empty).
    ReportInputs EffectiveInputs(int kindTab) const;
    void SetFieldText(QLineEdit* field, const std::string& text);

    QToolButton* MakeButton(int kindTab) const { return kinds_[Clip(kindTab)].make; }
    QToolButton* ExtButton(int kindTab) const { return kinds_[Clip(kindTab)].ext; }
    // The launch buttons of this page on or off.
    void EnableMakeButtons(bool on);

    // Lays out the kind's panel and its extension fields.
    void ShowReportInputPanel(int kindTab);
    // Run once at the window's first display: the main and extension fields
    // become 30 pixels high with 12-point text (the combined kind's secondary
    // fields only take the text size, the discipline kind's field only the
    // height), and the extension buttons take the fields' height.
    void EnlargeInputFields();
    // Extension inputs shown, for the organisation, person, topic and fund kinds.
    std::array<bool, 4> ExtInputsShown{};
    void ExtBtnClick(int kindTab);
    // "设置": the settings dialog on the current kind's extension page, as
    // the make buttons' "扩展选项" (OnMake with MakeRequest::Options).
    QToolButton* RzBmpButton1 = nullptr;
    // "提交问题反馈": the feedback dialog (OnFeedback).
    QToolButton* FeedbackBtn = nullptr;
    // The kind whose inputs are shown.
    int CurrentKind() const;

    std::function<void(int kindTab, MakeRequest request)> OnMake;
    std::function<void()> OnFeedback;
    std::function<void(int kindTab, ReportElement element)> OnPicker;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct KindWidgets {
        QWidget* panel = nullptr;
        QFrame* extPanel = nullptr;
        QToolButton* make = nullptr;
        QToolButton* ext = nullptr;
        std::array<QLineEdit*, ReportElementCount> fields{};
    };
    static int Clip(int kindTab);
    QLineEdit* NewField(int kindTab, ReportElement element, QWidget* parent);
    QToolButton* NewMakeButton(int kindTab, QWidget* parent);
    void BuildKind(int kindTab);

    QStackedWidget* kindStack_ = nullptr;
    QStackedWidget* extStack_ = nullptr;
    QWidget* extArea_ = nullptr; // CXExtPanel
    QLabel* extLabel_ = nullptr;
    std::array<KindWidgets, KindTabCount> kinds_{};
};

} // namespace korim
