#pragma once
// The feedback dialog "问题反馈": common problems to tick, a description and
// the reply address and telephone, mailed with the account data to the
// support mailbox.
#include "client/FeedbackMail.h"

#include <QDialog>

#include <string>

class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QPushButton;

namespace korim {

class TfeedbackForm : public QDialog {
public:
    explicit TfeedbackForm(QWidget* parent = nullptr);

    // Set by the opener before showing: tick "忘记密码，无法登录" and ask
    // for the account's details.
    bool ForgotPasswordMode = false;

    void TickItem(int item, bool ticked = true);
    void SetMemoText(const std::string& text);
    FeedbackInput Input() const;
    // "发送邮件": checks, sends, tells how it went; the dialog stays open.
    void SendBtnClick();
    // "在线反馈": the support forum's feedback page.
    void bbsLabelClick();

    QLabel* bbsLabel;
    QListWidget* pChkLBx;
    QPlainTextEdit* feedbackMemo;
    QLineEdit* replayEdt;
    QLineEdit* TelEdt;
    QPushButton* SendBtn;
    QPushButton* QuitBtn;

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool shown_ = false;
};

} // namespace korim
