// The splash's work against the stand-in configuration server, through a
// window that only records what it was asked.
#include "client/SplashSteps.h"
#include "common/files/FileVersion.h"
#include "common/service/ProxySettings.h"
#include "common/service/ServiceWatch.h"
#include "common/settings/IniValues.h"
#include "platform/Files.h"
#include "platform/StatusSink.h"
#include "platform/Text.h"
#include "platform/UserPrompts.h"
#include "platform/VersionStamp.h"
#include "tests/client/ClientFixture.h"
#include "tests/support/HungService.h"
#include "testservice/AccountEndpoints.h"
#include "testservice/ConfigFiles.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace korim {
namespace {

using standin::ConfigFilePath;

// Stands in for the splash window without showing anything: each step text, proxy-dialog request
// and updater start is recorded, and the answers come from the public fields a test sets
// beforehand.
class RecordingSplash : public SplashWindow {
public:
    void ShowStep(const std::string& text) override { steps.push_back(text); }
    // Records the offered proxy as "host:port" and returns the test's editProxy answer, or false,
    // as though the dialog were declined, when none is set.
    bool EditProxy(const std::string& host, int port) override {
        proxyAsked.push_back(host + ":" + IntToStr(port));
        return editProxy ? editProxy() : false;
    }
    // Counts every call, including failed ones, and reports updaterStartsOk, so a case can have
    // the updater fail to start.
    bool StartUpdater() override {
        ++updaterStarts;
        return updaterStartsOk;
    }
    // The page loads stand among the steps, so their order shows.
    void ShowHelpPage() override { steps.push_back("[help page]"); }
    void ShowNewsPage() override { steps.push_back("[news page]"); }

    std::vector<std::string> steps;
    std::vector<std::string> proxyAsked;
    // Left empty unless a test sets it; EditProxy then answers false.
    std::function<bool()> editProxy;
    int updaterStarts = 0;
    // Set to false to make StartUpdater fail; the version check then shows an extra box, which
    // TheVersionCheckOffersTheUpdater counts.
    bool updaterStartsOk = true;
};

class SplashStepsTest : public test::ClientFixture {
protected:
    void SetUp() override {
        ClientFixture::SetUp();
        ConfigServer.Set(service.hostAndPort());
        UpdateTempDir.Set(dir.path() + "updatetemp/");
        MaxErrCount = 0;
        // The update folder must exist before any fetch writes into it; a failed ASSERT here ends
        // only SetUp, and the test is then reported as failed.
        ASSERT_TRUE(ForceDirectories(UpdateTempDir.Get()));
    }

    std::string SystemIni() const { return dir.path() + "system.ini"; }
    // The variant kept in system.ini; the variant cases show 0 going with .htm, 1 with .cab and 2
    // with .ini.
    std::string LoadType() const { return ReadIniValue(SystemIni(), "IsShow", "loadType"); }
    // The fetched update configuration is saved in the update folder as korimlu.ini, and the
    // version check reads it from there.
    std::string UpdateConfig() const { return UpdateTempDir.Get() + "korimlu.ini"; }

    // The client's own file, carrying a version stamp.
    void ClientVersion(const VersionParts& version) {
        // The literal is split after "\x7f" because E and F are hex digits, and a single literal
        // would read "\x7fE..." as one longer escape; only the version stamp inside the padding
        // carries the version.
        ASSERT_TRUE(WriteFileBytes(dir.path() + ClientFileName, "\x7f"
                                                                "ELF..." +
                                                                    MakeVersionStamp(version) +
                                                                    "..."));
    }

    // The update configuration the server offers, under every extension.
    void OfferUpdate(const std::string& version, const std::string& bUpdate) {
        // The same page is served under all three extensions, so the update configuration is found
        // whichever variant the client asks for first.
        for (const char* extension : {".htm", ".cab", ".ini"})
            service.serveBytes(ConfigFilePath("korimlu.ini", extension),
                               standin::UpdateConfigPage(version, bUpdate));
    }

    // Paths of the configuration server asked for, in order.
    std::vector<std::string> ConfigRequests() const {
        // rfind with position 0 is a prefix test: only routes under the configuration folder are
        // kept, and any other requests made to the service are left out.
        std::vector<std::string> paths;
        for (const ServiceRequest& request : service.requests())
            if (request.route.rfind(standin::ConfigFolder, 0) == 0)
                paths.push_back(request.route);
        return paths;
    }

