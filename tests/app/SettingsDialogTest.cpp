// The settings dialog: what it shows, that a save without a change leaves
// every file as it was, that checks stop a save before anything is written,
// that changed keys are written by name, and the account update on the
// stand-in service.
#include "app/dialogs/SettingsDialog.h"
#include "client/Account.h"
#include "client/LoginSteps.h"
#include "client/StartupState.h"
#include "common/service/ProxySettings.h"
#include "common/settings/IniValues.h"
#include "common/settings/Settings.h"
#include "dialogs/ProxyDialog.h"
#include "platform/Files.h"
#include "platform/Text.h"
#include "platform/UserPrompts.h"
#include "platform/gui/QtText.h"
#include "tests/app/SignedInFixture.h"
#include "tests/support/gui/QtTestSupport.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>
#include <QRadioButton>

#include <gtest/gtest.h>

#include <cstdio>
#include <optional>
#include <string>
#include <vector>

namespace korim {
namespace {

// Adds helpers on top of the signed-in fixture that read files and INI keys in the test folder and
// pick the account updates out of the requests the test service received.
class SettingsDialogTest : public test::SignedInFixture {
protected:
    // The default report path is this Report folder, so creating it up front means a plain save
    // does not stop on the question about creating a missing folder.
    void SetUp() override {
        SignedInFixture::SetUp();
        ForceDirectories(dir.path() + "Report/");
    }

