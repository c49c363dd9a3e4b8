// The network connection dialog: [proxy] of system.ini round trip, with the
// password in the keyring and never in the file (without a keyring in the
// file, for the user alone), and the splash's offer of the desktop's proxy.
#include "dialogs/ProxyDialog.h"
#include "app/startup/Splash.h"
#include "app/startup/Startup.h"
#include "common/service/ProxySettings.h"
#include "common/settings/IniValues.h"
#include "common/settings/Settings.h"
#include "platform/Files.h"
#include "platform/SecretStore.h"
#include "platform/UserPrompts.h"
#include "platform/gui/QtText.h"
#include "tests/app/AppFixture.h"
#include "tests/app/LoginDialogDriver.h"
#include "tests/support/PlatformOverrides.h"
#include "tests/support/gui/QtTestSupport.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>

#include <gtest/gtest.h>

#include <string>
#include <sys/stat.h>

namespace korim {
namespace {

class ProxyDialogTest : public test::AppFixture {
protected:
    std::string Ini(const char* key) const {
        return ReadIniValue(dir.path() + "system.ini", "proxy", key);
    }
    static void Fill(TFrmProxy& dialog, bool use, const char* server, const char* port, bool auth,
                     const char* user, const char* password) {
        dialog.ProxyChkBx->setChecked(use);
        dialog.ProxyServerRzEdt->setText(ToQString(server));
        dialog.ProxyPortRzEdt->setText(ToQString(port));
        dialog.proxyAuthRzChkBx->setChecked(auth);
        dialog.ProxyUserRzEdt->setText(ToQString(user));
        dialog.ProxyPasswordRzEdt->setText(ToQString(password));
    }

