// The login dialog and the sign-in step of the start-up, with the keyring of
// the test's own (AppFixture) and the stand-in's test account.
#include "app/startup/LoginDialog.h"
#include "app/startup/Startup.h"
#include "app/window/MainForm.h"
#include "client/LoginSteps.h"
#include "client/StartupSteps.h"
#include "common/settings/IniValues.h"
#include "platform/SecretStore.h"
#include "platform/UserPrompts.h"
#include "platform/gui/QtText.h"
#include "tests/app/AppFixture.h"
#include "tests/app/LoginDialogDriver.h"
#include "tests/support/gui/QtTestSupport.h"
#include "testservice/AccountEndpoints.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace korim {
namespace {

using standin::TestAccountPassword;
using standin::TestAccountUserName;

// CheckLogin trims spaces and tabs around both inputs, compares the name and password
// case-sensitively, and names the field that should take focus.
TEST(LoginCheckTest, NameAndPasswordMustMatchTheAccount) {
    TSysUserInfoRec account;
    account.userName = "demo";
    account.userPass = "s3cret";
    struct Case {
        const char* name;
        const char* password;
        bool signedIn;
        const char* message;
        LoginCheck::Field focus;
    };
    // Each row gives the typed name and password, whether they sign in, the message shown and the
    // focused field; surrounding whitespace alone still matches.
    const std::vector<Case> cases = {
        {"demo", "s3cret", true, "", LoginCheck::Field::None},
        {" demo ", " s3cret\t", true, "", LoginCheck::Field::None},
        {"   ", "s3cret", false, "请输入用户名称！", LoginCheck::Field::UserName},
        {"demo", "  ", false, "请输入用户密码！", LoginCheck::Field::Password},
        {"demo", "S3CRET", false, "用户名称或用户密码不正确，请重新输入！",
         LoginCheck::Field::Password},
        {"Demo", "s3cret", false, "用户名称或用户密码不正确，请重新输入！",
         LoginCheck::Field::Password},
    };
    // The row's name and password are streamed into each failure so that a failing row can be told
    // apart.
    for (const Case& c : cases) {
        const LoginCheck check = CheckLogin(c.name, c.password, account);
        EXPECT_EQ(check.signedIn, c.signedIn) << c.name << "/" << c.password;
        EXPECT_EQ(check.message, c.message) << c.name << "/" << c.password;
        EXPECT_EQ(check.focus, c.focus) << c.name << "/" << c.password;
    }
    // An account without a password lets nobody in.
    account.userPass.clear();
    EXPECT_FALSE(CheckLogin("demo", "x", account).signedIn);
    // The second flag decides: with it set the value is 2 whatever the first flag is, the first
    // flag alone gives 1, and neither gives 0. This matches the values the check-box clicks write
    // in the test below.
    EXPECT_EQ(AutoLoginFor(false, false), 0);
    EXPECT_EQ(AutoLoginFor(true, false), 1);
    EXPECT_EQ(AutoLoginFor(false, true), 2);
    EXPECT_EQ(AutoLoginFor(true, true), 2);
}

// Tests that sign in against the service's test account, with the fixture's secret store standing
// in as the keyring.
class LoginTest : public test::AppFixture {
protected:
    void SetUp() override {
        AppFixture::SetUp();
        // The test account must be known before any test signs in.
        ASSERT_GT(LookupAccount(standin::TestAccountId), 0);
        // SignedIn is a shared global flag; clearing it keeps an earlier sign-in from satisfying
        // the expectations here.
        SignedIn = false;
        // Keeps the secret store currently in use, so tests can plant, remove and inspect the
        // remembered password.
        keyring = CurrentSecretStore();
    }

    // Runs the full start-up in the fixture's folder, including the sign-in step, and hands back
    // its outcome.
    StartupOutcome Start() {
        StartupOptions options;
        options.instanceFolder = InstanceFolder();
        return StartKorim(options);
    }

    // Reads autoLogin from the IsShow section of system.ini as text, for example "0", "1" or "2".
    std::string AutoLoginInFile() const {
        return ReadIniValue(dir.path() + "system.ini", "IsShow", "autoLogin");
    }

    // It is static so that a callback capturing nothing, such as the one in the last test, can
    // call it.
    static void Type(TLoginForm& login, const std::string& name, const std::string& password) {
        login.UserNameEdt->setText(ToQString(name));
        login.UserPassEdt->setText(ToQString(password));
    }