    // An absent file reads as "<missing>", so two checks of an absent file compare equal, while an
    // absent file never equals an empty one.
    std::string File(const char* name) const {
        return ReadFileBytes(dir.path() + name).value_or("<missing>");
    }
    // A key that is absent reads as an empty string, which is how untouched keys are checked
    // below.
    std::string Ini(const char* section, const char* key) const {
        return ReadIniValue(dir.path() + "system.ini", section, key);
    }
    // Only requests whose type field is "surs" count as account updates; any other request to the
    // account path is ignored here.
    std::vector<ServiceRequest> AccountUpdates() const {
        std::vector<ServiceRequest> updates;
        for (const ServiceRequest& request : service.requestsTo(test::AccountPath))
            if (request.field("type") == "surs")
                updates.push_back(request);
        return updates;
    }
    // Sets the text directly, without typing it key by key.
    static void Type(QLineEdit* edit, const char* text) { edit->setText(ToQString(text)); }
};

TEST_F(SettingsDialogTest, ShowsTheClientsDefaultsWhenNothingIsSet) {
    TIPConfigForm dialog;
    EXPECT_EQ(dialog.windowTitle(), ToQString("设置"));
    EXPECT_EQ(FromQString(dialog.ComboBox1->currentText()), "20");
    EXPECT_EQ(dialog.BestTopCBx->currentIndex(), 2);
    EXPECT_EQ(dialog.autoOrgExtCBx->currentIndex(), 2);
    EXPECT_EQ(dialog.autoKeyExtCBx->currentIndex(), 1);
    EXPECT_EQ(dialog.autoLoginCBx->currentIndex(), 2); // the fixture signs in automatically
    EXPECT_TRUE(dialog.autoEnOrgExtChkBx->isChecked());
    EXPECT_TRUE(dialog.autoEnDictExtChkBx->isChecked());
    EXPECT_TRUE(dialog.autoEnPersonExtChkBx->isChecked());
    EXPECT_TRUE(dialog.chk_Tip->isChecked());
    EXPECT_TRUE(dialog.ReportTypeWord->isChecked());
    // The default save path is the folder SetUp created, with a trailing slash.
    EXPECT_EQ(FromQString(dialog.Edit5->text()), dir.path() + "Report/");
    // No agency file: the account's data.
    EXPECT_EQ(FromQString(dialog.AgencyEdits[0]->text()), "星河理工大学图书馆");
    EXPECT_EQ(FromQString(dialog.AgencyEdits[3]->text()), "李明");
    EXPECT_EQ(FromQString(dialog.edt_UserName->text()), standin::TestAccountUserName);
    // The user name comes from the signed-in account and cannot be edited.
    EXPECT_TRUE(dialog.edt_UserName->isReadOnly());
    EXPECT_EQ(FromQString(dialog.edt_Mail->text()), "demo@example.org");
    // The current password is never shown.
    EXPECT_TRUE(dialog.edt_Pwd->text().isEmpty());
}

// Opening and saving without a change writes nothing but the report type,
// which every save sets to Word, whatever the files held.
TEST_F(SettingsDialogTest, SavingWithoutAChangeWritesOnlyTheReportType) {
    // One starting state: the whole system.ini, the agency file's content or nullopt for no file,
    // and the organisation expansion index the dialog must show.
    struct Case {
        const char* name;
        std::string system;
        std::optional<std::string> chaxin;
        int shownOrgExt; // the file's value is what the dialog shows
    };
    const Case cases[] = {
        {"nothing set", "", std::nullopt, 2},
        {"ask for the format, odd values",
         "[IsShow]\r\nReportType=-1\r\nbestTop=7\r\nztSearchFld=2,1\r\nShowTip=x\r\n"
         "[DisplayPara]\r\nDisplayNum=abc\r\n",
         std::string("[chain_info]\r\nKjcxCXJG= 查新站 \r\nKjcxFZR=\r\n"), 2},
        {"every key set",
         "[IsShow]\r\nautoLogin=1\r\nautoOrgExt=0\r\nautoKeyExt=0\r\nautoEnDictExt=0\r\n"
         "autoEnOrgExt=0\r\nautoEnPersonExtInt=0\r\nbestTop=1\r\nShowTip=1\r\nReportType=0\r\n"
         "ztSearchFld=0\r\n[DisplayPara]\r\nDisplayNum=50\r\n[SavePath]\r\nReportSavePath=" +
             dir.path() +
             "Report/\r\n[proxy]\r\nuseProxy=1\r\nproxyServer=px.local\r\n"
             "proxyPort=3128\r\nBasicAuthention=1\r\nproxyUser=bob\r\n",
         std::string("[chain_info]\r\nKjcxCXJG=站\r\nKjcxMail=a@b.c\r\n"), 0},
    };
    // Each case rewrites both files from scratch, so nothing carries over from the previous case.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The whole file: one [IsShow] section holding the keys of the case.
        ASSERT_TRUE(WriteFileBytes(dir.path() + "system.ini", c.system));
        // The agency file is removed first, so the "nothing set" case starts and must end without
        // one, both reading "<missing>".
        std::remove((dir.path() + "chaxininfo.ini").c_str());
        if (c.chaxin) {
            ASSERT_TRUE(WriteFileBytes(dir.path() + "chaxininfo.ini", *c.chaxin));
        }
        // What the save leaves: the same file with ReportType=2 written into it.
        const std::string expected = dir.path() + "expected.ini";
        // The expected file is the same text after the same WriteIniValue call, so line endings
        // and key order match byte for byte; for example, the "every key set" file has
        // ReportType=0 turned into 2, and the empty file gains an IsShow section holding
        // ReportType=2.
        ASSERT_TRUE(WriteFileBytes(expected, c.system));
        EXPECT_TRUE(WriteIniValue(expected, "IsShow", "ReportType", "2"));
        const std::string chaxinBefore = File("chaxininfo.ini");
        // 5 is a value no case writes, so the check after the save proves that the save sets 2
        // itself.
        ReportType = 5;

        TIPConfigForm dialog;
        // Only "every key set" stores autoOrgExt=0; the other cases show index 2, the value used
        // when the key is missing or odd.
        EXPECT_EQ(dialog.autoOrgExtCBx->currentIndex(), c.shownOrgExt);
        dialog.SpeedButton1->click();
        EXPECT_EQ(dialog.result(), QDialog::Accepted);
        // A byte comparison: odd values such as DisplayNum=abc and the padded agency name must
        // survive unchanged.
        EXPECT_EQ(File("system.ini"), File("expected.ini"));
        EXPECT_EQ(File("chaxininfo.ini"), chaxinBefore);
        // No account field changed, so no update may be posted.
        EXPECT_TRUE(AccountUpdates().empty());
        EXPECT_EQ(ReportType, 2);
        EXPECT_EQ(Shown().back(), "设置已保存，下次生成报告时生效！");
    }
}

TEST_F(SettingsDialogTest, ChangedValuesAreWrittenByKeyAndShownAgain) {
    // The window asks for the format before each analysis report.
    EXPECT_TRUE(WriteIniValue(dir.path() + "system.ini", "IsShow", "ReportType", "-1"));
    // The global matches the file, so the dialog starts in the ask-every-time state.
    ReportType = -1;
    // Counts calls of the callback passed to the dialog; one save must call it once.
    int reloads = 0;
    {
        TIPConfigForm dialog(nullptr, [&] { ++reloads; });
        // A non-numeric display count; the save stores 10 for it, as the check of DisplayNum
        // shows.
        dialog.ComboBox1->setEditText(QStringLiteral("abc"));
        dialog.autoOrgExtCBx->setCurrentIndex(0);
        dialog.autoEnPersonExtChkBx->setChecked(false);
        // Field 1 is ticked before "all fields" is clicked; the save still stores "0", so "all
        // fields" wins over single fields.
        dialog.ZTFld[1]->setChecked(true);
        dialog.ZTFld[0]->click(); // all fields: the others follow
        EXPECT_TRUE(dialog.ZTFld[3]->isChecked());
        EXPECT_FALSE(dialog.ZTFld[3]->isEnabled());
        // The padding is trimmed before the phone is saved.
        Type(dialog.AgencyEdits[5], " 010-1234 ");
        dialog.SpeedButton1->click();
        EXPECT_EQ(dialog.result(), QDialog::Accepted);
    }
    // The dialog has been destroyed at the end of the block, so the files below hold only what the
    // save wrote.
    EXPECT_EQ(reloads, 1);
    EXPECT_EQ(Ini("DisplayPara", "DisplayNum"), "10");
    EXPECT_EQ(Ini("IsShow", "autoOrgExt"), "0");
    EXPECT_EQ(Ini("IsShow", "autoEnPersonExtInt"), "0");
    EXPECT_EQ(Ini("IsShow", "ztSearchFld"), "0");
    EXPECT_EQ(ZtSearchFld.Get(), "0");
    // Any save sets Word, and the window no longer asks.
    EXPECT_EQ(Ini("IsShow", "ReportType"), "2");
    EXPECT_EQ(ReportType, 2);
    // bestTop was never changed, so the save leaves it absent rather than writing the shown
    // default.
    EXPECT_EQ(Ini("IsShow", "bestTop"), ""); // untouched keys stay missing
    // The agency file is written whole, each value under its own key.
    const std::string chaxin = dir.path() + "chaxininfo.ini";
    EXPECT_EQ(ReadIniValue(chaxin, "chain_info", "KjcxPhone"), "010-1234");
    EXPECT_EQ(ReadIniValue(chaxin, "chain_info", "KjcxCXJG"), "星河理工大学图书馆");
    EXPECT_EQ(ReadIniValue(chaxin, "chain_info", "KjcxLXR"), "李明");
    EXPECT_EQ(ReadIniValue(chaxin, "chain_info", "KjcxMail"), "demo@example.org");
    // The in-memory agency record is updated along with the file.
    EXPECT_EQ(KjcxAgency.Get().KjcxPhone, "010-1234");

    // A fresh dialog reads back everything the first one wrote.
    TIPConfigForm again;
    EXPECT_EQ(FromQString(again.ComboBox1->currentText()), "10");
    EXPECT_EQ(again.autoOrgExtCBx->currentIndex(), 0);
    EXPECT_FALSE(again.autoEnPersonExtChkBx->isChecked());
    EXPECT_TRUE(again.ZTFld[0]->isChecked());
    EXPECT_TRUE(again.ReportTypeWord->isChecked());
    EXPECT_EQ(FromQString(again.AgencyEdits[5]->text()), "010-1234");
}

TEST_F(SettingsDialogTest, AFailedCheckWritesNothing) {
    struct Case {
        const char* name;
        const char* mail;
        const char* current;
        const char* fresh;
        const char* confirm;
        const char* unit;
        const char* message;
    };
    const Case cases[] = {
        {"mail empty", "  ", "", "", "", "单位", "Email不能为空！"},
        {"passwords differ", "a@b.c", "demo-pass", "one", "two", "单位", "新密码不一致！"},
        {"current password wrong", "a@b.c", "guess", "new-1", "new-1", "单位", "当前密码不正确！"},
        {"organisation empty", "a@b.c", "", "", "", "", "单位名称不能为空！"},
    };
    // The system file starts empty, and its bytes are kept to prove that no failed save touches
    // it.
    WriteSystemIni("");
    const std::string before = File("system.ini");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TIPConfigForm dialog;
        // A change that a passing save would write, so an unchanged file means the checks ran
        // before any writing.
        dialog.autoOrgExtCBx->setCurrentIndex(0); // a change that would be written
        Type(dialog.edt_Mail, c.mail);
        Type(dialog.edt_Pwd, c.current);
        Type(dialog.edt_New_pwd, c.fresh);
        Type(dialog.edt_New_pwd1, c.confirm);
        Type(dialog.edt_UntName, c.unit);
        dialog.SpeedButton1->click();
        // The dialog stays open after a failed check.
        EXPECT_NE(dialog.result(), QDialog::Accepted);
        EXPECT_EQ(Shown().back(), c.message);
        // Each failure switches to the account page, where the offending field is.
        EXPECT_EQ(dialog.CurrentPage(), PageAccount);
        EXPECT_EQ(File("system.ini"), before);
        EXPECT_TRUE(AccountUpdates().empty());
    }
}

