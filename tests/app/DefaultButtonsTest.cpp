// The default button of the client's question boxes, as the person meets
// them: each box comes up as a real message box, Return would press its
// first button (OK or Yes) unless the box names another (the questions whose
// agreement overwrites a file or stops a report name Cancel), and the
// window's own close button answers Cancel or No, so nothing changes.
#include "app/dialogs/AccountDialog.h"
#include "app/dialogs/SettingsDialog.h"
#include "app/novelty/NoveltyWizardPage.h"
#include "app/reports/ReportInputPanel.h"
#include "app/reports/ReportLaunch.h"
#include "app/reports/ReportTabs.h"
#include "app/window/MainForm.h"
#include "client/Chrome.h"
#include "client/NoveltyWizard.h"
#include "client/SplashSteps.h"
#include "common/mainwindow/MainWindow.h"
#include "common/service/ProxySettings.h"
#include "common/settings/IniValues.h"
#include "common/settings/Settings.h"
#include "platform/Files.h"
#include "platform/UserPrompts.h"
#include "platform/VersionStamp.h"
#include "platform/gui/Browser.h"
#include "platform/gui/QtPrompts.h"
#include "platform/gui/QtText.h"
#include "tests/app/AppFixture.h"
#include "tests/support/gui/QtTestSupport.h"
#include "testservice/ConfigFiles.h"

#include <QApplication>
#include <QLineEdit>
#include <QMessageBox>
#include <QNetworkCookie>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTableWidget>
#include <QTimer>
#include <QWebEngineCookieStore>
#include <QWebEngineProfile>

#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace korim {
namespace {

using E = ReportElement;

// Real message boxes; file dialogs answered from a queue.
class RealBoxes : public UserPrompts {
public:
    PromptAnswer AskMessage(const MessagePrompt& prompt) override {
        return boxes_.AskMessage(prompt);
    }
    // Each file question takes the next answer off the front of the queue. An empty queue, or a
    // queued nullopt, answers as if the dialog were cancelled; a queued name comes back with an
    // empty second member.
    std::optional<ChosenFile> AskFileName(const FilePrompt&) override {
        if (files.empty())
            return std::nullopt;
        std::optional<std::string> file = files.front();
        files.pop_front();
        if (!file)
            return std::nullopt;
        return ChosenFile{*file, {}};
    }
    // Several-file questions share the one queue. A queued name gives a one-element list, anything
    // else an empty list, and each call uses up at most one entry.
    std::vector<std::string> AskFileNames(const FilePrompt& prompt) override {
        std::optional<ChosenFile> file = AskFileName(prompt);
        return file ? std::vector<std::string>{file->Name} : std::vector<std::string>{};
    }
    // Folder questions always come back unanswered, so no case can depend on a folder being
    // picked.
    std::optional<std::string> AskFolder(const FolderPrompt&) override { return std::nullopt; }

    // A case pushes a name here just before the action that asks for a file, so the answer is
    // waiting when the question comes.
    std::deque<std::optional<std::string>> files;

private:
    // Every message prompt is passed to these Qt prompts, so each question comes up as a real
    // modal QMessageBox that BoxCloser can find.
    QtUserPrompts boxes_;
};

// A box as it came up: its text, its buttons and the one Return presses.
struct SeenBox {
    std::string text;
    QMessageBox::StandardButtons buttons;
    // Holds NoButton when the box has no default button, which a case would then fail to match.
    QMessageBox::StandardButton defaultButton = QMessageBox::NoButton;
};

// Closes every message box that comes up with the window's own close
// button, after noting what it showed.
class BoxCloser {
public:
    // The question's own modal loop blocks ask() until the box is gone. Only a timer firing inside
    // that loop can reach the box. Each tick looks at the active modal widget, and anything that
    // is not a message box is let be.
    BoxCloser() {
        QObject::connect(&poll_, &QTimer::timeout, &poll_, [this] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            // The "seen" property marks a box already noted. A box polled again before it has gone
            // away is then neither recorded twice nor closed twice.
            if (!box || box->property("seen").toBool())
                return;
            box->setProperty("seen", true);
            // What the box showed is copied before close(), while its buttons still exist.
            seen.push_back({FromQString(box->text()), box->standardButtons(),
                            box->standardButton(box->defaultButton())});
            // close() acts as the window's own close button would, so the box answers with its
            // escape choice rather than its default.
            box->close();
        });
        // Polls every 5 ms. The timer lives only as long as the closer, so a closer stops watching
        // when its case's loop turn ends.
        poll_.start(5);
    }
    std::vector<SeenBox> seen;

private:
    QTimer poll_;
};

