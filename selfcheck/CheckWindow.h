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
    // The client area of the window.
    static constexpr int ClientWidth = 519;
    static constexpr int ClientHeight = 342;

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
    QPlainTextEdit* InfoMemo_;
    QPushButton* scanBtn_;
    QPushButton* MailBtn_;
    bool shownOnce_ = false;
    std::unique_ptr<CheckTool> tool_;
};

} // namespace korim::check
