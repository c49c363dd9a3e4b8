#include "app/startup/Startup.h"
#include "app/batch/BatchRunner.h"
#include "app/home/HomePanels.h"
#include "app/window/MainForm.h"
#include "client/Account.h"
#include "client/SplashSteps.h"
#include "client/StartupState.h"
#include "common/files/FileVersion.h"
#include "common/settings/AppFolders.h"
#include "common/settings/IniValues.h"
#include "platform/Clock.h"
#include "platform/Files.h"
#include "platform/StatusSink.h"
#include "platform/Text.h"
#include "platform/UserPrompts.h"
#include "platform/VersionStamp.h"
#include "platform/gui/ClockTimer.h"
#include "platform/gui/QtText.h"
#include "platform/gui/SingleInstance.h"
#include "tests/app/AppFixture.h"
#include "tests/support/HungService.h"
#include "tests/support/NamedCases.h"
#include "tests/support/ScopedFileModesHold.h"
#include "tests/support/gui/QtTestSupport.h"
#include "testservice/AccountEndpoints.h"
#include "testservice/ConfigFiles.h"

#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <utility>

#include <QElapsedTimer>
#include <QLabel>
#include <QTableWidget>
#include <QTimer>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace korim {
namespace {

using test::PrintTo;
using test::PumpQtUntil;

class StartupTest : public test::AppFixture {
public:
    using AppFixture::InstanceFolder;

protected:
    StartupOutcome Start(std::vector<std::string> args = {}) {
        StartupOptions options;
        options.args = std::move(args);
        options.instanceFolder = InstanceFolder();
        options.onStep = [this](const std::string& step) { steps.push_back(step); };
        return StartKorim(options);
    }

    // korim started on a service that falls silent at the first request
    // after the account's (the sign-in event of the first layout), once it
    // is silent. The test thaws it.
    StartupOutcome StartOnAServiceSilentAfterTheSignIn() {
        service.setFault(test::AccountPath, ServiceFault::FreezeService().times(1).after(1));
        StartupOutcome outcome = Start();
        if (!PumpQtUntil([&] { return service.frozen(); }))
            ADD_FAILURE() << "the service was asked nothing after the account";
        return outcome;
    }

    // The usage events the service received, in their order.
    std::vector<std::string> UsageRequestTypes() const {
        std::vector<std::string> types = AccountRequestTypes();
        std::erase_if(types, [](const std::string& type) {
            return type != "llc" && type != "odcheck" && type != "od";
        });
        return types;
    }

