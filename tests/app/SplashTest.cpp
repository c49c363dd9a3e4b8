// The splash in the real start-up, against the stand-in configuration
// server and account service.
#include "app/startup/Splash.h"
#include "app/home/HomePanels.h"
#include "app/startup/Startup.h"
#include "app/window/MainForm.h"
#include "common/settings/IniValues.h"
#include "platform/Files.h"
#include "platform/UserPrompts.h"
#include "platform/VersionStamp.h"
#include "platform/gui/Browser.h"
#include "platform/gui/QtText.h"
#include "tests/app/AppFixture.h"
#include "tests/app/LoginDialogDriver.h"
#include "tests/support/gui/QtTestSupport.h"
#include "testservice/ConfigFiles.h"

#include <QLabel>
#include <QPixmap>

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <string>
#include <vector>

namespace korim {
namespace {

// Each test drives the whole start-up through StartKorim and records every step name it reports.
// PromptScript answers and records the message boxes.
class SplashTest : public test::AppFixture {
protected:
    StartupOutcome Start() {
        StartupOptions options;
        options.instanceFolder = InstanceFolder();
        options.onStep = [this](const std::string& step) { steps.push_back(step); };
        return StartKorim(options);
    }

    std::string SystemIni() const { return dir.path() + "system.ini"; }

    // rfind(prefix, 0) == 0 is a prefix test. It counts the requests whose route begins with the
    // configuration folder, and a normal start makes 6 of them.
    size_t ConfigRequestCount() const {
        size_t count = 0;
        for (const ServiceRequest& request : service.requests())
            count += request.route.rfind(standin::ConfigFolder, 0) == 0;
        return count;
    }

    // An updater that writes down its arguments instead of updating.
    std::string FakeUpdater() {
        const std::string updater = dir.path() + "korimliveup";
        const std::string record = dir.path() + "updater-args.txt";
        // The script writes its arguments to a ".part" file and renames it. The test polls for the
        // final name, so it never reads a half-written record.
        EXPECT_TRUE(WriteFileBytes(updater, "#!/bin/sh\necho \"$@\" > \"" + record +
                                                ".part\"\n"
                                                "mv \"" +
                                                record + ".part\" \"" + record + "\"\n"));
        // Without the execute bits the start-up could not run the script.
        EXPECT_EQ(chmod(ToSystemPath(updater).c_str(), 0755), 0);
        return record;
    }