// The first block changes only mail and unit; the second changes only the password; each must post
// exactly one account update.
TEST_F(SettingsDialogTest, AccountUpdateGoesThroughTheFormEncoderAndChangesTheAccountOnceTaken) {
    {
        TIPConfigForm dialog;
        // The padding is trimmed before the mail is sent and stored.
        Type(dialog.edt_Mail, " new@example.org ");
        // The characters &, = and + separate or encode form fields, so getting the same text back
        // after decoding shows the value was encoded and not split.
        Type(dialog.edt_UntName, "甲&乙=丙+丁");
        dialog.SpeedButton1->click();
    }
    ASSERT_EQ(AccountUpdates().size(), 1u);
    ServiceRequest update = AccountUpdates().front();
    EXPECT_EQ(update.path, "/es//UserFactory.ashx");
    EXPECT_EQ(update.field("utype"), "4");
    EXPECT_EQ(update.field("uid"), IntToStr(standin::TestAccountId));
    EXPECT_EQ(update.field("linkmail"), "new@example.org");
    EXPECT_EQ(Utf8Decode(update.field("unitName")), "甲&乙=丙+丁");
    // No new password typed: the account's own goes along.
    EXPECT_EQ(update.field("userPass"), standin::TestAccountPassword);
    // The local account record takes the new mail and unit once the update was sent.
    EXPECT_EQ(SysUserInfoRec.Get().linkmail, "new@example.org");
    EXPECT_EQ(SysUserInfoRec.Get().unitname, "甲&乙=丙+丁");

    // A new password, confirmed, after the current one was typed again.
    service.clearRequests();
    {
        TIPConfigForm dialog;
        // The current password has to be typed again before a new one is accepted; a wrong one
        // fails the check.
        Type(dialog.edt_Pwd, standin::TestAccountPassword);
        Type(dialog.edt_New_pwd, "fresh-1");
        Type(dialog.edt_New_pwd1, "fresh-1");
        dialog.SpeedButton1->click();
    }
    ASSERT_EQ(AccountUpdates().size(), 1u);
    EXPECT_EQ(AccountUpdates().front().field("userPass"), "fresh-1");
    // The stored record now holds the new password.
    EXPECT_EQ(SysUserInfoRec.Get().userPass, "fresh-1");
}

