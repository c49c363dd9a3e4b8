/*
 * Builds the login dialog and keeps its remember choices in step with the settings file and the
 * password store. The constructor lays out the name and password fields, the two check boxes, a
 * keyring note, two links and the login button. When the start-up value asks for remembering, it
 * also fills in the account's name and the remembered password. DoLoginBtnClick checks the typed
 * account with CheckLogin, sets SignedIn, then keeps or forgets the password and accepts.
 * CheckBoxClick turns the two boxes into one auto-login value and writes it to system.ini at once.
 * UpdateKeyringNote runs after the prefill and after each box click, so the note always matches
 * the boxes.
 */
#include "app/startup/LoginDialog.h"

#include "app/dialogs/FeedbackDialog.h"

#include "client/Chrome.h"
#include "client/LoginSteps.h"
#include "client/StartupState.h"
#include "common/settings/IniValues.h"
#include "common/settings/Settings.h"
#include "common/settings/UserInfo.h"
#include "platform/StatusSink.h"
#include "platform/Text.h"
#include "platform/UserPrompts.h"
#include "platform/gui/DesktopOpen.h"
#include "platform/gui/ExceptionSafe.h"
#include "platform/gui/QtText.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace korim {

namespace {

constexpr int ClientWidth = 360;
constexpr int ClientHeight = 200;

// Makes a label holding one dummy "#" anchor; linkActivated fires on a mouse click or keyboard
// activation, and every connected slot ignores the href.
QLabel* Link(const char* name, const char* caption, QWidget* parent) {
    auto* link = new QLabel(ToQString(std::string("<a href=\"#\">") + caption + "</a>"), parent);
    link->setObjectName(QString::fromLatin1(name));
    link->setTextFormat(Qt::RichText);
    link->setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
    return link;
}

} // namespace

TLoginForm::TLoginForm(int autoLogin, const std::string& notice, QWidget* parent)
    : QDialog(parent) {
    setObjectName(QStringLiteral("LoginForm"));
    setWindowTitle(ToQString("用户登录"));
    setWindowFlags(Qt::Dialog | Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint |
                   Qt::WindowStaysOnTopHint);

    NoticeLabel = new QLabel(ToQString(notice), this);
    NoticeLabel->setObjectName(QStringLiteral("NoticeLabel"));
    NoticeLabel->setStyleSheet(QStringLiteral("color:#b02020;"));
    NoticeLabel->setWordWrap(true);
    // A hidden label takes no room in the vertical layout, so an empty notice leaves no gap above
    // the fields.
    NoticeLabel->setVisible(!notice.empty());

    UserNameEdt = new QLineEdit(this);
    UserNameEdt->setObjectName(QStringLiteral("UserNameEdt"));
    // The name is capped at 40 characters and the password at 128.
    UserNameEdt->setMaxLength(40);
    UserPassEdt = new QLineEdit(this);
    UserPassEdt->setObjectName(QStringLiteral("UserPassEdt"));
    UserPassEdt->setMaxLength(128);
    UserPassEdt->setEchoMode(QLineEdit::Password);
    SavePassRzChkBx = new QCheckBox(ToQString("记住密码"), this);
    SavePassRzChkBx->setObjectName(QStringLiteral("SavePassRzChkBx"));
    autoLoginChkBx = new QCheckBox(ToQString("自动登录"), this);
    autoLoginChkBx->setObjectName(QStringLiteral("autoLoginChkBx"));
    KeyringNote = new QLabel(ToQString("没有可用的密钥环，密码只保留到程序退出。"), this);
    KeyringNote->setObjectName(QStringLiteral("KeyringNote"));
    KeyringNote->setStyleSheet(QStringLiteral("color:#a05a00;"));
    RzURLLabel1 = Link("RzURLLabel1", "忘记密码？", this);
    RzURLLabel2 = Link("RzURLLabel2", "官方网站", this);
    DoLoginBtn = new QPushButton(ToQString("登录(&L)"), this);
    DoLoginBtn->setObjectName(QStringLiteral("DoLoginBtn"));
    // As the default button it is pressed by Enter in either line edit.
    DoLoginBtn->setDefault(true);
    DoLoginBtn->setAutoDefault(true);

    auto* fields = new QGridLayout;
    fields->addWidget(new QLabel(ToQString("用户名称："), this), 0, 0);
    fields->addWidget(UserNameEdt, 0, 1);
    fields->addWidget(new QLabel(ToQString("用户密码："), this), 1, 0);
    fields->addWidget(UserPassEdt, 1, 1);
    auto* choices = new QHBoxLayout;
    choices->addWidget(SavePassRzChkBx);
    choices->addWidget(autoLoginChkBx);
    choices->addStretch(1);
    choices->addWidget(RzURLLabel1);
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(RzURLLabel2);
    bottom->addStretch(1);
    bottom->addWidget(DoLoginBtn);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(NoticeLabel);
    layout->addLayout(fields);
    layout->addLayout(choices);
    layout->addWidget(KeyringNote);
    layout->addStretch(1);
    layout->addLayout(bottom);
    // The dialog is fixed at 360 by 200, so the layout below must fit that size.
    setFixedSize(ClientWidth, ClientHeight);

    // Only the two remembering modes fill in the fields, and the automatic box is checked only for
    // the automatic one; any other value leaves both boxes unchecked and the fields empty.
    if (autoLogin == AutoLoginRemember || autoLogin == AutoLoginAutomatic) {
        UserNameEdt->setText(ToQString(SysUserInfoRec.Get().userName));
        UserPassEdt->setText(ToQString(RememberedPassword()));
        SavePassRzChkBx->setChecked(true);
        autoLoginChkBx->setChecked(autoLogin == AutoLoginAutomatic);
    }
    // This must run after the prefill, because the note depends on the boxes' checked states.
    UpdateKeyringNote();
    (UserNameEdt->text().isEmpty() ? UserNameEdt : UserPassEdt)->setFocus();

    connect(DoLoginBtn, &QPushButton::clicked, this,
            SafeSlot("DoLoginBtn", [this] { DoLoginBtnClick(); }));
    for (QCheckBox* box : {SavePassRzChkBx, autoLoginChkBx})
        connect(box, &QCheckBox::clicked, this,
                SafeSlot("LoginCheckBox", [this] { CheckBoxClick(); }));
    // The forgotten-password form runs modally on top of this dialog, and its mode is set before
    // exec; the login dialog stays open behind it.
    connect(RzURLLabel1, &QLabel::linkActivated, this, SafeSlot("RzURLLabel1", [this] {
                TfeedbackForm feedback(this);
                feedback.ForgotPasswordMode = true;
                feedback.exec();
            }));
    connect(RzURLLabel2, &QLabel::linkActivated, this,
            SafeSlot("RzURLLabel2", [this] { RzURLLabel2Click(); }));
}