    std::vector<std::string> steps;
    PromptScript prompts;
};

TEST_F(StartupTest, TheAccountComesFromTheServiceBeforeTheWindowShows) {
    StartupOutcome outcome = Start();
    ASSERT_TRUE(outcome.runLoop);
    ASSERT_TRUE(outcome.mainForm);
    EXPECT_EQ(steps, (std::vector<std::string>{
                         "single instance", "folders", "updater", "batch mode", "application title",
                         "main form", "account reset", "splash", "sign-in", "main window"}));
    EXPECT_TRUE(prompts.Messages().empty());
    EXPECT_TRUE(SignedIn);
    EXPECT_FALSE(BatchMode);
    EXPECT_EQ(AccountLookupResult, standin::TestAccountId);

    // Asked for the configured account, then the sign-in and online check of
    // the window's first layout.
    ASSERT_TRUE(PumpQtUntil([] { return WaitForUsageLog(0); }));
    EXPECT_EQ(AccountRequestTypes(), (std::vector<std::string>{"sg", "llc", "odcheck"}));
    EXPECT_EQ(service.requestsTo(test::AccountPath)[0].field("uid"), "1001");

    TMainForm& form = *outcome.mainForm;
    EXPECT_TRUE(form.isVisible());
    EXPECT_TRUE(form.Initialised());
    EXPECT_EQ(form.CurrentPage(), 0);
    EXPECT_EQ(test::Control<QLabel>(form, "SysUserNameRzLabel")->text(),
              ToQString("用户名称：demo"));
    EXPECT_EQ(test::Control<QLabel>(form, "SysUnitNameRzLabel")->text(),
              ToQString("单位名称：星河理工大学图书馆"));
    EXPECT_EQ(test::Control<QLabel>(form, "SysUnitAddRzLabel")->text(),
              ToQString("单位地址：北京市海淀区学院路37号"));
    EXPECT_EQ(test::Control<QLabel>(form, "SysRegDateRzLabel")->text(),
              ToQString("注册日期：2010-03-15"));
    for (TTimer* timer :
         {test::Control<TTimer>(form, "tmr_Tip"), test::Control<TTimer>(form, "tmrFromShow"),
          test::Control<TTimer>(form, "tmrMINI")})
        EXPECT_TRUE(timer->Enabled()) << timer->Name();
    EXPECT_FALSE(test::Control<TTimer>(form, "runOnDosTimer")->Enabled());
    // They fire once.
    ASSERT_TRUE(PumpQtUntil([&] { return !test::Control<TTimer>(form, "tmrMINI")->Enabled(); }));
    for (TTimer* timer :
         {test::Control<TTimer>(form, "tmr_Tip"), test::Control<TTimer>(form, "tmrFromShow"),
          test::Control<TTimer>(form, "tmrMINI")})
        EXPECT_EQ(timer->Ticks(), 1) << timer->Name();
    EXPECT_EQ(SearchLinkBase.Get(), "http://" + service.hostAndPort() + "/s/R.aspx?src=1001&c=");
    EXPECT_TRUE(DirectoryExists(dir.path() + "projtemp/"));
    EXPECT_TRUE(DirectoryExists(dir.path() + "Report/"));
}

// A service that falls silent right after the sign-in: the window's first
// layout hands over the sign-in and the online check and waits for them a
// quick attempt's time of its clock in all, then handles events again. The
// events wait on with the poster's attempts, in their order: the online
// check goes out only once the sign-in was answered, and both are posted
// when the service answers again; nothing is dropped.
TEST_F(StartupTest, AServiceSilentAfterTheSignInHoldsTheWindowMomentsOnly) {
    test::ScopedClockScale fast(100);
    StatusCapture capture;
    StartupOutcome outcome = StartOnAServiceSilentAfterTheSignIn();
    ASSERT_TRUE(outcome.mainForm);
    EXPECT_TRUE(outcome.mainForm->Initialised());
    EXPECT_FALSE(WaitForUsageLog(0));
    bool handled = false;
    QTimer::singleShot(0, outcome.mainForm.get(), [&] { handled = true; });
    EXPECT_TRUE(PumpQtUntil([&] { return handled; }));
    EXPECT_EQ(UsageRequestTypes(), std::vector<std::string>{"llc"});

    service.freeze(false);
    ASSERT_TRUE(PumpQtUntil([] { return WaitForUsageLog(0); }));
    EXPECT_EQ(UsageRequestTypes(), (std::vector<std::string>{"llc", "odcheck"}));
    EXPECT_EQ(TPostLog::Alive(), 0);
    EXPECT_TRUE(capture.Texts(StatusKind::Failure).empty());
    EXPECT_FALSE(capture.Has(StatusKind::Trace, "dropped"));
}

// A service that answers the usage events only after the window's wait (a
// quick attempt's time) is over: the window goes on, and both events still
// reach the service once each, the sign-in first, and none is dropped.
TEST_F(StartupTest, ASlowServiceGetsTheSignInEventsAfterTheWindowWentOn) {
    test::ScopedClockScale fast(100);
    SignInEventsWaitMs = 200;
    service.setFault(test::AccountPath, ServiceFault::Delay(500).after(1));
    StatusCapture capture;
    StartupOutcome outcome = Start();
    ASSERT_TRUE(outcome.mainForm);
    EXPECT_TRUE(outcome.mainForm->Initialised());
    ASSERT_TRUE(PumpQtUntil([] { return WaitForUsageLog(0); }));
    EXPECT_EQ(UsageRequestTypes(), (std::vector<std::string>{"llc", "odcheck"}));
    EXPECT_TRUE(capture.Texts(StatusKind::Failure).empty());
    EXPECT_FALSE(capture.Has(StatusKind::Trace, "dropped"));
}

// The window closes, and the program ends, while the sign-in is still on its
// way to a silent service: the close waits its quick attempt for the
// sign-off, and the end stops the sign-in events where they stand instead of
// waiting out the poster's time-outs; no post thread is left.
TEST_F(StartupTest, TheEndStopsTheSignInEventsStillOnTheirWay) {
    test::ScopedClockScale fast(100);
    QuickPostTimeoutMs = 200;
    StatusCapture capture;
    StartupOutcome outcome = StartOnAServiceSilentAfterTheSignIn();
    ASSERT_TRUE(outcome.mainForm);
    // The poster's attempt waits half a minute for an answer: an end within
    // a tenth of it did not wait for it, however loaded the machine.
    QElapsedTimer real;
    real.start();
    EXPECT_TRUE(outcome.mainForm->close());
    StopUsageLog();
    EXPECT_LT(real.elapsed(), 3000);
    EXPECT_EQ(TPostLog::Alive(), 0);
    EXPECT_TRUE(WaitForUsageLog(0));
    // The online check never had its turn; a stop is no failure.
    const std::vector<std::string> sent = UsageRequestTypes();
    ASSERT_FALSE(sent.empty());
    EXPECT_EQ(sent[0], "llc");
    EXPECT_EQ(std::count(sent.begin(), sent.end(), "odcheck"), 0);
    EXPECT_TRUE(capture.Texts(StatusKind::Failure).empty());
}

// The same silent service meets the home page's lists, each of which may
// wait two attempts of half a minute: they wait off the window's thread, so
// the window handles its events meanwhile, and both grids fill once the
// service answers again.
TEST_F(StartupTest, TheHomeListsWaitForASilentServiceOffTheWindowsThread) {
    SignInEventsWaitMs = 200;
    StartupOutcome outcome = StartOnAServiceSilentAfterTheSignIn();
    const auto returned = std::chrono::steady_clock::now();
    ASSERT_TRUE(outcome.mainForm);
    const TMainForm& form = *outcome.mainForm;
    const HomePanels* home = test::Control<HomePanels>(form, "HomePanels");

    // The first display asks for the lists; an event queued after it is
    // handled within seconds of the window's start, the lists still waiting.
    ASSERT_TRUE(
        PumpQtUntil([&] { return test::Control<TTimer>(form, "tmrFromShow")->Ticks() > 0; }));
    bool handled = false;
    QTimer::singleShot(0, outcome.mainForm.get(), [&] { handled = true; });
    ASSERT_TRUE(PumpQtUntil([&] { return handled; }));
    EXPECT_LT(std::chrono::steady_clock::now() - returned, std::chrono::seconds(5));
    EXPECT_TRUE(home->ListsLoading());
    EXPECT_TRUE(prompts.Messages().empty());

    service.freeze(false);
    ASSERT_TRUE(PumpQtUntil([&] { return !home->ListsLoading(); }));
    ASSERT_EQ(home->StrGridDB->rowCount(), 4);
    EXPECT_EQ(FromQString(home->StrGridDB->item(0, 1)->text()), "中文期刊库");
    ASSERT_EQ(home->MyGuanZReport->rowCount(), 3);
    EXPECT_EQ(FromQString(home->MyGuanZReport->item(0, 2)->text()), "张明");
    EXPECT_TRUE(prompts.Messages().empty());
}

TEST_F(StartupTest, AnAccountTheServiceDoesNotKnowEndsTheStart) {
    WriteSystemIni("[Account]\r\nuid=42\r\n");
    StartupOutcome outcome = Start();
    EXPECT_FALSE(outcome.runLoop);
    EXPECT_EQ(outcome.exitCode, 0);
    EXPECT_FALSE(outcome.mainForm);
    EXPECT_FALSE(SignedIn);
    ASSERT_EQ(prompts.Messages().size(), 1u);
    EXPECT_EQ(prompts.Messages()[0].Text, "对不起，登录失败，可能是网络连接错误或用户信息不正确！");
    EXPECT_EQ(AccountRequestTypes(), std::vector<std::string>{"sg"});

    // No service at all: the same end, after the configuration's last good
    // copies were taken.
    service.stop();
    StartupOutcome offline = Start();
    EXPECT_FALSE(offline.runLoop);
    EXPECT_EQ(prompts.Messages().size(), 3u);
    EXPECT_EQ(prompts.Messages().back().Text, prompts.Messages()[0].Text);
}

// The running instance may be in its own start-up: a second start says so
// and ends without sending it anything.
TEST_F(StartupTest, ASecondStartSendsTheFirstNothingAndEnds) {
    // A first instance that would hear the command, were one sent.
    SingleInstance first(InstanceLockName, InstanceFolder());
    ASSERT_TRUE(first.Acquire());
    int activations = 0;
    QObject::connect(&first, &SingleInstance::Activated, [&] { ++activations; });

    StartupOutcome second = Start();
    EXPECT_FALSE(second.runLoop);
    EXPECT_EQ(second.exitCode, 0);
    EXPECT_EQ(steps, std::vector<std::string>{"single instance"});
    ASSERT_EQ(prompts.Messages().size(), 1u);
    EXPECT_EQ(prompts.Messages()[0].Text, "KORIM已经运行！");
    EXPECT_EQ(prompts.Messages()[0].Title, "提示");
    EXPECT_EQ(prompts.Messages()[0].Buttons, PromptButtons::Ok);
    test::PumpQtFor(std::chrono::milliseconds(300));
    EXPECT_EQ(activations, 0);
    EXPECT_TRUE(service.requestsTo(test::AccountPath).empty());
}

TEST_F(StartupTest, TheRunningClientIsUnaffectedByASecondStart) {
    StartupOutcome running = Start();
    ASSERT_TRUE(running.runLoop);
    running.mainForm->showMinimized();

    steps.clear();
    StartupOutcome second = Start();
    EXPECT_FALSE(second.runLoop);
    EXPECT_EQ(steps, std::vector<std::string>{"single instance"});
    test::PumpQtFor(std::chrono::milliseconds(300));
    EXPECT_TRUE(running.mainForm->isMinimized());
    const std::vector<std::string> requests = AccountRequestTypes();
    EXPECT_EQ(std::count(requests.begin(), requests.end(), "sg"), 1) << "one start asked";
    EXPECT_TRUE(running.instance->Holding());
}

TEST_F(StartupTest, BatchModeKeepsTheWindowHiddenAndStartsTheBatchTimer) {
    test::ScopedClockScale fast(1000);
    test::ExitRecorder exits;
    StatusCapture capture;
    ResetBatchOnce();
    ASSERT_TRUE(WriteFileBytes(dir.path() + "jobs.xml", "<?xml version=\"1.0\"?>\r\n<Jobs/>\r\n"));
    WriteSystemIni("[IsShow]\r\nautoLogin=0\r\n");
    StartupOutcome outcome = Start({" qr ", "jobs.xml"});
    ASSERT_TRUE(outcome.runLoop);
    EXPECT_TRUE(BatchMode);
    // The hidden window, and with it the browser engine, comes once the start
    // is known to go on.
    EXPECT_EQ(steps, (std::vector<std::string>{"single instance", "folders", "updater",
                                               "batch mode", "application title", "account reset",
                                               "splash", "sign-in", "main form", "main window"}));
    EXPECT_EQ(BatchJobText.Get().Count(), 2);
    EXPECT_EQ(AutoLoginValue, 2);
    TMainForm& form = *outcome.mainForm;
    EXPECT_FALSE(form.isVisible());
    EXPECT_TRUE(form.Initialised());
    EXPECT_TRUE(test::Control<TTimer>(form, "runOnDosTimer")->Enabled());
    EXPECT_FALSE(test::Control<TTimer>(form, "tmr_Tip")->Enabled());
    EXPECT_TRUE(capture.Has(StatusKind::Trace, "启动批量执行模式"));
    EXPECT_TRUE(capture.Has(StatusKind::Trace, "开始批量执行"));
    // A batch signs in without a usage log: nobody closes a window to sign off.
    EXPECT_EQ(AccountRequestTypes(), std::vector<std::string>{"sg"});

    // The timer's first tick runs the job file; one without jobs ends well.
    ASSERT_TRUE(PumpQtUntil([&] { return exits.Code().has_value(); }, std::chrono::seconds(10)));
    EXPECT_EQ(*exits.Code(), 0);
    EXPECT_TRUE(capture.Has(StatusKind::Trace, "批量执行：0"));
    EXPECT_TRUE(capture.Has(StatusKind::Trace, "结束批量执行"));
    ResetBatchOnce();
}

// A batch run has nobody to answer a box: every box of the start that ends
// the program is said on standard error, and the program ends at once with a
// status that tells why. The test's own prompts never see a box.
struct BatchEndCase {
    const char* name;
    std::function<void(StartupTest&)> arrange;
    std::string said; // the box's line on standard error
    int exitCode;
};

class BatchStartEndTest : public StartupTest, public ::testing::WithParamInterface<BatchEndCase> {
public:
    void Serve(const std::string& path, const std::string& body) { service.serveBytes(path, body); }
    void StopService() { service.stop(); }
    void WriteIni(const std::string& extra) { WriteSystemIni(extra); }
    // A hung service is given up within moments.
    void Freeze() {
        hungBound.emplace();
        service.freeze(true);
    }
    std::optional<test::ScopedHungServiceBound> hungBound;
    void Refuse(const std::string& path) { service.setFault(path, ServiceFault::HttpStatus(503)); }
    std::string Folder() const { return dir.path(); }
    std::unique_ptr<SingleInstance> first;
};

TEST_P(BatchStartEndTest, TheBoxIsSaidAndTheProgramEnds) {
    const BatchEndCase& c = GetParam();
    ASSERT_TRUE(WriteFileBytes(dir.path() + "jobs.xml", "<?xml version=\"1.0\"?>\r\n<Jobs/>\r\n"));
    c.arrange(*this);
    ::testing::internal::CaptureStderr();
    StartupOutcome outcome = Start({"QR", "jobs.xml"});
    const std::string said = ::testing::internal::GetCapturedStderr();
    service.freeze(false);
    EXPECT_FALSE(outcome.runLoop);
    EXPECT_EQ(outcome.exitCode, c.exitCode);
    EXPECT_FALSE(outcome.mainForm);
    EXPECT_EQ(std::find(steps.begin(), steps.end(), "main form"), steps.end())
        << "a start that cannot go on never starts the browser engine";
    EXPECT_NE(said.find(Utf8Encode(c.said)), std::string::npos) << said;
    EXPECT_TRUE(prompts.Messages().empty());
    // The boxes of the run are gone with it.
    outcome = StartupOutcome();
    ShowInfoBox("after");
    EXPECT_EQ(prompts.Messages().size(), 1u);
}

const BatchEndCase BatchEndCases[] = {
    {"another_instance_runs",
     [](StartupTest& t) {
         auto& test = static_cast<BatchStartEndTest&>(t);
         test.first = std::make_unique<SingleInstance>(InstanceLockName, t.InstanceFolder());
         ASSERT_TRUE(test.first->Acquire());
     },
     "提示: KORIM已经运行！", ExitAlreadyRunning},
    {"instance_folder_not_private",
     [](StartupTest& t) {
         ASSERT_TRUE(ForceDirectories(t.InstanceFolder()));
         ASSERT_EQ(::chmod(ToSystemPath(t.InstanceFolder()).c_str(), 0777), 0);
     },
     "提示: 没有只属于本用户的文件夹存放单实例锁：", ExitStartFailed},
    {"no_service_reachable",
     [](StartupTest& t) { static_cast<BatchStartEndTest&>(t).StopService(); },
     "连接服务器出错！ 无法连接服务器 127.0.0.1:", ExitStartFailed},
    {"update_configuration_unusable",
     [](StartupTest& t) {
         for (const char* extension : {".htm", ".cab", ".ini"})
             static_cast<BatchStartEndTest&>(t).Serve(
                 standin::ConfigFilePath("korimlu.ini", extension), "[Ver]\r\nVer=1.0\r\n");
     },
     "获取配置文件失败！ 可能是网络连接问题，请与客服人员联系！", ExitStartFailed},
    {"sign_in_failed",
     [](StartupTest& t) { static_cast<BatchStartEndTest&>(t).WriteIni("[Account]\r\nuid=42\r\n"); },
     "对不起，登录失败，可能是网络连接错误或用户信息不正确！", ExitStartFailed},
    {"frozen_service", [](StartupTest& t) { static_cast<BatchStartEndTest&>(t).Freeze(); },
     "连接服务器出错！ 无法连接服务器 127.0.0.1:", ExitStartFailed},
    {"account_service_refusing",
     [](StartupTest& t) { static_cast<BatchStartEndTest&>(t).Refuse(test::AccountPath); },
     "对不起，登录失败，可能是网络连接错误或用户信息不正确！", ExitStartFailed},
    {"quick_start_without_service",
     [](StartupTest& t) {
         auto& test = static_cast<BatchStartEndTest&>(t);
         test.WriteIni("[IsShow]\r\nautoUpdate=0\r\n");
         test.StopService();
     },
     "连接服务器出错！ 无法连接服务器 127.0.0.1:", ExitStartFailed},
    {"job_file_missing",
     [](StartupTest& t) {
         ASSERT_TRUE(DeleteFile(static_cast<BatchStartEndTest&>(t).Folder() + "jobs.xml"));
     },
     "批量执行: 任务文件不存在或无法读取：jobs.xml", ExitJobFileMissing},
    {"job_file_is_a_folder",
     [](StartupTest& t) {
         const std::string folder = static_cast<BatchStartEndTest&>(t).Folder();
         ASSERT_TRUE(DeleteFile(folder + "jobs.xml"));
         ASSERT_TRUE(ForceDirectories(folder + "jobs.xml"));
     },
     "任务文件不存在或无法读取", ExitJobFileMissing},
};

INSTANTIATE_TEST_SUITE_P(Paths, BatchStartEndTest, ::testing::ValuesIn(BatchEndCases),
                         test::CaseName());

// A service that accepts and never answers: the window's start-up shows its
// steps and then the reason, a minute (of the clock) after its last byte
// from the service, and ends.
TEST_F(StartupTest, AFrozenServiceEndsTheWindowsStartWithItsReason) {
    const test::ScopedHungServiceBound bound;
    service.freeze(true);
    StartupOutcome outcome = Start();
    service.freeze(false);
    EXPECT_FALSE(outcome.runLoop);
    EXPECT_EQ(outcome.exitCode, 0);
    EXPECT_FALSE(outcome.mainForm);
    ASSERT_EQ(prompts.Messages().size(), 1u);
    const std::string said = prompts.Messages()[0].Text;
    EXPECT_EQ(said.find("连接服务器出错！\r无法连接服务器 " + service.hostAndPort() + "："), 0u)
        << said;
    EXPECT_NE(said.find("连续60秒没有应答"), std::string::npos) << said;
}

// A batch start on a service nobody listens at, with the configuration an
// earlier start downloaded and every try of every request: the first failure
// to reach the service is printed at once, once, and the start still gives up
// a minute (of the clock) later, as its box says.
TEST_F(StartupTest, ABatchStartTellsADeadServiceAtOnce) {
    ASSERT_TRUE(WriteFileBytes(dir.path() + "jobs.xml", "<?xml version=\"1.0\"?>\r\n<Jobs/>\r\n"));
    ASSERT_TRUE(ForceDirectories(dir.path() + UpdateTempFolderName));
    ASSERT_TRUE(WriteFileBytes(dir.path() + UpdateTempFolderName + "korimlu.ini",
                               standin::UpdateConfigPage(VersionText(ProgramVersion()), "0")));
    for (const char* name :
         {"korim.ini", "filter.cab", "czlys.htm", "czlym.htm", "czlymWORDXML.htm"})
        ASSERT_TRUE(WriteFileBytes(dir.path() + name, standin::ConfigFileBody(name)));
    const std::string ini = ReadFileBytes(dir.path() + "system.ini").value_or("");
    ASSERT_TRUE(WriteFileBytes(dir.path() + "system.ini",
                               ReplaceAll(ini, "maxErrCount=0", "maxErrCount=10")));
    const std::string host = service.hostAndPort();
    service.stop();

    // When each notice and each box was said, on the clock.
    std::vector<std::pair<uint64_t, std::string>> said;
    std::mutex saidMutex;
    const StatusSinkToken sink = AddStatusSink([&](const StatusLine& line) {
        if (line.kind == StatusKind::Notice || line.kind == StatusKind::Trace) {
            std::lock_guard lock(saidMutex);
            said.emplace_back(GetTickCount(), line.text);
        }
    });
    ::testing::internal::CaptureStderr();
    StartupOutcome outcome;
    uint64_t began = 0;
    {
        test::ScopedAdvancingClock clock(100);
        began = GetTickCount();
        outcome = Start({"QR", "jobs.xml"});
    }
    const std::string printed = Utf8Decode(::testing::internal::GetCapturedStderr());
    EXPECT_FALSE(outcome.runLoop);
    EXPECT_EQ(outcome.exitCode, ExitStartFailed);

    const std::string notice = "无法连接服务器 " + host + "（";
    const size_t told = printed.find(notice);
    ASSERT_NE(told, std::string::npos) << printed;
    EXPECT_EQ(printed.find(notice, told + 1), std::string::npos) << "told once: " << printed;
    EXPECT_NE(printed.find("），正在重试", told), std::string::npos) << printed;
    const size_t kept = printed.find("连接服务器出错，继续使用上次下载的配置文件");
    const size_t gaveUp = printed.find("连续60秒没有应答");
    ASSERT_NE(kept, std::string::npos) << printed;
    ASSERT_NE(gaveUp, std::string::npos) << printed;
    EXPECT_LT(told, kept);

    std::lock_guard lock(saidMutex);
    const auto when = [&](const char* text) {
        for (const auto& [tick, line] : said)
            if (Pos(text, line) != 0)
                return tick - began;
        ADD_FAILURE() << "never said: " << text;
        return uint64_t{0};
    };
    // At once: before the first pause of a retry was over.
    EXPECT_LT(when("正在重试"), 1000u);
    EXPECT_GE(when("连续60秒没有应答"), 60000u);
}

// A job file this user cannot read is said as a missing one.
TEST_F(StartupTest, AnUnreadableJobFileEndsABatchRun) {
    const std::string jobs = dir.path() + "jobs.xml";
    ASSERT_TRUE(WriteFileBytes(jobs, "<?xml version=\"1.0\"?>\r\n<Jobs/>\r\n"));
    ASSERT_EQ(::chmod(ToSystemPath(jobs).c_str(), 0), 0);
    const test::ScopedFileModesHold modesHold;
    if (ReadFileBytes(jobs))
        GTEST_SKIP() << "this thread reads a file of mode 000 and cannot be kept from it";
    ::testing::internal::CaptureStderr();
    StartupOutcome outcome = Start({"QR", jobs});
    const std::string said = ::testing::internal::GetCapturedStderr();
    EXPECT_FALSE(outcome.runLoop);
    EXPECT_EQ(outcome.exitCode, ExitJobFileMissing);
    EXPECT_NE(said.find(Utf8Encode("任务文件不存在或无法读取：" + jobs)), std::string::npos)
        << said;
}

} // namespace
} // namespace korim