TEST_F(SettingsDialogTest, ARefusedAccountUpdateKeepsTheAccountAndSavesTheRest) {
    // Every post to the account path answers with HTTP status 500.
    service.setFault(test::AccountPath, ServiceFault::HttpStatus(500));
    const TSysUserInfoRec before = SysUserInfoRec.Get();
    TIPConfigForm dialog;
    Type(dialog.edt_Mail, "other@example.org");
    dialog.autoOrgExtCBx->setCurrentIndex(1);
    dialog.SpeedButton1->click();
    // The dialog still closes as saved even though the update was refused.
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    // Tried twice: the post is repeated once.
    EXPECT_EQ(service.requestsTo(test::AccountPath).size(), 2u);
    // The failure message comes first, then the saved message, and nothing else.
    EXPECT_EQ(Shown(),
              (std::vector<std::string>{"更新失败！", "设置已保存，下次生成报告时生效！"}));
    // The account keeps its old mail, while the other setting is written anyway.
    EXPECT_EQ(SysUserInfoRec.Get().linkmail, before.linkmail);
    EXPECT_EQ(Ini("IsShow", "autoOrgExt"), "1");
}

TEST_F(SettingsDialogTest, AMissingReportFolderIsCreatedOnlyWhenTheUserAgrees) {
    // Neither level of this folder exists yet.
    const std::string folder = dir.path() + "out/reports/";
    {
        TIPConfigForm dialog;
        Type(dialog.Edit5, folder.c_str());
        // The answer No keeps the dialog open, creates no folder and writes no path.
        prompts.QueueAnswer(PromptAnswer::No);
        dialog.SpeedButton1->click();
        EXPECT_NE(dialog.result(), QDialog::Accepted);
        EXPECT_EQ(prompts.Messages().back().Title, "是否创建");
        EXPECT_FALSE(DirectoryExists(folder));
        EXPECT_EQ(Ini("SavePath", "ReportSavePath"), "");

        // The second click in the same dialog, answered Yes, creates both folder levels and saves
        // the path.
        prompts.QueueAnswer(PromptAnswer::Yes);
        dialog.SpeedButton1->click();
        EXPECT_EQ(dialog.result(), QDialog::Accepted);
    }
    EXPECT_TRUE(DirectoryExists(folder));
    EXPECT_EQ(Ini("SavePath", "ReportSavePath"), folder);
}