    std::vector<std::string> steps;
    PromptScript prompts;
};

TEST_F(SplashTest, ANormalStartShowsTheSplashAndFetchesTheConfiguration) {
    std::vector<std::string> shown;
    // The first lambda runs once the splash is shown and the second lambda holds, that is, once
    // its label has text. It checks the modal title and saves a picture to the artefact folder.
    test::WhenShown<TLoadForm> look(
        [&](TLoadForm& splash) {
            shown.push_back(FromQString(splash.InfoRzLabel->text()));
            EXPECT_TRUE(splash.isModal());
            EXPECT_EQ(splash.windowTitle(), ToQString("系统启动"));
            EXPECT_TRUE(splash.grab().save(
                QString::fromStdString(test::ArtefactFolder() + "korim-splash.png")));
        },
        [](TLoadForm& splash) { return !splash.InfoRzLabel->text().isEmpty(); });
    StartupOutcome outcome = Start();
    ASSERT_TRUE(outcome.runLoop);
    // The action ran exactly once, so the check sees a single splash.
    EXPECT_EQ(look.Acted(), 1);
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_NE(shown[0].find("..."), std::string::npos);
    EXPECT_TRUE(prompts.Messages().empty());
    EXPECT_TRUE(SignedIn);
    EXPECT_EQ(ConfigRequestCount(), 6u);
    // The update configuration is downloaded into updatetemp.
    EXPECT_TRUE(FileExists(dir.path() + "updatetemp/korimlu.ini"));
    // The home page shows the downloaded description.
    EXPECT_EQ(test::Control<QLabel>(*outcome.mainForm, "dDescRzPanel")->text(),
              ToQString(standin::ConfigFileBody("czlys.htm")));
}

// Once the account is established the splash starts the home page's help and
// news pages, and the start-up does not load them again.
TEST_F(SplashTest, TheHomePagesHelpAndNewsComeFromTheService) {
    StartupOutcome outcome = Start();
    ASSERT_TRUE(outcome.runLoop);
    EXPECT_TRUE(HelpNewsLoaded);
    const HomePanels& home = *test::Control<HomePanels>(*outcome.mainForm, "HomePanels");
    // Both browsers must have ended at least one load and be idle before their URLs and results
    // are read.
    for (WebBrowser* browser : {home.HomeHelpWebBrowser, home.sKJDTWebBrowser})
        ASSERT_TRUE(test::PumpQtUntil([&] {
            return browser->LoadsEnded() > 0 && !browser->Loading();
        })) << browser->LocationURL();
    EXPECT_EQ(home.HomeHelpWebBrowser->LocationURL(), url("/home_help.htm"));
    EXPECT_EQ(home.sKJDTWebBrowser->LocationURL(), url("/home_newslist.aspx"));
    EXPECT_TRUE(home.HomeHelpWebBrowser->LastLoadOk());
    EXPECT_TRUE(home.sKJDTWebBrowser->LastLoadOk());
    // Exactly one request per page shows the start-up did not load them a second time.
    EXPECT_EQ(service.requestsTo("/home_help.htm").size(), 1u);
    EXPECT_EQ(service.requestsTo("/home_newslist.aspx").size(), 1u);
    EXPECT_TRUE(prompts.Messages().empty());
}

TEST_F(SplashTest, AConfigurationServerThatIsDownLeavesTheLastGoodCopies) {
    {
        // The block ends the first outcome before the second start. While one is live, a second
        // start only reports the running instance and ends.
        StartupOutcome first = Start();
        ASSERT_TRUE(first.runLoop);
    }
    const std::string note = ReadFileBytes(dir.path() + "czlym.htm").value_or("");
    ASSERT_FALSE(note.empty());
    ASSERT_TRUE(WriteIniValue(SystemIni(), "Service", "ConfigServer", "127.0.0.1:1"));

    StartupOutcome second = Start();
    EXPECT_TRUE(second.runLoop);
    ASSERT_EQ(prompts.Messages().size(), 1u);
    EXPECT_NE(prompts.Messages()[0].Text.find("继续使用上次下载的配置文件"), std::string::npos);
    EXPECT_EQ(ReadFileBytes(dir.path() + "czlym.htm").value_or(""), note);
}

TEST_F(SplashTest, AFreshInstallWithoutAConfigurationServerEnds) {
    // A fresh folder has no earlier copies to fall back on, so the start ends after the splash
    // with exit code 0 and never asks for the account.
    ASSERT_TRUE(WriteIniValue(SystemIni(), "Service", "ConfigServer", "127.0.0.1:1"));
    StartupOutcome outcome = Start();
    EXPECT_FALSE(outcome.runLoop);
    EXPECT_EQ(outcome.exitCode, 0);
    EXPECT_FALSE(outcome.mainForm);
    EXPECT_EQ(steps.back(), "splash");
    ASSERT_EQ(prompts.Messages().size(), 1u);
    // The message must begin with this text, which is again a prefix test.
    EXPECT_EQ(prompts.Messages()[0].Text.rfind("连接服务器出错！\r", 0), 0u);
    EXPECT_TRUE(service.requestsTo(test::AccountPath).empty());
}

TEST_F(SplashTest, ANewerVersionIsOfferedAndTheUpdaterStarts) {
    ASSERT_TRUE(WriteFileBytes(dir.path() + "korim", MakeVersionStamp({5, 0, 0, 1})));
    for (const char* extension : {".htm", ".cab", ".ini"})
        service.serveBytes(standin::ConfigFilePath("korimlu.ini", extension),
                           standin::UpdateConfigPage("5.1", "0"));
    const std::string record = FakeUpdater();

    // Declined: an optional update lets the start go on.
    prompts.QueueAnswer(PromptAnswer::Cancel);
    {
        StartupOutcome declined = Start();
        EXPECT_TRUE(declined.runLoop);
    }
    ASSERT_EQ(prompts.Messages().size(), 1u);
    EXPECT_EQ(prompts.Messages()[0].Text, "检测到新版本，现在升级？");
    EXPECT_FALSE(FileExists(record));

    // Accepted: the updater runs with "0 0" and the client ends before the account.
    service.clearRequests();
    prompts.QueueAnswer(PromptAnswer::Ok);
    StartupOutcome accepted = Start();
    EXPECT_FALSE(accepted.runLoop);
    EXPECT_EQ(accepted.exitCode, 0);
    EXPECT_TRUE(service.requestsTo(test::AccountPath).empty());
    // The updater runs apart from the start-up, so the record is awaited. Its "0 0\n" is echo's
    // output with its trailing newline.
    ASSERT_TRUE(test::PumpQtUntil([&] { return FileExists(record); }));
    EXPECT_EQ(ReadFileBytes(record).value_or(""), "0 0\n");
}

} // namespace
} // namespace korim