    // The configuration files fetched as the start fetches them: under a
    // watch of the service whose first failure to reach it goes to the
    // start's trouble (the silence of the service plays no part here).
    SplashGoOn DownloadWatched() {
        // trouble is declared before the watch scope, so it is destroyed after the watch; the
        // Unreachable handler captures it by reference and never outlives it.
        StartTrouble trouble(window);
        ServiceWatch::Events events;
        events.Unreachable = [&trouble](const std::string& text) { trouble.Unreachable(text); };
        ServiceWatchLimits limits;
        // With SilenceMs at 0, the watch reports only failures to reach the service, which is all
        // these tests look at.
        limits.SilenceMs = 0;
        const ScopedRequestWatch scope(std::make_shared<ServiceWatch>(limits, std::move(events)));
        // Passing &trouble lets the download decide whether the held failure is shown as a retry
        // notice or put into the box that ends the start.
        return DownloadConfigFiles(window, false, &trouble);
    }
    // The splash's steps that tell of a retry.
    std::vector<std::string> RetrySteps() const {
        // A step counts as a retry when it contains the retry phrase; tests compare this list with
        // the Notice status texts so the splash and the status sink agree.
        std::vector<std::string> retries;
        for (const std::string& step : window.steps)
            if (step.find("正在重试") != std::string::npos)
                retries.push_back(step);
        return retries;
    }