TEST_F(SettingsDialogTest, TurningTheProxyOffGoesDirectAtOnceAndKeepsThePasswordOutOfTheFile) {
    // A keyring is available for this test only, so the proxy password goes to the secret store.
    test::ScopedSecretStore keyring(test::ScopedSecretStore::Kind::Keyring);
    WriteSystemIni("[proxy]\r\nuseProxy=1\r\nproxyServer=px.local\r\nproxyPort=3128\r\n");
    // The process starts behind the proxy; after the save the system proxy reads empty, so the
    // process connects directly at once.
    SetProcessProxy("px.local:3128");
    {
        TIPConfigForm dialog;
        EXPECT_TRUE(dialog.ProxyChkBx->isChecked());
        dialog.ProxyChkBx->setChecked(false);
        // A password typed while the proxy is turned off is still kept in the keyring and never in
        // system.ini.
        Type(dialog.ProxyPasswordRzEdt, "s3cret");
        dialog.SpeedButton1->click();
    }
    EXPECT_EQ(Ini("proxy", "useProxy"), "0");
    EXPECT_EQ(QueryIEProxy(), "");
    EXPECT_EQ(File("system.ini").find("s3cret"), std::string::npos);
    EXPECT_EQ(ProxyPassword.Get(), "s3cret");
}

