#pragma once
// The login dialog: the user name and password, checked against the account
// the service gave for this installation, the remember and automatic-login
// choices, and the links to the forgotten-password form and the web site.
#include <QDialog>

#include <string>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace korim {

class TLoginForm : public QDialog {
public:
    // `autoLogin` is [IsShow] autoLogin: 1 and 2 prefill the account's name
    // and the remembered password. A `notice` stands above the fields (an
    // automatic login that no longer matched says so there).
    explicit TLoginForm(int autoLogin, const std::string& notice = {}, QWidget* parent = nullptr);

    // "登录(&L)": signs in and closes when name and password match the
    // account; otherwise tells why and stays open.
    void DoLoginBtnClick();
    // Either check box: writes [IsShow] autoLogin at once.
    void CheckBoxClick();
    // "官方网站": the service web site's start page.
    void RzURLLabel2Click();

    QLabel* NoticeLabel;
    QLineEdit* UserNameEdt;
    QLineEdit* UserPassEdt;
    QCheckBox* SavePassRzChkBx;
    QCheckBox* autoLoginChkBx;
    QLabel* KeyringNote;
    QLabel* RzURLLabel1; // "忘记密码？": the feedback form in forgotten-password mode
    QLabel* RzURLLabel2;
    QPushButton* DoLoginBtn;

private:
    void UpdateKeyringNote();
};

} // namespace korim