    // Shared by most tests; tests that loop over cases make their own RecordingSplash so each case
    // starts with empty records.
    RecordingSplash window;
    // Records the message boxes shown and serves queued answers; tests that loop over cases read
    // from their own PromptScript instead.
    PromptScript prompts;
};

TEST_F(SplashStepsTest, ANormalStartFetchesEveryFileAndEstablishesTheAccount) {
    ClientVersion(ProgramVersion());
    // The server offers the client's own version with bUpdate "0", so the version check finds
    // nothing newer and the start goes on.
    OfferUpdate(VersionText(ProgramVersion()), "0");
    const SplashResult result = RunSplashSteps(window, false);
    EXPECT_FALSE(result.endProgram);
    EXPECT_EQ(result.accountLookup, standin::TestAccountId);
    EXPECT_TRUE(prompts.Messages().empty());
    // Each page load is recorded right after its own step, which shows that help loads before the
    // news step begins.
    EXPECT_EQ(window.steps,
              (std::vector<std::string>{"检测网络...", "连接服务器...", "检测新版本...",
                                        "获取配置文件...", "获取注册信息...", "获取系统帮助信息...",
                                        "[help page]", "获取最新科技动态信息...", "[news page]"}));
    EXPECT_TRUE(HelpNewsLoaded);
    // korimlu is asked for first, then the rest; every request uses the .htm variant because
    // loadType stays 0.
    EXPECT_EQ(ConfigRequests(),
              (std::vector<std::string>{"/ini3.0/korimlu.htm", "/ini3.0/korim.htm",
                                        "/ini3.0/filter.htm", "/ini3.0/czlys.htm",
                                        "/ini3.0/czlym.htm", "/ini3.0/czlymWORDXML.htm"}));
    // Local names keep their own extensions, such as filter.cab, even though the file was fetched
    // through an .htm route.
    for (const char* name :
         {"korim.ini", "filter.cab", "czlys.htm", "czlym.htm", "czlymWORDXML.htm"})
        EXPECT_EQ(ReadFileBytes(dir.path() + name).value_or("?"), standin::ConfigFileBody(name))
            << name;
    // The page wrapper is gone: the INI lines alone remain.
    const std::string update = ReadFileBytes(UpdateConfig()).value_or("");
    EXPECT_EQ(update.find("<html>"), std::string::npos);
    // rfind at position 0 checks that the stripped file begins with a CRLF and then the [Ver]
    // section.
    EXPECT_EQ(update.rfind("\r\n[Ver]\r\nVer=", 0), 0u) << update;
    EXPECT_EQ(LoadType(), "0");
    // Since the version is the same, the updater is never started.
    EXPECT_EQ(window.updaterStarts, 0);
}

// Seven requests answered 9-10 s late each: the start takes more than a
// minute in all and goes on, since the service never fell silent for one.
TEST_F(SplashStepsTest, ASlowServiceIsWaitedForHoweverLongTheStartTakes) {
    ClientVersion(ProgramVersion());
    OfferUpdate(VersionText(ProgramVersion()), "0");
    // Each answer is delayed 9 to 10 s, far beyond a single request's usual wait, yet the service
    // never stays silent for a minute.
    service.slow(9000, 10000);
    SplashResult result;
    uint64_t took = 0;
    {
        // The clock is advanced inside this scope only, and Advanced reports how much time passed
        // during the run.
        test::ScopedAdvancingClock clock(100);
        result = RunSplashSteps(window, false);
        took = clock.Advanced();
    }
    // Delays are switched off again before the checks so that nothing later waits on the service.
    service.slow(0, 0);
    EXPECT_EQ(result.gaveUp, "");
    EXPECT_FALSE(result.endProgram);
    EXPECT_EQ(result.accountLookup, standin::TestAccountId);
    // Seven requests at 9000 ms or more each give at least 7 × 9000 = 63000 ms.
    EXPECT_GT(took, 63000u);
    EXPECT_TRUE(prompts.Messages().empty());
    EXPECT_EQ(window.steps.back(), "[news page]");
}

// A service that accepts and never answers: a minute after the start's last
// byte from it the start gives up, says why in the splash and in its box, and
// ends; whatever the requests' own time-outs.
TEST_F(SplashStepsTest, AHungServiceEndsTheStartAMinuteAfterItsLastByte) {
    // The service accepts connections but sends nothing until it is unfrozen after the scope.
    service.freeze(true);
    SplashResult result;
    {
        const test::ScopedHungServiceBound bound;
        result = RunSplashSteps(window, false);
    }
    service.freeze(false);
    EXPECT_TRUE(result.endProgram);
    // The reason names the service's host:port and the sixty seconds without an answer; find is
    // used because the reason may carry more text around that.
    EXPECT_NE(result.gaveUp.find("无法连接服务器 " + service.hostAndPort() + "：连续60秒没有应答"),
              std::string::npos)
        << result.gaveUp;
    ASSERT_EQ(prompts.Messages().size(), 1u);
    // The only box shown is built from the same reason by ConnectionFailedMessage.
    EXPECT_EQ(prompts.Messages()[0].Text, ConnectionFailedMessage(result.gaveUp));
}

TEST_F(SplashStepsTest, TheVariantFallsBackAndIsRemembered) {
    struct Case {
        const char* loadType;
        std::vector<const char*> offered; // extensions the server has
        std::vector<std::string> korimluRequests;
        const char* loadTypeAfter;
    };
    // Traced: "2" with every variant offered asks for .ini once and keeps 2; "1" with only .htm
    // tries .cab, then .htm, and stores 0; "7" is no known variant, so .htm, .cab and .ini are
    // tried in turn and 2 is stored.
    const std::vector<Case> cases = {
        {"2", {".htm", ".cab", ".ini"}, {"/ini3.0/korimlu.ini"}, "2"},
        {"1", {".htm"}, {"/ini3.0/korimlu.cab", "/ini3.0/korimlu.htm"}, "0"},
        {"7", {".ini"}, {"/ini3.0/korimlu.htm", "/ini3.0/korimlu.cab", "/ini3.0/korimlu.ini"}, "2"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.loadType);
        // Requests and faults from the previous case are cleared, so each case's request list and
        // offered set stand alone.
        service.clearRequests();
        for (const char* extension : {".htm", ".cab", ".ini"}) {
            const std::string path = ConfigFilePath("korimlu.ini", extension);
            service.clearFault(path);
            bool offered = false;
            for (const char* o : c.offered)
                offered = offered || std::string(o) == extension;
            if (!offered)
                service.setFault(path, ServiceFault::HttpStatus(404));
        }
        ASSERT_TRUE(WriteIniValue(SystemIni(), "IsShow", "loadType", c.loadType));
        // loadType is passed in and also written to system.ini; the result shows that a fallback
        // still ends as Fetched.
        EXPECT_EQ(FetchConfigFile("korimlu.ini", c.loadType, UpdateTempDir.Get()),
                  ConfigFetch::Fetched);
        EXPECT_EQ(ConfigRequests(), c.korimluRequests);
        EXPECT_EQ(LoadType(), c.loadTypeAfter);
    }
}

TEST_F(SplashStepsTest, AMissingSystemIniIsFetchedFirstAndDecidesTheVariant) {
    ASSERT_TRUE(DeleteFile(SystemIni()));
    // The .htm route of system.ini answers 404, so it is the .cab variant that delivers the file.
    service.setFault(ConfigFilePath("system.ini", ".htm"), ServiceFault::HttpStatus(404));
    // The .cab variant delivers system.ini, and so it is the variant of the rest.
    EXPECT_EQ(DownloadConfigFiles(window, false), SplashGoOn::Yes);
    const std::vector<std::string> requests = ConfigRequests();
    // Checked before indexing so that a short list fails here rather than reading past its end.
    ASSERT_GE(requests.size(), 3u);
    EXPECT_EQ(requests[0], "/ini3.0/system.htm");
    EXPECT_EQ(requests[1], "/ini3.0/system.cab");
    // Every file after system.ini follows its .cab variant, up to the last one.
    EXPECT_EQ(requests[2], "/ini3.0/korimlu.cab");
    EXPECT_EQ(requests.back(), "/ini3.0/czlymWORDXML.cab");
    EXPECT_TRUE(FileExists(SystemIni()));
    EXPECT_EQ(LoadType(), "1");
}

TEST_F(SplashStepsTest, AServerThatIsDownKeepsTheLastGoodCopies) {
    // A first download from the live service leaves good copies on disk for the failed run below.
    ASSERT_EQ(DownloadConfigFiles(window, false), SplashGoOn::Yes);
    // loadType is set to 1 here so that its reset to 0 after the failed run shows.
    ASSERT_TRUE(WriteIniValue(SystemIni(), "IsShow", "loadType", "1"));
    const std::string note = ReadFileBytes(dir.path() + "czlym.htm").value_or("");
    ASSERT_FALSE(note.empty());
    // Counts the boxes already shown, so that only the failed run's boxes are counted below.
    const size_t told = prompts.Messages().size();

    service.stop();
    // Records the status texts sent while it is in scope.
    StatusCapture capture;
    EXPECT_EQ(DownloadConfigFiles(window, false), SplashGoOn::Yes);
    EXPECT_EQ(ReadFileBytes(dir.path() + "czlym.htm").value_or(""), note);
    EXPECT_TRUE(FileExists(UpdateConfig()));
    // Told once, not once per file.
    ASSERT_EQ(prompts.Messages().size(), told + 1);
    EXPECT_NE(prompts.Messages().back().Text.find("继续使用上次下载的配置文件"), std::string::npos);
    EXPECT_NE(prompts.Messages().back().Text.find("官方网站：http://"), std::string::npos);
    EXPECT_EQ(LoadType(), "0");
    // The failure is still reported to the status sink even though the start goes on.
    EXPECT_FALSE(capture.Texts(StatusKind::Failure).empty());
}

TEST_F(SplashStepsTest, WithoutACopyAFailedFileEndsTheStart) {
    // The site address is built from the service's host:port before the service stops.
    const std::string site = "http://" + service.hostAndPort() + "/";
    service.stop();
    EXPECT_EQ(DownloadConfigFiles(window, false), SplashGoOn::EndProgram);
    ASSERT_EQ(prompts.Messages().size(), 1u);
    EXPECT_EQ(prompts.Messages()[0].Text, ConnectionFailedMessage());
    // Lines are separated by a lone \r, and the site address ends the message.
    EXPECT_EQ(ConnectionFailedMessage(),
              "连接服务器出错！\r可能是网络连接问题，请与客服人员联系！\r官方网站：" + site);
    // No update configuration is written when nothing was fetched and no copy exists.
    EXPECT_FALSE(FileExists(UpdateConfig()));
}

// A file the service cannot give and no copy stands in for ends the start:
// the failure to reach the service, held while the file was asked for, is
// said in the box that ends it, and no retry that will not come is told.
TEST_F(SplashStepsTest, AFailureThatEndsTheStartIsToldInItsBoxWithoutARetry) {
    // The prefix of the unreachable text, which the box must carry right after its first line.
    const std::string unreachable = "无法连接服务器 " + service.hostAndPort() + "（";
    service.stop();
    StatusCapture capture;
    EXPECT_EQ(DownloadWatched(), SplashGoOn::EndProgram);
    // No Notice is sent and no retry step is shown: the held failure goes into the ending box
    // instead.
    EXPECT_EQ(capture.Texts(StatusKind::Notice), std::vector<std::string>{});
    EXPECT_EQ(RetrySteps(), std::vector<std::string>{});
    ASSERT_EQ(prompts.Messages().size(), 1u);
    const std::string box = prompts.Messages()[0].Text;
    EXPECT_TRUE(box.starts_with("连接服务器出错！\r" + unreachable)) << box;
}

// Copies of an earlier start stand in for the files the service cannot give:
// the start goes on, and the failure to reach it is told once, with the
// retry, before the copies' box.
TEST_F(SplashStepsTest, AFailureTheStartOutlivesIsToldWithItsRetry) {
    ASSERT_EQ(DownloadConfigFiles(window, false), SplashGoOn::Yes);
    const std::string unreachable = "无法连接服务器 " + service.hostAndPort() + "（";
    // Counts the boxes left by the first download, so only the failed run's box is counted.
    const size_t boxes = prompts.Messages().size();
    service.stop();
    StatusCapture capture;
    EXPECT_EQ(DownloadWatched(), SplashGoOn::Yes);
    const std::vector<std::string> notices = capture.Texts(StatusKind::Notice);
    ASSERT_EQ(notices.size(), 1u);
    EXPECT_TRUE(notices[0].starts_with(unreachable)) << notices[0];
    // The notice wraps the failure in parentheses and ends with the retry phrase.
    EXPECT_TRUE(notices[0].ends_with("），正在重试")) << notices[0];
    // The splash shows the same single retry text as the status notice.
    EXPECT_EQ(RetrySteps(), notices);
    ASSERT_EQ(prompts.Messages().size(), boxes + 1);
    EXPECT_NE(prompts.Messages().back().Text.find("继续使用上次下载的配置文件"), std::string::npos);
}

TEST_F(SplashStepsTest, TheVersionCheckOffersTheUpdater) {
    struct Case {
        const char* name;
        const char* offered;
        const char* bUpdate;
        bool batch;
        std::vector<PromptAnswer> answers;
        bool asked;
        int updaterStarts;
        bool updaterStartsOk;
        SplashGoOn result;
    };
    // The client is 5.0.0.1. The same or an older version asks nothing; a newer one asks;
    // accepting starts the updater and ends the start; declining goes on unless bUpdate is "1"; an
    // updater that fails to start lets the start go on; batch mode never asks.
    const std::vector<Case> cases = {
        {"same version", "5.0.0.1", "1", false, {}, false, 0, true, SplashGoOn::Yes},
        {"older on the server", "4.9", "1", false, {}, false, 0, true, SplashGoOn::Yes},
        {"newer, accepted",
         "5.0.0.2",
         "0",
         false,
         {PromptAnswer::Ok},
         true,
         1,
         true,
         SplashGoOn::EndProgram},
        {"newer, declined",
         "5.0.1",
         "0",
         false,
         {PromptAnswer::Cancel},
         true,
         0,
         true,
         SplashGoOn::Yes},
        {"newer and mandatory, declined",
         "6",
         "1",
         false,
         {PromptAnswer::Cancel},
         true,
         0,
         true,
         SplashGoOn::EndProgram},
        {"newer, accepted, no updater",
         "6",
         "0",
         false,
         {PromptAnswer::Ok},
         true,
         1,
         false,
         SplashGoOn::Yes},
        {"newer in batch mode", "6", "1", true, {}, false, 0, true, SplashGoOn::Yes},
    };
    ClientVersion({5, 0, 0, 1});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh script per case, so only that case's boxes are counted and its queued answers
        // used.
        PromptScript script;
        for (PromptAnswer answer : c.answers)
            script.QueueAnswer(answer);
        RecordingSplash splash;
        splash.updaterStartsOk = c.updaterStartsOk;
        ASSERT_TRUE(
            WriteFileBytes(UpdateConfig(), standin::UpdateConfigPage(c.offered, c.bUpdate)));
        EXPECT_EQ(CheckNewVersion(splash, UpdateConfig(), c.batch), c.result);
        EXPECT_EQ(splash.updaterStarts, c.updaterStarts);
        const std::vector<MessagePrompt> asked = script.Messages();
        // A box is expected when the user is asked, and also when the updater fails to start,
        // which adds an error box.
        ASSERT_EQ(!asked.empty(), c.asked || !c.updaterStartsOk);
        if (c.asked) {
            EXPECT_EQ(asked[0].Title, "系统升级");
            EXPECT_EQ(asked[0].Text, "检测到新版本，现在升级？");
            EXPECT_EQ(asked[0].Buttons, PromptButtons::OkCancel);
            EXPECT_EQ(splash.steps, std::vector<std::string>{"发现已有新版本..."});
        }
        if (!c.updaterStartsOk) {
            EXPECT_NE(asked.back().Text.find("无法启动升级程序"), std::string::npos);
        }
        // Checking the offered version never replaces the client's own recorded version.
        EXPECT_EQ(FileVersionText.Get(), "5.0.0.1");
    }
}