// The network page shows the fields of the network connection dialog: the
// same names, labels and password echo, in the group "代理服务器", with the
// same note while no keyring keeps the password (as in the fixture).
TEST_F(SettingsDialogTest, TheNetworkPageShowsTheFieldsOfTheNetworkConnectionDialog) {
    // The settings dialog on its network page and the network connection dialog get the same
    // checks.
    TIPConfigForm settings;
    settings.ShowPage(PageProxy);
    TFrmProxy dialog;
    const std::pair<const char*, const char*> edits[] = {{"ProxyServerRzEdt", "地址(&E):"},
                                                         {"ProxyPortRzEdt", "端口(&P):"},
                                                         {"ProxyUserRzEdt", "用户(&U):"},
                                                         {"ProxyPasswordRzEdt", "密码(&K):"}};
    const std::pair<const char*, const char*> boxes[] = {{"ProxyChkBx", "使用代理服务器连接网络"},
                                                         {"proxyAuthRzChkBx", "需要验证"}};
    for (QWidget* form : {static_cast<QWidget*>(&settings), static_cast<QWidget*>(&dialog)}) {
        SCOPED_TRACE(FromQString(form->objectName()));
        const auto* server = form->findChild<QLineEdit*>(QStringLiteral("ProxyServerRzEdt"));
        ASSERT_NE(server, nullptr);
        // The server edit must sit directly in the group box, which holds all the other fields.
        const auto* group = qobject_cast<QGroupBox*>(server->parentWidget());
        ASSERT_NE(group, nullptr);
        EXPECT_EQ(FromQString(group->title()), "代理服务器");
        for (const auto& [name, label] : edits) {
            const auto* edit = group->findChild<QLineEdit*>(QString::fromLatin1(name));
            ASSERT_NE(edit, nullptr) << name;
            // The label is found through its buddy; when no label points at the edit the text
            // stays empty and the check fails.
            std::string labelled;
            for (const QLabel* text : group->findChildren<QLabel*>())
                if (text->buddy() == edit)
                    labelled = FromQString(text->text());
            EXPECT_EQ(labelled, label) << name;
        }
        for (const auto& [name, caption] : boxes) {
            const auto* box = group->findChild<QCheckBox*>(QString::fromLatin1(name));
            ASSERT_NE(box, nullptr) << name;
            EXPECT_EQ(FromQString(box->text()), caption);
        }
        EXPECT_EQ(group->findChild<QLineEdit*>(QStringLiteral("ProxyPasswordRzEdt"))->echoMode(),
                  QLineEdit::Password);
        // Without a keyring the note must be present and not hidden.
        const auto* note = group->findChild<QLabel*>(QStringLiteral("KeyringNote"));
        ASSERT_NE(note, nullptr);
        EXPECT_FALSE(note->isHidden());
        EXPECT_EQ(FromQString(note->text()), ProxyKeyringNote);
        // Read to its end in the room the form gives it.
        form->show();
        // Waits until the note is on screen, then requires that none of its text is cut off.
        ASSERT_TRUE(test::PumpQtUntil([&] { return note->isVisible(); }));
        EXPECT_EQ(test::TextCutOff(*note), "");
        // Hidden again, so the next form is shown on its own.
        form->hide();
    }
}

TEST_F(SettingsDialogTest, CheckingEveryTimeForgetsTheRememberedPassword) {
    // The fixture's automatic sign-in has left the login password in the secret store.
    ASSERT_TRUE(CurrentSecretStore()->Lookup(LoginPasswordSecret).has_value());
    // AutoLoginValue is global, so it is saved here and put back after the save.
    const int before = AutoLoginValue;
    {
        TIPConfigForm dialog;
        dialog.autoLoginCBx->setCurrentIndex(AutoLoginOff);
        dialog.SpeedButton1->click();
    }
    EXPECT_EQ(Ini("IsShow", "autoLogin"), "0");
    EXPECT_EQ(AutoLoginValue, AutoLoginOff);
    AutoLoginValue = before;
    // Turning automatic sign-in off also deletes the remembered password.
    EXPECT_FALSE(CurrentSecretStore()->Lookup(LoginPasswordSecret).has_value());
}

TEST_F(SettingsDialogTest, ScriptedFolderFillsTheSavePath) {
    // Two scripted answers: a folder for the first click, then a cancelled dialog for the second.
    prompts.QueueFolder(dir.path() + "picked");
    prompts.QueueFolder(std::nullopt);
    TIPConfigForm dialog;
    const std::string start = FromQString(dialog.Edit5->text());
    dialog.FolderBtn->click();
    // The picked folder gets a trailing slash.
    EXPECT_EQ(FromQString(dialog.Edit5->text()), dir.path() + "picked/");
    // Cancelled: the field keeps what it had.
    dialog.FolderBtn->click();
    EXPECT_EQ(FromQString(dialog.Edit5->text()), dir.path() + "picked/");
    // Each folder dialog starts at the field's current value: the default path first, then the
    // picked folder.
    EXPECT_EQ(prompts.FolderDialogs(),
              (std::vector<FolderPrompt>{{"请指定文件夹", start},
                                         {"请指定文件夹", dir.path() + "picked/"}}));
}

TEST_F(SettingsDialogTest, ScreenshotOfTheDialog) {
    TIPConfigForm dialog;
    dialog.show();
    // The short pump lets each page lay out and paint before it is grabbed; the page number goes
    // into the file name.
    for (int page : {PageParameters, PageProxy, PageAccount}) {
        dialog.ShowPage(page);
        test::PumpQtFor(std::chrono::milliseconds(50));
        const std::string name = "korim-settings-" + IntToStr(page) + ".png";
        EXPECT_TRUE(dialog.grab().save(QString::fromStdString(test::ArtefactFolder() + name)));
    }
}

} // namespace
} // namespace korim
