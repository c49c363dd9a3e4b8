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
#include "tests/support/gui/WhenShown.h"
#include "testservice/TestProxy.h"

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
        // The note is read to its end; the dialog keeps its width.
        dialog.show();
        ASSERT_TRUE(test::PumpQtUntil([&] { return dialog.KeyringNote->isVisible(); }));
        EXPECT_EQ(test::TextCutOff(*dialog.KeyringNote), "");
        EXPECT_EQ(dialog.width(), 370);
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

// The desktop uses a proxy the client does not; the person agrees to use it
// and meets the dialog with the desktop's host and port, the proxy ticked.
// The proxy is a working one, so the start-up goes on through it once saved.
TEST_F(ProxyDialogTest, TheSplashOffersTheDesktopProxyInTheDialog) {
    TestProxy proxy;
    proxy.start();
    const std::string desktop = "127.0.0.1:" + std::to_string(proxy.port());
    const struct {
        const char* name;
        bool untick; // the person unticks "使用代理服务器连接网络"
        bool save;   // "保存退出"; else "不保存退出"
        const char* useProxyAfter;
        bool enabledAfter;
    } cases[] = {
        {"saved as it opens", false, true, "1", true},
        {"left without saving", false, false, "0", false},
        {"unticked and saved", true, true, "0", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(WriteIniValue(dir.path() + "system.ini", "proxy", "useProxy", "0"));
        SetProcessProxy(desktop);
        prompts.QueueAnswer(PromptAnswer::Ok);
        std::string prefilled;
        bool ticked = false;
        test::WhenShown<TFrmProxy> answer([&](TFrmProxy& dialog) {
            prefilled = FromQString(dialog.ProxyServerRzEdt->text()) + ":" +
                        FromQString(dialog.ProxyPortRzEdt->text());
            ticked = dialog.ProxyChkBx->isChecked();
            if (c.untick)
                dialog.ProxyChkBx->setChecked(false);
            (c.save ? dialog.SaveBtn : dialog.CancelBtn)->click();
        });
        const size_t askedBefore = prompts.Messages().size();
        StartupOptions options;
        options.instanceFolder = InstanceFolder();
        StartupOutcome outcome = StartKorim(options);
        ASSERT_TRUE(outcome.runLoop);
        EXPECT_EQ(answer.Acted(), 1);
        EXPECT_EQ(prefilled, desktop);
        EXPECT_TRUE(ticked);
        ASSERT_GT(prompts.Messages().size(), askedBefore);
        EXPECT_EQ(prompts.Messages()[askedBefore].Text,
                  "系统检测到IE浏览器使用代理上网，是否启用代理？");
        EXPECT_EQ(Ini("useProxy"), c.useProxyAfter);
        EXPECT_EQ(ProxyEnabled.load(), c.enabledAfter);
        if (c.save) {
            EXPECT_EQ(Ini("proxyServer"), "127.0.0.1");
        }
    }
}

} // namespace
} // namespace korim