TEST_F(SplashStepsTest, AnUnusableUpdateConfigurationEndsTheStart) {
    struct Case {
        const char* content;
        SplashGoOn result;
        const char* loadTypeAfter;
    };
    // A missing bUpdate, a non-number or -1 ends the start and leaves loadType at 2; a file with
    // bUpdate 0 and no Ver goes on and resets loadType to 0.
    const std::vector<Case> cases = {
        {"[Ver]\r\nVer=5.0.0.1\r\n", SplashGoOn::EndProgram, "2"},
        {"[Ver]\r\nVer=5.0.0.1\r\nbUpdate=x\r\n", SplashGoOn::EndProgram, "2"},
        {"[Ver]\r\nVer=5.0.0.1\r\nbUpdate=-1\r\n", SplashGoOn::EndProgram, "2"},
        {"[Ver]\r\nbUpdate=0\r\n", SplashGoOn::Yes, "0"},
    };
    ClientVersion({5, 0, 0, 1});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.content);
        PromptScript script;
        // loadType is rewritten to 2 before each case, so any change the check makes shows.
        ASSERT_TRUE(WriteIniValue(SystemIni(), "IsShow", "loadType", "2"));
        ASSERT_TRUE(WriteFileBytes(UpdateConfig(), c.content));
        EXPECT_EQ(CheckNewVersion(window, UpdateConfig(), false), c.result);
        EXPECT_EQ(LoadType(), c.loadTypeAfter);
        if (c.result == SplashGoOn::EndProgram) {
            ASSERT_EQ(script.Messages().size(), 1u);
            EXPECT_EQ(script.Messages()[0].Text, ConfigFailedMessage());
        } else {
            EXPECT_TRUE(script.Messages().empty());
        }
    }
    // Another file is only cut, never checked.
    const std::string other = dir.path() + "czlys.htm";
    // A non-update file is only cut: everything up to and including the closing html tag is
    // removed.
    ASSERT_TRUE(WriteFileBytes(other, "<p>x</p></html>rest"));
    EXPECT_EQ(CheckNewVersion(window, other, false), SplashGoOn::Yes);
    EXPECT_EQ(ReadFileBytes(other).value_or(""), "rest");
}