// The password is read once, and the untrimmed text is what CheckLogin compares. On a mismatch the
// focus goes to the field named by check.focus: the user name, or the password for any other
// value.
void TLoginForm::DoLoginBtnClick() {
    const std::string password = FromQString(UserPassEdt->text());
    const LoginCheck check =
        CheckLogin(FromQString(UserNameEdt->text()), password, SysUserInfoRec.Get());
    if (!check.signedIn) {
        ShowInfoBox(check.message);
        (check.focus == LoginCheck::Field::UserName ? UserNameEdt : UserPassEdt)->setFocus();
        return;
    }
    // SignedIn is set before the password is stored, so a failure to keep the password only shows
    // a message and the dialog still accepts.
    SignedIn = true;
    // Checking automatic login alone also counts as remembering.
    const bool remember = SavePassRzChkBx->isChecked() || autoLoginChkBx->isChecked();
    const RememberStatus kept = RememberPassword(remember, Trim(password));
    if (!kept.saved)
        ShowInfoBox(kept.message);
    accept();
}

void TLoginForm::CheckBoxClick() {
    // AutoLoginValue changes in memory even when writing the file fails; the failure is only
    // reported and not undone.
    const int value = AutoLoginFor(SavePassRzChkBx->isChecked(), autoLoginChkBx->isChecked());
    AutoLoginValue = value;
    const std::string file = AppPath.Get() + "system.ini";
    if (!WriteIniValue(file, "IsShow", "autoLogin", IntToStr(value)))
        ReportFailure("无法写入" + file);
    // Nothing to remember any more: the keyring forgets it now.
    if (value == AutoLoginOff)
        RememberPassword(false, std::string());
    UpdateKeyringNote();
}

void TLoginForm::RzURLLabel2Click() {
    OpenWebAddress(SiteAddress("/index.htm"));
}

void TLoginForm::UpdateKeyringNote() {
    const bool remembering = SavePassRzChkBx->isChecked() || autoLoginChkBx->isChecked();
    // The note shows only while a box is checked and RememberedPasswordsPersist reports no lasting
    // store.
    KeyringNote->setVisible(remembering && !RememberedPasswordsPersist());
}

} // namespace korim