// The start-up checks are handed this window in the proxy and version cases. It shows nothing and
// answers false to the proxy editor and the updater, so nothing but the question opens.
class NoSplashWindow : public SplashWindow {
public:
    void ShowStep(const std::string&) override {}
    bool EditProxy(const std::string&, int) override { return false; }
    bool StartUpdater() override { return false; }
    void ShowHelpPage() override {}
    void ShowNewsPage() override {}
};

class DefaultButtonsTest : public test::ReportWindowFixture {
protected:
    // RealBoxes is installed only after the fixture has opened the reports page. The prompts in
    // use before are kept so TearDown can put them back.
    void SetUp() override {
        ReportWindowFixture::SetUp();
        StartOnReportsPage();
        boxes_ = std::make_shared<RealBoxes>();
        previous_ = SetUserPrompts(boxes_);
    }
    void TearDown() override {
        // Prompts are restored before the fixture goes, so later tests get their own back.
        SetUserPrompts(previous_);
        ReportWindowFixture::TearDown();
    }
    // Asks the core to stop every run, then pumps Qt until none is counted. The test fails if a
    // run never ends.
    void StopRuns() {
        core->StopAllRuns();
        ASSERT_TRUE(test::PumpQtUntil([&] { return core->RunningReports() == 0; }));
    }

    std::shared_ptr<RealBoxes> boxes_;
    std::shared_ptr<UserPrompts> previous_;
};