TEST_F(SplashStepsTest, WithoutAutomaticUpdateNothingIsFetched) {
    // Starts from an empty system.ini, then switches automatic update off.
    WriteSystemIni("");
    ASSERT_TRUE(WriteIniValue(SystemIni(), "IsShow", "autoUpdate", "0"));
    OfferUpdate("9", "1");
    const SplashResult result = RunSplashSteps(window, false);
    EXPECT_FALSE(result.endProgram);
    EXPECT_EQ(result.accountLookup, standin::TestAccountId);
    // With automatic update off, not a single configuration request is made, even though a newer
    // mandatory version is offered.
    EXPECT_TRUE(ConfigRequests().empty());
    EXPECT_TRUE(prompts.Messages().empty());
    EXPECT_EQ(window.steps,
              (std::vector<std::string>{"检测网络...", "获取注册信息...", "获取系统帮助信息...",
                                        "[help page]", "获取最新科技动态信息...", "[news page]"}));
    EXPECT_TRUE(HelpNewsLoaded);
}

TEST_F(SplashStepsTest, WithoutAnAccountNeitherHelpNorNewsIsLoaded) {
    struct Case {
        const char* name;
        const char* autoUpdate;
        std::vector<std::string> steps;
    };
    const Case cases[] = {
        {"full path",
         "1",
         {"检测网络...", "连接服务器...", "检测新版本...", "获取配置文件...", "获取注册信息..."}},
        {"quick path", "0", {"检测网络...", "获取注册信息..."}},
    };
    ClientVersion(ProgramVersion());
    OfferUpdate(VersionText(ProgramVersion()), "0");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // An account the service does not know.
        WriteSystemIni("[Account]\r\nuid=77\r\n");
        ASSERT_TRUE(WriteIniValue(SystemIni(), "IsShow", "autoUpdate", c.autoUpdate));
        // HelpNewsLoaded is a flag shared across runs, so it is reset before each case.
        HelpNewsLoaded = false;
        RecordingSplash splash;
        const SplashResult result = RunSplashSteps(splash, false);
        EXPECT_FALSE(result.endProgram);
        // A lookup below 1 means no account was found, and the start still goes on.
        EXPECT_LT(result.accountLookup, 1);
        EXPECT_EQ(splash.steps, c.steps);
        EXPECT_FALSE(HelpNewsLoaded);
    }
}