    std::shared_ptr<SecretStore> keyring; // the fixture's
    PromptScript prompts;
};

TEST_F(LoginTest, TheRightPasswordSignsIn) {
    // The remembered password is removed first so the dialog starts with no password and the check
    // box unticked.
    keyring->Remove(LoginPasswordSecret);
    TLoginForm login(AutoLoginOff);
    EXPECT_EQ(login.windowTitle(), ToQString("用户登录"));
    EXPECT_TRUE(login.UserNameEdt->text().isEmpty());
    EXPECT_FALSE(login.SavePassRzChkBx->isChecked());
    EXPECT_EQ(login.UserPassEdt->echoMode(), QLineEdit::Password);
    // Names are limited to 40 characters and passwords to 128.
    EXPECT_EQ(login.UserNameEdt->maxLength(), 40);
    EXPECT_EQ(login.UserPassEdt->maxLength(), 128);
    login.show();
    Type(login, TestAccountUserName, TestAccountPassword);
    // Clicking the button goes through its signal connection, not a direct call to the handler.
    login.DoLoginBtn->click();
    EXPECT_TRUE(SignedIn);
    EXPECT_EQ(login.result(), QDialog::Accepted);
    EXPECT_FALSE(login.isVisible());
    // A successful sign-in shows no message.
    EXPECT_TRUE(prompts.Messages().empty());
    // Nothing asked to be remembered, nothing is.
    EXPECT_FALSE(keyring->Lookup(LoginPasswordSecret).has_value());

    // "官方网站" opens the site's start page in the desktop's browser.
    test::OpenRecorder opened;
    login.RzURLLabel2Click();
    ASSERT_EQ(opened.Requests().size(), 1u);
    // The target is the service's host and port with /index.htm, opened over plain http.
    EXPECT_EQ(opened.Requests()[0].target, "http://" + service.hostAndPort() + "/index.htm");
}

TEST_F(LoginTest, AWrongPasswordKeepsTheDialogOpenWithAMessage) {
    TLoginForm login(AutoLoginOff);
    login.show();
    const std::vector<std::pair<std::string, std::string>> attempts = {
        {" ", TestAccountPassword}, {TestAccountUserName, ""}, {TestAccountUserName, "guess"}};
    // A name that is only a space counts as blank after trimming; each attempt must leave the
    // dialog open and nobody signed in.
    for (const auto& [name, password] : attempts) {
        Type(login, name, password);
        login.DoLoginBtnClick();
        EXPECT_FALSE(SignedIn);
        EXPECT_TRUE(login.isVisible());
    }
    // Each attempt adds exactly one message, in the order of the attempts.
    ASSERT_EQ(prompts.Messages().size(), 3u);
    EXPECT_EQ(prompts.Messages()[0].Text, "请输入用户名称！");
    EXPECT_EQ(prompts.Messages()[1].Text, "请输入用户密码！");
    EXPECT_EQ(prompts.Messages()[2].Text, "用户名称或用户密码不正确，请重新输入！");
    // The typed name and password were never sent anywhere.
    for (const ServiceRequest& request : service.requests())
        EXPECT_EQ(request.body.find("guess"), std::string::npos);
}

TEST_F(LoginTest, TheCheckBoxesWriteAutoLoginAndTheKeyringKeepsThePassword) {
    keyring->Remove(LoginPasswordSecret);
    TLoginForm login(AutoLoginOff);
    login.show();
    struct Step {
        QCheckBox* box;
        const char* autoLogin;
    };
    // Each click toggles one box and writes autoLogin at once, before any sign-in. Auto on gives
    // 2; save on keeps 2; auto off with save on gives 1; save off gives 0; save on again gives 1.
    for (const Step& step : {Step{login.autoLoginChkBx, "2"}, Step{login.SavePassRzChkBx, "2"},
                             Step{login.autoLoginChkBx, "1"}, Step{login.SavePassRzChkBx, "0"},
                             Step{login.SavePassRzChkBx, "1"}}) {
        step.box->click();
        EXPECT_EQ(AutoLoginInFile(), step.autoLogin);
    }
    // The leading space is trimmed, so the sign-in succeeds and the keyring holds the password
    // without the space.
    Type(login, TestAccountUserName, std::string(" ") + TestAccountPassword);
    login.DoLoginBtn->click();
    ASSERT_TRUE(SignedIn);
    EXPECT_EQ(keyring->Lookup(LoginPasswordSecret).value_or(""), TestAccountPassword);
    // Never in the INI file.
    const std::string ini = ReadFileBytes(dir.path() + "system.ini").value_or("");
    EXPECT_EQ(ini.find(TestAccountPassword), std::string::npos);

    // Next time the dialog comes prefilled; unchecking forgets the password.
    TLoginForm next(AutoLoginRemember);
    EXPECT_EQ(FromQString(next.UserNameEdt->text()), TestAccountUserName);
    EXPECT_EQ(FromQString(next.UserPassEdt->text()), TestAccountPassword);
    EXPECT_TRUE(next.SavePassRzChkBx->isChecked());
    EXPECT_FALSE(next.autoLoginChkBx->isChecked());
    next.show();
    // Unticking the save box sets autoLogin to "0" and removes the secret right away, without a
    // sign-in.
    next.SavePassRzChkBx->click();
    EXPECT_EQ(AutoLoginInFile(), "0");
    EXPECT_FALSE(keyring->Lookup(LoginPasswordSecret).has_value());
}

TEST_F(LoginTest, WithoutAKeyringTheDialogSaysThePasswordLastsForTheSession) {
    // The memory store of the fixture keeps nothing beyond the session.
    ASSERT_FALSE(keyring->Persistent());
    TLoginForm login(AutoLoginOff);
    login.show();
    // isVisible is only true for a shown dialog, so show() comes first; the note appears once
    // saving is ticked.
    EXPECT_FALSE(login.KeyringNote->isVisible());
    login.SavePassRzChkBx->click();
    EXPECT_TRUE(login.KeyringNote->isVisible());
    Type(login, TestAccountUserName, TestAccountPassword);
    // Saves a screenshot into the artefact folder; only the success of that save is checked.
    EXPECT_TRUE(
        login.grab().save(QString::fromStdString(test::ArtefactFolder() + "korim-login.png")));
}

TEST_F(LoginTest, TheStartUsesTheRememberedPasswordForAutomaticLogin) {
    int dialogs = 0;
    // Every login dialog would be counted and rejected, so zero dialogs shows that the start
    // signed in from the remembered password alone.
    test::WhenShown<TLoginForm> watch([&](TLoginForm& login) {
        ++dialogs;
        login.reject();
    });
    StartupOutcome outcome = Start();
    ASSERT_TRUE(outcome.runLoop);
    EXPECT_TRUE(SignedIn);
    EXPECT_EQ(dialogs, 0);
    EXPECT_EQ(AutoLoginValue, 2);
}

TEST_F(LoginTest, AnAutomaticLoginThatNoLongerMatchesFallsBackToTheDialog) {
    // A wrong remembered password makes the automatic attempt fail. The dialog then shows a notice
    // with the name filled, automatic login ticked and the password field empty.
    keyring->Store(LoginPasswordSecret, "old-password");
    std::string notice;
    test::WhenShown<TLoginForm> answer([&](TLoginForm& login) {
        notice = FromQString(login.NoticeLabel->text());
        EXPECT_EQ(FromQString(login.UserNameEdt->text()), TestAccountUserName);
        EXPECT_TRUE(login.autoLoginChkBx->isChecked());
        EXPECT_TRUE(login.UserPassEdt->text().isEmpty());
        Type(login, TestAccountUserName, TestAccountPassword);
        login.DoLoginBtn->click();
    });
    StartupOutcome outcome = Start();
    ASSERT_TRUE(outcome.runLoop);
    // Acted counts the callback's runs: exactly one dialog was shown.
    EXPECT_EQ(answer.Acted(), 1);
    EXPECT_TRUE(SignedIn);
    EXPECT_EQ(notice, "自动登录失败：记住的密码已不正确，请重新输入。");
    // The dialog's new password is the remembered one now.
    EXPECT_EQ(keyring->Lookup(LoginPasswordSecret).value_or(""), TestAccountPassword);
}

TEST_F(LoginTest, LeavingTheDialogWithoutSigningInEndsTheStart) {
    // With autoLogin at "0" there is no automatic attempt, and the start goes straight to the
    // dialog.
    ASSERT_TRUE(WriteIniValue(dir.path() + "system.ini", "IsShow", "autoLogin", "0"));
    test::WhenShown<TLoginForm> leave([](TLoginForm& login) {
        Type(login, TestAccountUserName, "guess");
        login.DoLoginBtn->click();
        // The wrong password keeps the dialog open; closing it then leaves without a sign-in,
        // which ends the start.
        EXPECT_TRUE(login.isVisible());
        login.close();
    });
    StartupOutcome outcome = Start();
    EXPECT_EQ(leave.Acted(), 1);
    // An abandoned sign-in gives no run loop, exit code 0 and no main window.
    EXPECT_FALSE(outcome.runLoop);
    EXPECT_EQ(outcome.exitCode, 0);
    EXPECT_FALSE(outcome.mainForm);
    EXPECT_FALSE(SignedIn);
    // Only the wrong-password message is shown; closing the dialog adds none.
    ASSERT_EQ(prompts.Messages().size(), 1u);
    EXPECT_EQ(prompts.Messages()[0].Text, "用户名称或用户密码不正确，请重新输入！");
}

} // namespace
} // namespace korim