    PromptScript prompts;
};

TEST_F(ProxyDialogTest, SavedSettingsComeBackAndThePasswordStaysOutOfTheFile) {
    test::ScopedSecretStore keyring(test::ScopedSecretStore::Kind::Keyring);
    {
        TFrmProxy dialog;
        EXPECT_EQ(dialog.windowTitle(), ToQString("网络连接设置"));
        EXPECT_FALSE(dialog.ProxyChkBx->isChecked());
        EXPECT_EQ(dialog.ProxyPasswordRzEdt->echoMode(), QLineEdit::Password);
        dialog.show();
        Fill(dialog, true, "proxy.local", "3128", true, "alice", "pa55 word");
        EXPECT_TRUE(
            dialog.grab().save(QString::fromStdString(test::ArtefactFolder() + "korim-proxy.png")));
        dialog.SaveBtn->click();
        EXPECT_EQ(dialog.result(), QDialog::Accepted);
    }
    EXPECT_EQ(Ini("useProxy"), "1");
    EXPECT_EQ(Ini("proxyServer"), "proxy.local");
    EXPECT_EQ(Ini("proxyPort"), "3128");
    EXPECT_EQ(Ini("BasicAuthention"), "1");
    EXPECT_EQ(Ini("proxyUser"), "alice");
    EXPECT_EQ(ReadFileBytes(dir.path() + "system.ini").value_or("").find("pa55"),
              std::string::npos);
    EXPECT_EQ(CurrentSecretStore()->Lookup(ProxyPasswordSecret).value_or(""), "pa55 word");
    EXPECT_TRUE(ProxyEnabled);
    EXPECT_TRUE(ProxyBasicAuth);
    EXPECT_EQ(ProxyPassword.Get(), "pa55 word");

    TFrmProxy again;
    EXPECT_TRUE(again.ProxyChkBx->isChecked());
    EXPECT_EQ(FromQString(again.ProxyServerRzEdt->text()), "proxy.local");
    EXPECT_EQ(FromQString(again.ProxyPortRzEdt->text()), "3128");
    EXPECT_TRUE(again.proxyAuthRzChkBx->isChecked());
    EXPECT_EQ(FromQString(again.ProxyUserRzEdt->text()), "alice");
    EXPECT_EQ(FromQString(again.ProxyPasswordRzEdt->text()), "pa55 word");
    EXPECT_TRUE(again.KeyringNote->isHidden());

    // Cancel writes nothing.
    Fill(again, false, "other", "1", false, "bob", "x");
    again.CancelBtn->click();
    EXPECT_EQ(again.result(), QDialog::Rejected);
    EXPECT_EQ(Ini("proxyServer"), "proxy.local");
    EXPECT_EQ(CurrentSecretStore()->Lookup(ProxyPasswordSecret).value_or(""), "pa55 word");
    EXPECT_TRUE(prompts.Messages().empty());
}

// Without a keyring the password the user typed is kept in system.ini, which
// only the user may read, and the dialog says so; the next start has it.
TEST_F(ProxyDialogTest, WithoutAKeyringThePasswordIsKeptInTheFileForTheUserAlone) {
    test::ScopedSecretStore session(test::ScopedSecretStore::Kind::SessionOnly);
    {
        TFrmProxy dialog;
        EXPECT_FALSE(dialog.KeyringNote->isHidden());
        EXPECT_EQ(FromQString(dialog.KeyringNote->text()), ProxyKeyringNote);
        Fill(dialog, true, "proxy.local", "3128", true, "alice", "pa55 word");
        dialog.SaveBtn->click();
        EXPECT_EQ(dialog.result(), QDialog::Accepted);
    }
    EXPECT_EQ(Ini("proxyPassword"), "pa55 word");
    struct stat info {};
    ASSERT_EQ(::stat(ToSystemPath(dir.path() + "system.ini").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    EXPECT_EQ(ProxyPassword.Get(), "pa55 word");
    EXPECT_TRUE(prompts.Messages().empty());

    // The next run's store knows nothing of it; the file does.
    test::ScopedSecretStore nextRun(test::ScopedSecretStore::Kind::SessionOnly);
    TFrmProxy again;
    EXPECT_EQ(FromQString(again.ProxyPasswordRzEdt->text()), "pa55 word");
}

TEST_F(ProxyDialogTest, AProxyWithoutAServerOrPortIsStoredButNotUsed) {
    struct Case {
        const char* server;
        const char* port;
    };
    for (const Case& c : {Case{"", "8080"}, Case{"proxy.local", "abc"}, Case{"proxy.local", "0"}}) {
        TFrmProxy dialog;
        Fill(dialog, true, c.server, c.port, false, "", "");
        dialog.SaveBtnClick();
        EXPECT_EQ(Ini("useProxy"), "1") << c.server << ":" << c.port;
        EXPECT_EQ(Ini("proxyPort"), c.port);
        EXPECT_FALSE(ProxyEnabled) << c.server << ":" << c.port;
    }
}

TEST_F(ProxyDialogTest, TheSplashOffersTheDesktopProxyInTheDialog) {
    // The desktop uses a proxy the client does not.
    SetProcessProxy("desk.example:8080");
    prompts.QueueAnswer(PromptAnswer::Ok);
    std::string prefilled;
    test::WhenShown<TFrmProxy> save([&](TFrmProxy& dialog) {
        prefilled = FromQString(dialog.ProxyServerRzEdt->text()) + ":" +
                    FromQString(dialog.ProxyPortRzEdt->text());
        // The person leaves the use flag off and saves.
        EXPECT_FALSE(dialog.ProxyChkBx->isChecked());
        dialog.SaveBtn->click();
    });
    StartupOptions options;
    options.instanceFolder = InstanceFolder();
    StartupOutcome outcome = StartKorim(options);
    ASSERT_TRUE(outcome.runLoop);
    EXPECT_EQ(save.Acted(), 1);
    EXPECT_EQ(prefilled, "desk.example:8080");
    ASSERT_GE(prompts.Messages().size(), 1u);
    EXPECT_EQ(prompts.Messages()[0].Text, "系统检测到IE浏览器使用代理上网，是否启用代理？");
    // The flag stays as the person left it.
    EXPECT_EQ(Ini("useProxy"), "0");
    EXPECT_EQ(Ini("proxyServer"), "desk.example");
    EXPECT_FALSE(ProxyEnabled);
}

} // namespace
} // namespace korim