TEST_F(SplashStepsTest, TheProxyFollowsTheDesktop) {
    // Writes the three proxy keys of system.ini, with only useProxy changing from call to call.
    const auto proxyIni = [&](const std::string& use) {
        for (const auto& [key, value] : std::vector<std::pair<const char*, std::string>>{
                 {"useProxy", use}, {"proxyServer", "proxy.local"}, {"proxyPort", "3128"}})
            ASSERT_TRUE(WriteIniValue(SystemIni(), "proxy", key, value));
    };

    // The desktop and the client both use a proxy: the client's holds.
    proxyIni("1");
    SetProcessProxy("desk.example:8080");
    SyncProxyWithDesktop(window);
    // When both sides use a proxy, the client's own host and port are the ones used.
    EXPECT_EQ(QueryIEProxy(), "proxy.local:3128");
    EXPECT_TRUE(prompts.Messages().empty());

    // The desktop uses one the client does not: asked, and the dialog gets
    // the desktop's host and port.
    proxyIni("0");
    SetProcessProxy("desk.example:8080");
    prompts.QueueAnswer(PromptAnswer::Ok);
    SyncProxyWithDesktop(window);
    ASSERT_EQ(prompts.Messages().size(), 1u);
    EXPECT_EQ(prompts.Messages()[0].Text, "系统检测到IE浏览器使用代理上网，是否启用代理？");
    EXPECT_EQ(prompts.Messages()[0].Title, "询问");
    // The dialog is offered the desktop's host and port.
    EXPECT_EQ(window.proxyAsked, std::vector<std::string>{"desk.example:8080"});
    // Declined: no dialog.
    SyncProxyWithDesktop(window);
    EXPECT_EQ(window.proxyAsked.size(), 1u);

    // The desktop gave its proxy up while the client uses one.
    proxyIni("1");
    SetProcessProxy("");
    prompts.QueueAnswer(PromptAnswer::Ok);
    SyncProxyWithDesktop(window);
    EXPECT_EQ(prompts.Messages().back().Text, "检测到IE已取消代理上网方式,是否与IE上网方式同步？");
    // Accepting turns the client's proxy off in system.ini and in ProxyEnabled.
    EXPECT_EQ(ReadIniValue(SystemIni(), "proxy", "useProxy"), "0");
    EXPECT_FALSE(ProxyEnabled);
    // Declined: the client keeps its proxy.
    proxyIni("1");
    SyncProxyWithDesktop(window);
    EXPECT_EQ(ReadIniValue(SystemIni(), "proxy", "useProxy"), "1");
    EXPECT_TRUE(ProxyEnabled);
}

} // namespace
} // namespace korim