TEST_F(DefaultButtonsTest, ReturnPressesTheFirstButtonUnlessTheBoxNamesAnother) {
    const auto Ok = QMessageBox::Ok;
    const auto Yes = QMessageBox::Yes;
    const auto Cancel = QMessageBox::Cancel;
    const QMessageBox::StandardButtons okCancel = QMessageBox::Ok | QMessageBox::Cancel;
    const QMessageBox::StandardButtons yesNo = QMessageBox::Yes | QMessageBox::No;
    // A one-byte file holding "x". Every overwrite case answers its file question with it, then
    // checks the byte is still there.
    const std::string existing = dir.path() + "已有.doc";
    ASSERT_TRUE(WriteFileBytes(existing, "x"));
    NoSplashWindow splash;
    auto* novelty = test::Control<NoveltyWizardPage>(*form, "TabSheet6");

    struct Case {
        const char* text;
        QMessageBox::StandardButtons buttons;
        QMessageBox::StandardButton defaultButton;
        // ask must bring up exactly one box. unchanged checks that the closed box changed nothing,
        // and puts back any state it set so the later cases start clean.
        std::function<void()> ask; // brings the box up; it is closed
        std::function<void()> unchanged;
    };
    const Case cases[] = {
        {"报告正在生成,\r\n是否强制退出!", okCancel, Cancel,
         [&] {
             // A run shown at 35% makes closing the window ask whether to force an exit. The wait
             // ensures the form is up before close() is called.
             core->RzProgressStatus.SetPercent(35);
             core->RzProgressStatus.SetVisible(true);
             ASSERT_TRUE(test::PumpQtUntil([&] { return form->isVisible(); }));
             form->close();
         },
         [&] {
             // After Cancel the window must still be open. The progress is then hidden and reset,
             // so the last case's close is not asked about a run.
             EXPECT_TRUE(form->isVisible());
             core->RzProgressStatus.SetVisible(false);
             core->RzProgressStatus.SetPercent(0);
         }},
        {"报告已存在,是否覆盖？(如报告已打开，请先关闭)", okCancel, Cancel,
         [&] {
             // With a format already chosen (2), the analysis button asks no format question. The
             // file question gets the existing file, so the only box is the overwrite one.
             ReportType = 2;
             test::Control<QTabBar>(*form, "CXClassTab")->setCurrentIndex(KindTabOrganisation);
             panel->Field(KindTabOrganisation, E::Organisation)->setText(ToQString("清华大学"));
             boxes_->files.push_back(existing);
             form->Launcher->NbtnAnalyseClick();
         },
         [&] {
             // Declining leaves no report running and the file untouched.
             EXPECT_EQ(core->RunningReports(), 0);
             EXPECT_EQ(ReadFileBytes(existing), "x");
         }},
        {"【新报告】正在生成中，关闭窗口将停止生成，现在关闭？", okCancel, Cancel,
         [&] {
             // A tab titled 新报告 is marked generating, so closing it asks about stopping. After
             // Cancel the state must still be generating; it is then set to "0" so later cases
             // meet an idle tab.
             form->ReportTabWidget()->setTabText(form->ReportTabWidget()->currentIndex(),
                                                 ToQString("新报告"));
             core->SetTabState(form->CurrentTabTag(), TabStateGenerating);
             form->Tabs->PgCtrMainClose(form->ReportTabWidget()->currentIndex());
         },
         [&] {
             EXPECT_EQ(core->TabState(form->CurrentTabTag()), TabStateGenerating);
             core->SetTabState(form->CurrentTabTag(), "0");
         }},
        {"文件已存在,是否覆盖？", okCancel, Cancel,
         [&] {
             // The memo gets text so there is something to save, and the save's file question is
             // answered with the existing file.
             test::Control<QPlainTextEdit>(*form, "InfoMemo")->setPlainText(QStringLiteral("新"));
             boxes_->files.push_back(existing);
             form->saveInfoNClick();
         },
         [&] { EXPECT_EQ(ReadFileBytes(existing), "x"); }},
        // The novelty page's report, records ticked on its result page.
        {"文件已存在,是否覆盖？", okCancel, Cancel,
         [&] {
             // As after a search: the result browsers' loads have ended (the
             // blank pages of the start-up may take a while), else the page
             // refuses the report while it searches.
             for (WebBrowser* results : {novelty->chaxinqWebBrowser, novelty->chaxinpWebBrowser})
                 ASSERT_TRUE(test::PumpQtUntil(
                     [&] { return results->LoadsEnded() > 0 && !results->Loading(); }));
             // Two cookies are set for the novelty folder, as after records are ticked on the
             // result page. The wait lasts until the page itself reads both back, since the cookie
             // store updates asynchronously.
             QWebEngineCookieStore* cookies = BrowserProfile()->cookieStore();
             const QUrl folder(ToQString(SiteAddress(NoveltyCookieFolder)));
             for (const auto& [name, value] :
                  {std::pair{SelectionCookie, "204_1"}, {HitTotalCookie, "12"}}) {
                 QNetworkCookie cookie(name, value);
                 cookie.setPath(ToQString(NoveltyCookieFolder));
                 cookies->setCookie(cookie, folder);
             }
             ASSERT_TRUE(test::PumpQtUntil([&] {
                 return !novelty->ReadNoveltyCookie(SelectionCookie).empty() &&
                        !novelty->ReadNoveltyCookie(HitTotalCookie).empty();
             }));
             boxes_->files.push_back(existing);
             novelty->makeqReportBtn->click();
         },
         [&] {
             // Declining the overwrite must leave no Word report object, the core not busy, and
             // the file unchanged.
             EXPECT_EQ(novelty->KjcxWordReport(), nullptr);
             EXPECT_FALSE(core->IsReportBusy());
             EXPECT_EQ(ReadFileBytes(existing), "x");
             // Cookies are cleared so the novelty page starts empty in any later test.
             novelty->ClearNoveltyCookies();
         }},
        {"系统支持多种输出报告格式\r\n点击[是]按钮选择输出格式，否则使用默认格式", yesNo, Yes,
         [&] {
             // ReportType -1 means no format has been chosen, so the analysis button first asks
             // whether to pick one.
             ReportType = -1;
             test::Control<QTabBar>(*form, "CXClassTab")->setCurrentIndex(KindTabTopic);
             panel->Field(KindTabTopic, E::Topic)->setText(ToQString("储能"));
             form->Launcher->NbtnAnalyseClick();
         },
         [&] {
             // No: the default format, without the settings.
             EXPECT_EQ(ReportType, -1);
             // Closing answers No, so the report goes ahead in the default format. StopRuns ends
             // that run before the next case brings up its box.
             StopRuns();
         }},
        {"选择报告存放路径不存在，\r\n是否创建？", yesNo, Yes,
         [&] {
             // The folder typed in does not exist. Declining the creation question must leave it
             // absent.
             TIPConfigForm dialog;
             dialog.Edit5->setText(ToQString(dir.path() + "没有/"));
             dialog.SpeedButton1->click();
         },
         [&] { EXPECT_FALSE(DirectoryExists(dir.path() + "没有/")); }},
        {"您可能修改了用户信息，\r\n是否保存？", yesNo, Yes,
         [&] {
             // A changed row followed by reject() asks whether to save.
             TuserInfoForm dialog;
             dialog.ValueListEditor1->item(3, 1)->setText(ToQString("王五"));
             dialog.reject();
         },
         [] {}},
        {"系统检测到IE浏览器使用代理上网，是否启用代理？", okCancel, Ok,
         [&] {
             // system.ini says no proxy while the process has one, so the sync offers to enable
             // it. Closing the box leaves ProxyEnabled false.
             ASSERT_TRUE(WriteIniValue(dir.path() + "system.ini", "proxy", "useProxy", "0"));
             SetProcessProxy("desk.example:8080");
             SyncProxyWithDesktop(splash);
         },
         [&] { EXPECT_FALSE(ProxyEnabled); }},
        {"检测到IE已取消代理上网方式,是否与IE上网方式同步？", okCancel, Ok,
         [&] {
             // system.ini says a proxy is in use while the process has none, so the sync offers to
             // follow. After the box is closed, useProxy must still read "1". It is then written
             // back to "0" and the settings reloaded, so later cases run without a proxy.
             for (const auto& [key, value] : {std::pair{"useProxy", "1"},
                                              {"proxyServer", "proxy.local"},
                                              {"proxyPort", "3128"}})
                 ASSERT_TRUE(WriteIniValue(dir.path() + "system.ini", "proxy", key, value));
             SetProcessProxy("");
             SyncProxyWithDesktop(splash);
         },
         [&] {
             EXPECT_EQ(ReadIniValue(dir.path() + "system.ini", "proxy", "useProxy"), "1");
             ASSERT_TRUE(WriteIniValue(dir.path() + "system.ini", "proxy", "useProxy", "0"));
             LoadProxySettings();
         }},
        {"检测到新版本，现在升级？", okCancel, Ok,
         [&] {
             // A client of version 5.0.0.1 is offered version 6.
             ASSERT_TRUE(WriteFileBytes(dir.path() + ClientFileName,
                                        "\x7f"
                                        "ELF..." +
                                            MakeVersionStamp({5, 0, 0, 1}) + "..."));
             // An update configuration offering version "6" sits in the update folder. With the
             // upgrade declined, the check still returns SplashGoOn::Yes, so start-up carries on.
             const std::string config = UpdateTempDir.Get() + "korimlu.ini";
             ASSERT_TRUE(WriteFileBytes(config, standin::UpdateConfigPage("6", "0")));
             EXPECT_EQ(CheckNewVersion(splash, config, false), SplashGoOn::Yes);
         },
         [] {}},
        // Closing the window the first time offers feedback; declined, it closes.
        {"欢迎您给我们反馈问题、提出建议和需求，\r\n我们将尽快与您联系，并不断完善产品！"
         "\r\n是否现在提交反馈信息？",
         yesNo, Yes,
         [&] {
             // FeedbackOffer makes this close ask about feedback first. Declined, the window
             // closes, as the check afterwards requires.
             form->FeedbackOffer = true;
             form->close();
         },
         [&] { EXPECT_FALSE(form->isVisible()); }},
    };
    for (const Case& c : cases) {
        // The trace names the case by its index in the array and its expected text.
        SCOPED_TRACE(std::to_string(&c - cases) + ": " + c.text);
        // A fresh closer per case means seen holds only this case's boxes.
        BoxCloser closer;
        c.ask();
        // Exactly one box per case. A second question, or none, fails here before the box's fields
        // are compared.
        ASSERT_EQ(closer.seen.size(), 1u);
        EXPECT_EQ(closer.seen[0].text, c.text);
        EXPECT_EQ(closer.seen[0].buttons, c.buttons);
        EXPECT_EQ(closer.seen[0].defaultButton, c.defaultButton);
        c.unchanged();
    }
}

} // namespace
} // namespace korim
