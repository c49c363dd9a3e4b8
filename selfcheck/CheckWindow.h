#pragma once
// The self-check tool's window: the report memo and its two buttons over the
// CheckTool, which does the work.
#include "selfcheck/CheckTool.h"

#include <QWidget>

#include <memory>
#include <string>
#include <vector>

class QPlainTextEdit;
class QPushButton;

namespace korim::check {

class TMainForm : public QWidget, public CheckToolView {
public:
    // The smallest client area of the window; it opens larger when the
    // report's lines need it, and can be resized.
    static constexpr int ClientWidth = 519;
    static constexpr int ClientHeight = 342;
    // Lines the memo shows at the start, when the screen has the room.
    static constexpr int StartLines = 24;

    explicit TMainForm(QWidget* parent = nullptr);
    ~TMainForm() override;

    void ClearReport() override;
    void AppendLines(const std::vector<std::string>& lines) override;
    void SetButtonsEnabled(bool enabled) override;

    CheckTool& Tool() { return *tool_; }
    QPlainTextEdit* InfoMemo() const { return InfoMemo_; }
    QPushButton* ScanButton() const { return scanBtn_; }
    QPushButton* MailButton() const { return MailBtn_; }
    // The report as the memo shows it (program text).
    std::string MemoText() const;

protected:
    void showEvent(QShowEvent* event) override;

private:
    // Widens the window (up to the screen's width) until the memo shows the
    // lines whole; it never narrows.
    void FitLines(const std::vector<std::string>& lines);
    // Heightens it (up to the screen's height) to show `count` lines.
    void FitLineCount(int count);

    QPlainTextEdit* InfoMemo_;
    QPushButton* scanBtn_;
    QPushButton* MailBtn_;
    bool shownOnce_ = false;
    std::unique_ptr<CheckTool> tool_;
};

} // namespace korim::check
