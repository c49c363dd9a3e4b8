// Batch mode in the real window against the stand-in: korim started with
// "QR" and a job file runs its jobs from runOnDosTimer, writes the MHT and
// Word reports into the save folder, skips and refuses what it must, goes on
// after a job that failed, and ends with a status that says so.
#include "app/batch/BatchRunner.h"
#include "app/startup/Startup.h"
#include "app/window/MainForm.h"
#include "client/MainFrame.h"
#include "common/mainwindow/MainWindow.h"
#include "common/pages/MimeEncoding.h"
#include "common/settings/Settings.h"
#include "platform/Files.h"
#include "platform/StatusSink.h"
#include "platform/Text.h"
#include "platform/Xml.h"
#include "platform/XmlCheck.h"
#include "platform/gui/Browser.h"
#include "platform/gui/QtText.h"
#include "reportmodel/SectionDocuments.h"
#include "tests/app/AppFixture.h"
#include "tests/support/HeldRequests.h"
#include "tests/support/HungService.h"
#include "tests/support/NamedCases.h"
#include "tests/support/ReportFaults.h"
#include "tests/support/gui/QtTestSupport.h"
#include "testservice/ClassicReplies.h"
#include "testservice/HostileAnswers.h"
#include "testservice/SearchReplies.h"
#include "testservice/SectionReplies.h"
#include "wordreports/WordBatchAddresses.h"
#include "wordreports/WordReportBuilders.h"

#include <QPointer>
#include <QTabWidget>
#include <QTimer>
#include <QWebEngineLoadingInfo>
#include <QWebEnginePage>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace korim {
namespace {

using test::PrintTo;
using test::PumpQtUntil;

std::string ReportXml(const std::string& name, const std::string& format, const std::string& kind,
                      const std::string& topic) {
    return "<Report><ReportFName>" + name + "</ReportFName><ReportFormat>" + format +
           "</ReportFormat><ReportClass>" + kind + "</ReportClass><ZT>" + topic +
           "</ZT><JJ></JJ><XK></XK><RW></RW><JG></JG></Report>";
}

class BatchRunnerTest : public test::ReportWindowFixture {
protected:
    void SetUp() override {
        ReportWindowFixture::SetUp();
        // The job limit runs on the fast clock, while the service, the
        // browser's page and its MHT save take real time: the default hour
        // would be a few real seconds, which a loaded machine overruns. Five
        // real minutes instead.
        WriteSystemIni("[Batch]\r\nJobTimeLimit=" + IntToStr(JobLimitSeconds * ClockSpeed) +
                       "\r\n");
        // So does a report page's bound without progress: three real minutes.
        PageStallLimitMs = PageStallLimitDefaultMs * ClockSpeed;
        RegisterWordReportBuilders();
        out = dir.path() + "out/";
        ASSERT_TRUE(ForceDirectories(out));
        ResetBatchOnce();
    }

    void TearDown() override {
        ResetBatchOnce();
        ReportWindowFixture::TearDown();
    }

    // Starts korim with "QR" and the job file (program text, as the file
    // holds it) and pumps until the runner ends the process; `during` runs at
    // every turn of the wait.
    // `settings`: the job file's save folder elements, by default the one
    // naming the test's folder.
    std::optional<int> RunBatch(const std::string& jobs, const std::function<void()>& during = {},
                                const std::optional<std::string>& settings = std::nullopt) {
        const std::string jobFile = dir.path() + "jobs.xml";
        EXPECT_TRUE(WriteFileBytes(
            jobFile, "<?xml version=\"1.0\" encoding=\"GBK\"?>\r\n<Jobs>" +
                         settings.value_or("<Savepath>" + out + "</Savepath>") + jobs + "</Jobs>"));
        StartupOptions options;
        options.args = {" qr ", jobFile};
        exit_.emplace();
        form_ = StartWindow(options);
        EXPECT_NE(form_, nullptr);
        if (!form_)
            return std::nullopt;
        EXPECT_TRUE(form_->isHidden());
        PumpQtUntil(
            [&] {
                if (during)
                    during();
                return exit_->Code().has_value();
            },
            std::chrono::seconds(240));
        return exit_->Code();
    }

    bool Traced(const std::string& text) const { return trace.Has(StatusKind::Trace, text); }
    bool Failed(const std::string& text) const { return trace.Has(StatusKind::Failure, text); }

    // The page text of an MHT archive as the embedded browser shows it.
    static std::string MhtPageText(const std::string& file) {
        // A loaded machine can take long over an archive with many parts;
        // a page that does not show fails the test by name.
        constexpr auto bound = std::chrono::seconds(180);
        WebBrowser browser;
        bool loaded = false;
        browser.OnNextLoadEnd([&](bool ok) { loaded = ok; });
        browser.Navigate(file);
        if (!PumpQtUntil([&] { return !browser.Loading() && browser.LoadsEnded() > 0; }, bound) ||
            !loaded) {
            ADD_FAILURE() << "the archive did not load: " << file;
            return {};
        }
        std::optional<QString> text;
        browser.page()->toPlainText([&](const QString& t) { text = t; });
        if (!PumpQtUntil([&] { return text.has_value(); }, bound)) {
            ADD_FAILURE() << "the archive's text did not come: " << file;
            return {};
        }
        return FromQString(*text);
    }

    // The reports' pauses and polls pass this many times faster; the service
    // and the browser keep their own pace.
    static constexpr int ClockSpeed = 1000;
    static constexpr int JobLimitSeconds = 300; // real seconds
    test::ScopedClockScale clock_{ClockSpeed};
    std::string out;
    StatusCapture trace;
    // Each batch run's own.
    std::optional<test::ExitRecorder> exit_;
    TMainForm* form_ = nullptr;
};

TEST_F(BatchRunnerTest, JobsRunInTurnSkipAndRefuseAndTheStatusTellsOfTheRefusal) {
    // A skipped or refused job opens no tab.
    QTabWidget* tabs = nullptr;
    int mostTabs = 0;
    const auto code = RunBatch(
        ReportXml("储能报告.mht", "1", "2", "储能") + ReportXml("person.doc", "2", "1", "储能") +
            ReportXml("储能报告.doc", "", "", "储能") +
            ReportXml("../escaped.doc", "2", "2", "储能") + ReportXml("empty.doc", "2", "2", " ") +
            ReportXml("format3.doc", "3", "2", "储能"),
        [&] {
            if (!tabs && form_)
                tabs = test::Control<QTabWidget>(*form_, "PgCtrMain");
            if (tabs)
                mostTabs = std::max(mostTabs, tabs->count());
        });
    ASSERT_TRUE(code.has_value());
    EXPECT_EQ(*code, 1) << "a refused job makes the status non-zero";

    EXPECT_TRUE(Traced("启动批量执行模式"));
    EXPECT_TRUE(Traced("批量执行：6"));
    for (int i = 1; i <= 6; ++i)
        EXPECT_TRUE(Traced("批量执行：6_" + IntToStr(i))) << i;
    EXPECT_TRUE(Traced("结束批量执行"));
    EXPECT_TRUE(Failed("批量执行：6_4")) << "the refused name is reported";
    for (int i : {1, 2, 3, 5, 6})
        EXPECT_FALSE(Failed("批量执行：6_" + IntToStr(i) + " ")) << i;

    // Only the two topic reports are written, each under its own name.
    EXPECT_FALSE(FileExists(dir.path() + "escaped.doc"));
    for (const char* never : {"person.doc", "empty.doc", "format3.doc"})
        EXPECT_FALSE(FileExists(out + never)) << never;
    const std::string mht = out + "储能报告.mht";
    const std::string doc = out + "储能报告.doc";
    ASSERT_TRUE(FileExists(mht));
    ASSERT_TRUE(FileExists(doc));
    EXPECT_NE(Pos("储能", MhtPageText(mht)), 0u) << "the archive shows the topic's report";
    XmlDocument word;
    ASSERT_TRUE(word.LoadFromFile(doc)) << word.ErrorText();
    EXPECT_NE(Pos("储能", word.Node().Text()), 0u);

    // Only the two jobs that ran had a tab, one at a time after the fixed tab
    // and the first one, and each let go of it when it ended.
    EXPECT_EQ(mostTabs, 2 + 1);
    EXPECT_EQ(test::Control<QTabWidget>(*form_, "PgCtrMain")->count(), 2);
    // The run's report pages are gone with it, as after the window's close.
    for (const auto& entry : std::filesystem::directory_iterator(ToSystemPath(form_->TempPath)))
        EXPECT_NE(entry.path().filename().string().rfind("TempRpt", 0), 0u) << entry.path();
}

// A job lets go of its tab, its run and its lines in the tab lists when it
// ends, and the window keeps its one report browser: a later batch run in the
// same process (a new window each time) works as the first did.
TEST_F(BatchRunnerTest, EachJobReleasesItsTabAndLaterRunsInTheProcessWork) {
    for (int round = 1; round <= 3; ++round) {
        SCOPED_TRACE(round);
        const std::string mht = "round" + IntToStr(round) + ".mht";
        const std::string doc = "round" + IntToStr(round) + ".doc";
        ResetBatchOnce();
        const auto code =
            RunBatch(ReportXml(mht, "1", "2", "储能") + ReportXml(doc, "2", "2", "储能"));
        ASSERT_EQ(code, std::optional<int>(0));
        EXPECT_TRUE(FileExists(out + mht));
        EXPECT_TRUE(FileExists(out + doc));
        // The fixed tab and the window's first one, as before the jobs.
        const auto* tabs = test::Control<QTabWidget>(*form_, "PgCtrMain");
        EXPECT_EQ(tabs->count(), 2);
        EXPECT_EQ(CurrentMainWindow()->TabStateList.Count(), 2);
        EXPECT_EQ(form_->TabFileList.Count(), 2);
        // The browser is still the window's, in a tab that is still there.
        WebBrowser* browser = form_->WbMain();
        ASSERT_NE(browser, nullptr);
        EXPECT_EQ(form_->findChild<WebBrowser*>(QStringLiteral("WbMain")), browser);
        CloseWindow();
        form_ = nullptr;
    }
}

TEST_F(BatchRunnerTest, AJobThatMeetsAServiceFaultDoesNotStopTheOthers) {
    const std::string data = "/es/DataFactory.ashx";
    bool faulted = false;
    const auto code =
        RunBatch(ReportXml("one.doc", "2", "2", "储能") + ReportXml("two.doc", "2", "2", "电池") +
                     ReportXml("three.doc", "2", "2", "光伏"),
                 [&] {
                     // The service breaks while the second job runs.
                     if (!faulted && Traced("批量执行：3_2")) {
                         service.setFault(data, ServiceFault::DropConnection());
                         faulted = true;
                     }
                     if (faulted && Traced("批量执行：3_3"))
                         service.clearFault(data);
                 });
    ASSERT_TRUE(code.has_value());
    ASSERT_TRUE(faulted);
    EXPECT_TRUE(FileExists(out + "one.doc"));
    EXPECT_TRUE(FileExists(out + "three.doc"));
    EXPECT_TRUE(Traced("结束批量执行"));
    // The faulted job either failed, and says so in the trace and the status,
    // or kept its report without the missing answers, which it names, and the
    // status says so too.
    const bool secondFailed = Failed("批量执行：3_2 失败");
    const bool secondIncomplete = Failed("批量执行：3_2 报告不完整");
    EXPECT_TRUE(secondFailed || secondIncomplete);
    EXPECT_EQ(*code, secondFailed ? BatchJobFailedStatus : BatchReportIncompleteStatus);
    EXPECT_EQ(FileExists(out + "two.doc"), !secondFailed);
    EXPECT_FALSE(Failed("批量执行：3_1 "));
    EXPECT_FALSE(Failed("批量执行：3_3 "));
}

// A report kept without some of its sections is no success: the job names
// them and the process ends with a status of its own, apart from refused
// jobs; the file is still kept.
TEST_F(BatchRunnerTest, AReportWithoutSomeSectionsEndsWithItsOwnStatus) {
    service.setFault("/es/RMSClusterFactory.ashx", ServiceFault::HttpStatus(500));
    const auto code =
        RunBatch(ReportXml("gaps.doc", "2", "2", "储能") + ReportXml("gaps.mht", "1", "2", "储能"));
    ASSERT_TRUE(code.has_value());
    EXPECT_EQ(*code, BatchReportIncompleteStatus);
    EXPECT_TRUE(FileExists(out + "gaps.doc"));
    EXPECT_TRUE(FileExists(out + "gaps.mht"));
    for (const char* job : {"批量执行：2_1 报告不完整，有", "批量执行：2_2 报告不完整，有"})
        EXPECT_TRUE(Failed(job)) << job;
    const std::vector<std::string> lines = trace.Texts(StatusKind::Failure);
    const auto told = std::find_if(lines.begin(), lines.end(), [](const std::string& line) {
        return line.find("批量执行：2_1 报告不完整") != std::string::npos;
    });
    ASSERT_NE(told, lines.end());
    // The Word job names its sections without data, and the charts that
    // could not be drawn for want of them, by code.
    EXPECT_NE(told->find("个部分未取得数据"), std::string::npos) << *told;
    EXPECT_NE(told->find("：k"), std::string::npos) << *told;
    EXPECT_FALSE(Failed("批量执行：2_1 失败"));
    EXPECT_FALSE(Failed("批量执行：2_2 失败"));
}

// A service that dies, hangs or refuses every data request once a job's
// sections begin: the job keeps its report without what it could not get,
// says so on standard error, and the run ends with status 2. A dead or hung
// service is given up for the rest of the job, which says why; a dead one is
// told as soon as it refuses a connection, before the minute that gives it up.
struct ServiceDownCase {
    const char* name;
    // Once the service answered a few section requests (not term look-ups):
    // the job has some data to keep.
    std::function<void(TestService&)> fail;
    bool givenUp;
    bool refusesConnections;
};

const ServiceDownCase ServiceDownCases[] = {
    {"killed", [](TestService& service) { service.stop(); }, true, true},
    {"frozen", [](TestService& service) { service.freeze(true); }, true, false},
    {"refusing",
     [](TestService& service) {
         service.setFault("/es/DataFactory.ashx", ServiceFault::HttpStatus(503));
     },
     false, false},
};

class BatchServiceDownTest : public BatchRunnerTest,
                             public ::testing::WithParamInterface<ServiceDownCase> {};

TEST_P(BatchServiceDownTest, TheJobKeepsWhatItHasAndTheStatusSaysSo) {
    const ServiceDownCase& c = GetParam();
    const std::string host = service.hostAndPort();
    // A live service never looks dead on a loaded machine before it fails.
    const test::ScopedHungServiceBound bound(test::ScopedHungServiceBound::From::Hang);
    // A refusal is told at once only when it comes before a minute of
    // silence: at the bound's pace a minute is 60 ms, which answers of a live
    // service on a loaded machine can take before the kill, and a light
    // request refused first would then give the service up with no refusal
    // told. A minute of three real seconds outlasts any such stall.
    const test::ScopedClockScale pace(c.refusesConnections ? 20 : 1000);
    // Shared with the handler: a late request of the ended run may still come
    // in after this test's body has returned.
    const auto sectionsAsked = std::make_shared<std::atomic<int>>(0);
    service.handle("/es/DataFactory.ashx", [sectionsAsked](const ServiceRequest& request) {
        if (request.field("type") != "3")
            ++*sectionsAsked;
        return standin::ClassicSearchReply(request);
    });
    bool failed = false;
    ::testing::internal::CaptureStderr();
    const auto code = RunBatch(ReportXml("down.doc", "2", "2", "储能"), [&] {
        // A hung service costs each request its deadline, in real time.
        RequestDeadline = 1500;
        // Requests are tried again, as by default: a dead service costs each
        // one its pauses on the clock, so the job waits on it for its minute
        // however quickly the machine refuses a connection. With one try
        // each, the refusals could end before a minute of waiting.
        MaxErrCount = 10;
        if (!failed && *sectionsAsked >= 3) {
            failed = true;
            c.fail(service);
            if (c.givenUp)
                bound.ServiceHung();
        }
    });
    const std::string said = Utf8Decode(::testing::internal::GetCapturedStderr());
    service.freeze(false);
    ASSERT_TRUE(code.has_value()) << said;
    ASSERT_TRUE(failed) << said;
    EXPECT_EQ(*code, BatchReportIncompleteStatus) << said;
    EXPECT_TRUE(FileExists(out + "down.doc"));
    // The document itself says where it lacks data, never "空" for it.
    EXPECT_NE(Pos(NoDataWordContent, Utf8Decode(ReadFileBytes(out + "down.doc").value_or(""))), 0u);
    const size_t gapLine = said.find("! 批量执行：1_1 报告不完整，有");
    ASSERT_NE(gapLine, std::string::npos) << said;
    // The gap line names each missing code once, also one whose section and
    // chart both failed.
    const std::string gaps = said.substr(gapLine, said.find('\n', gapLine) - gapLine);
    const std::string colon = "：";
    std::vector<std::string> codes =
        Split(gaps.substr(gaps.find(colon, gaps.find("不完整")) + colon.size()), "，");
    std::sort(codes.begin(), codes.end());
    EXPECT_EQ(std::adjacent_find(codes.begin(), codes.end()), codes.end()) << gaps;
    const bool givenUp = said.find("秒没有应答") != std::string::npos;
    EXPECT_EQ(givenUp, c.givenUp) << said;
    if (c.givenUp) {
        EXPECT_NE(said.find("! 无法连接服务器 127.0.0.1:"), std::string::npos) << said;
    }
    if (c.refusesConnections) {
        // The first refusal is told as it comes, as a line of its own and no
        // failure, before the retries' minute gives the service up.
        const size_t atOnce = said.find("\n无法连接服务器 " + host + "（");
        ASSERT_NE(atOnce, std::string::npos) << said;
        const size_t lineEnd = said.find('\n', atOnce + 1);
        EXPECT_TRUE(said.substr(atOnce + 1, lineEnd - atOnce - 1).ends_with("，正在重试")) << said;
        EXPECT_LT(atOnce, said.find("秒没有应答")) << said;
    }
}

INSTANTIATE_TEST_SUITE_P(Faults, BatchServiceDownTest, ::testing::ValuesIn(ServiceDownCases),
                         test::CaseName());

// Every answer of the service 20-40 s late: the job takes its time and loses
// nothing, and whoever started the batch reads once on standard error, as a
// line of its own and not a failure, why it waits.
TEST_F(BatchRunnerTest, ASlowServiceIsToldOnStandardErrorOnce) {
    service.slow(20000, 40000);
    ::testing::internal::CaptureStderr();
    const auto code = RunBatch(ReportXml("slow.doc", "2", "2", "储能"));
    const std::string said = Utf8Decode(::testing::internal::GetCapturedStderr());
    service.slow(0, 0);
    ASSERT_TRUE(code.has_value()) << said;
    EXPECT_EQ(*code, 0) << said;
    EXPECT_TRUE(FileExists(out + "slow.doc"));
    const std::string notice =
        "服务器响应缓慢（127.0.0.1:" + IntToStr(service.port()) + "），请耐心等待...";
    const size_t told = said.find(notice);
    ASSERT_NE(told, std::string::npos) << said;
    EXPECT_TRUE(told == 0 || said[told - 1] == '\n') << said;
    EXPECT_EQ(said.find(notice, told + 1), std::string::npos) << said;
    EXPECT_EQ(said.find("没有应答"), std::string::npos) << said;
}

// A job whose every section the service refuses got no data at all: no
// report is written, its line says that nothing could be had and why, and
// the run ends with the status of a report the service left incomplete.
TEST_F(BatchRunnerTest, AJobThatGetsNoDataWritesNoReportAndSaysSo) {
    for (const char* path : {"/es/DataFactory.ashx", "/es/RMSClusterFactory.ashx"})
        service.setFault(path, ServiceFault::HttpStatus(503));
    ::testing::internal::CaptureStderr();
    const auto code = RunBatch(ReportXml("nothing.doc", "2", "2", "储能") +
                               ReportXml("nothing.mht", "1", "2", "储能"));
    const std::string said = Utf8Decode(::testing::internal::GetCapturedStderr());
    ASSERT_TRUE(code.has_value()) << said;
    EXPECT_EQ(*code, BatchReportIncompleteStatus) << said;
    for (const char* name : {"nothing.doc", "nothing.mht"})
        EXPECT_FALSE(FileExists(out + name)) << name;
    for (const char* job : {"! 批量执行：2_1 报告未生成：未能取得任何数据（",
                            "! 批量执行：2_2 报告未生成：未能取得任何数据（"})
        EXPECT_NE(said.find(job), std::string::npos) << job << "\n" << said;
    EXPECT_EQ(said.find(" 失败"), std::string::npos) << said;
}

// The make handler refuses a topic of control characters with a passing note
// nobody sees in batch mode: the job says why.
TEST_F(BatchRunnerTest, AJobTheMakeHandlerRefusesSaysWhy) {
    const auto code = RunBatch(ReportXml("tabs.doc", "2", "2", "储能\t\t电池"));
    ASSERT_TRUE(code.has_value());
    EXPECT_EQ(*code, BatchJobFailedStatus);
    EXPECT_TRUE(Failed("批量执行：1_1 失败：报告未能开始：连续空格数量不能大于1个！"));
    EXPECT_FALSE(FileExists(out + "tabs.doc"));
}

TEST_F(BatchRunnerTest, AJobOverItsTimeIsStoppedAndTheNextOneRuns) {
    WriteSystemIni("[Batch]\r\nJobTimeLimit=1\r\n");
    const std::string data = "/es/DataFactory.ashx";
    bool held = false;
    const auto code = RunBatch(
        ReportXml("slow.doc", "2", "2", "储能") + ReportXml("quick.doc", "2", "2", "光伏"), [&] {
            if (!held && Traced("批量执行：2_1")) {
                service.setFault(data, ServiceFault::Delay(20000));
                held = true;
            }
            if (held && Traced("批量执行：2_2"))
                service.clearFault(data);
        });
    ASSERT_TRUE(code.has_value());
    EXPECT_EQ(*code, 1);
    EXPECT_TRUE(Failed("超时"));
    EXPECT_FALSE(FileExists(out + "slow.doc"));
    EXPECT_TRUE(Traced("批量执行：2_2"));
}

// A report page that makes no load progress fails its job at the page's
// bound, long before the job's limit, and the next job runs: a script that
// never ends, and one that only opens dialogs, which the program answers
// (answering them is no progress of the page).
struct StuckPageCase {
    const char* name;
    const char* script;
};

const StuckPageCase StuckPageCases[] = {
    {"ScriptNeverEnds", "for(;;){}"},
    {"OnlyAlerts", "for(;;){alert('again');}"},
    {"OnlyDialogsOfEachKind", "for(;;){alert('a');confirm('c');prompt('p');}"},
};

class BatchStuckPageTest : public BatchRunnerTest,
                           public ::testing::WithParamInterface<StuckPageCase> {};

TEST_P(BatchStuckPageTest, FailsItsJobAtThePageBoundAndTheNextJobRuns) {
    // Ten real seconds without progress, against the job's five real minutes.
    constexpr int64_t BoundMs = 10 * 1000;
    PageStallLimitMs = BoundMs * ClockSpeed;
    standin::ServeScriptedAnswers(service, GetParam().script);
    const auto began = std::chrono::steady_clock::now();
    const auto code = RunBatch(ReportXml("stuck.mht", "1", "2", "储能") +
                               ReportXml("next.doc", "2", "2", "储能"));
    const auto took = std::chrono::steady_clock::now() - began;
    ASSERT_TRUE(code.has_value());
    EXPECT_EQ(*code, 1);
    EXPECT_TRUE(Failed(std::string("批量执行：2_1 失败：") + PageStallReason));
    EXPECT_FALSE(Failed("超时"));
    EXPECT_FALSE(Failed("未能显示"));
    EXPECT_FALSE(FileExists(out + "stuck.mht"));
    EXPECT_TRUE(FileExists(out + "next.doc"));
    EXPECT_LT(took, std::chrono::seconds(JobLimitSeconds / 2));
}

INSTANTIATE_TEST_SUITE_P(Pages, BatchStuckPageTest, ::testing::ValuesIn(StuckPageCases),
                         test::CaseName());

// Every wait of a job after its report is written ends within the page
// bound with a line that names it, and the next job runs: here the page's
// load, replaced by another each time the runner asks for it (a load
// replaced ends with no signal at all).
TEST_F(BatchRunnerTest, AReportPageLoadReplacedThreeTimesFailsItsJobAtThePageBound) {
    // Twenty real seconds without progress, against the job's five real
    // minutes: each load of the runner's must get under way within the bound
    // to be replaced, and on a loaded machine a load can stand still for ten.
    constexpr int64_t BoundMs = 20 * 1000;
    PageStallLimitMs = BoundMs * ClockSpeed;
    const std::string other = dir.path() + "other.htm";
    ASSERT_TRUE(WriteFileBytes(other, "<html><body>other</body></html>"));
    // Each load the runner asks for is replaced by another page as soon as
    // it is under way.
    std::vector<QString> replaced;
    const auto began = std::chrono::steady_clock::now();
    const auto code = RunBatch(
        ReportXml("replaced.mht", "1", "2", "储能") + ReportXml("next.doc", "2", "2", "储能"), [&] {
            WebBrowser* browser = form_ ? form_->WbMain() : nullptr;
            if (!browser)
                return;
            const QString query = browser->url().query();
            if (!query.startsWith(QStringLiteral("batchjob=")) ||
                std::find(replaced.begin(), replaced.end(), query) != replaced.end())
                return;
            replaced.push_back(query);
            browser->Navigate(other);
        });
    const auto took = std::chrono::steady_clock::now() - began;
    ASSERT_TRUE(code.has_value());
    EXPECT_EQ(*code, BatchJobFailedStatus);
    EXPECT_EQ(replaced.size(), 3u);
    EXPECT_TRUE(Failed("批量执行：2_1 失败：报告页面未能显示：等待报告页面载入"))
        << Join(trace.Texts(StatusKind::Failure), "\n");
    EXPECT_FALSE(Failed("超时"));
    EXPECT_FALSE(FileExists(out + "replaced.mht"));
    EXPECT_TRUE(FileExists(out + "next.doc"));
    EXPECT_LT(took, std::chrono::seconds(JobLimitSeconds / 2));
}

// The archive's own fetches of the chart pictures, which the chart host holds
// (it answers the browser's): the save leaves them out within its bound,
// says so, and the next job runs.
TEST_F(BatchRunnerTest, AnArchiveWhosePicturesAreHeldIsSavedWithoutThemWithinItsBound) {
    // The bound is the page's too: thirty real seconds, so that a page a
    // loaded machine draws slowly still loads within it.
    constexpr int64_t BoundMs = 30 * 1000;
    PageStallLimitMs = BoundMs * ClockSpeed;
    const auto charts = std::make_shared<std::atomic<int>>(0);
    const auto held = std::make_shared<std::atomic<int>>(0);
    // Only the archive's pictures are held: the Word job after it fetches
    // its own.
    const auto wordJob = std::make_shared<std::atomic<bool>>(false);
    service.handle("/makepng/ChartTelerikXml.aspx", [this, charts, held,
                                                     wordJob](const ServiceRequest& request) {
        ++*charts;
        const std::string picture =
            "/makepng/KorimPng/" + request.field("fvKorimID") + "/" + request.field("fvFileName");
        if (*wordJob) {
            service.serveBytes(picture, test::PngPicture(40, 30), "image/png");
            ServiceReply reply;
            reply.body = picture;
            return reply;
        }
        service.handle(picture, [held](const ServiceRequest& asked) {
            ServiceReply reply;
            reply.contentType = "image/png";
            reply.body = test::PngPicture(40, 30);
            // The browser says who it is; the program's own fetch does not,
            // and is answered only after its bound (a third of the save's).
            if (asked.header("User-Agent").find("Mozilla") == std::string::npos) {
                ++*held;
                std::this_thread::sleep_for(std::chrono::milliseconds(BoundMs * 2 / 3));
            }
            return reply;
        });
        ServiceReply reply;
        reply.body = picture;
        return reply;
    });
    const auto began = std::chrono::steady_clock::now();
    const auto code =
        RunBatch(ReportXml("held.mht", "1", "2", "储能") + ReportXml("next.doc", "2", "2", "储能"),
                 [&] { *wordJob = *wordJob || Traced("批量执行：2_2"); });
    const auto took = std::chrono::steady_clock::now() - began;
    ASSERT_TRUE(code.has_value());
    ASSERT_GT(charts->load(), 0);
    EXPECT_GT(held->load(), 0);
    EXPECT_EQ(*code, BatchReportIncompleteStatus) << Join(trace.Texts(StatusKind::Failure), "\n");
    EXPECT_TRUE(Failed("批量执行：2_1 报告不完整，有"));
    EXPECT_TRUE(Failed("个在限定时间内未能取得")) << Join(trace.Texts(StatusKind::Failure), "\n");
    EXPECT_FALSE(Failed("批量执行：2_1 失败"));
    EXPECT_NE(Pos("储能", MhtPageText(out + "held.mht")), 0u);
    EXPECT_TRUE(FileExists(out + "next.doc"));
    EXPECT_LT(took, std::chrono::seconds(JobLimitSeconds / 2));
}

// The host of the report's pictures holds every request for them unanswered,
// the browser's and the save's alike: the page, read whole, is stopped at its
// bound and kept, and the archive is saved without the pictures, counted as
// out of time. The held page does not fail the job as a script that never
// ends, nor as a page whose loads were stopped.
TEST_F(BatchRunnerTest, AnArchiveWhosePicturesTheirHostHoldsIsSavedWithoutThem) {
    constexpr int64_t BoundMs = 30 * 1000;
    PageStallLimitMs = BoundMs * ClockSpeed;
    test::HeldRequests held;
    // Let go before the stand-in stops, however the case ends.
    struct ReleaseAtEnd {
        test::HeldRequests& requests;
        ~ReleaseAtEnd() { requests.Release(); }
    } releaseAtEnd{held};
    service.handle("/makepng/ChartTelerikXml.aspx", [this, &held](const ServiceRequest& request) {
        const std::string picture =
            "/makepng/KorimPng/" + request.field("fvKorimID") + "/" + request.field("fvFileName");
        service.handle(picture, [&held](const ServiceRequest&) {
            held.Hold();
            ServiceReply reply;
            reply.contentType = "image/png";
            reply.body = test::PngPicture(40, 30);
            return reply;
        });
        ServiceReply reply;
        reply.body = picture;
        return reply;
    });
    const auto code = RunBatch(ReportXml("held.mht", "1", "2", "储能"));
    held.Release();
    ASSERT_TRUE(code.has_value());
    EXPECT_GT(held.Held(), 0);
    EXPECT_EQ(*code, BatchReportIncompleteStatus) << Join(trace.Texts(StatusKind::Failure), "\n");
    EXPECT_TRUE(Failed("批量执行：1_1 报告不完整，有"));
    EXPECT_TRUE(Failed("个在限定时间内未能取得")) << Join(trace.Texts(StatusKind::Failure), "\n");
    EXPECT_FALSE(Failed("批量执行：1_1 失败"));
    EXPECT_FALSE(Failed(PageStallReason));
    EXPECT_NE(Pos("储能", MhtPageText(out + "held.mht")), 0u);
}

// Report content that moves the page elsewhere at once (a script to a remote
// address; a script and a meta refresh to local files): the move is refused
// and told in one line, nothing is fetched from there, and the job saves its
// report page as usual.
struct LeavingContentCase {
    const char* name;
    std::string (*item)(const std::string& remote);
    const char* away; // the address the line names: "" for the remote one
};

const LeavingContentCase LeavingContentCases[] = {
    {"ScriptToHttp",
     [](const std::string& remote) {
         return "<li><script>location.href='" + remote + "'</script></li>";
     },
     ""},
    {"ScriptAndMetaRefreshToFiles",
     [](const std::string&) -> std::string {
         return "<li><script>location.replace('file:///etc/passwd')</script>"
                "<meta http-equiv=\"refresh\" content=\"0;url=file:///etc/os-release\"></li>";
     },
     "file:///etc/"},
};

class BatchLeavingContentTest : public BatchRunnerTest,
                                public ::testing::WithParamInterface<LeavingContentCase> {};

TEST_P(BatchLeavingContentTest, TheJobSavesItsReportPageAndTellsTheRefusalOnce) {
    const LeavingContentCase& c = GetParam();
    const std::string remote = url("/elsewhere/page.htm");
    service.serveBytes("/elsewhere/page.htm", "<html><body>elsewhere</body></html>", "text/html");
    standin::ServeItemAnswers(service, c.item(remote));
    const auto began = std::chrono::steady_clock::now();
    const auto code = RunBatch(ReportXml("stays.mht", "1", "2", "储能"));
    const auto took = std::chrono::steady_clock::now() - began;
    ASSERT_TRUE(code.has_value());
    EXPECT_EQ(*code, 0) << Join(trace.Texts(StatusKind::Failure), "\n");
    const std::string told =
        std::string("网页内容要求离开报告页面，转到") + (*c.away ? c.away : remote.c_str());
    const std::vector<std::string> lines = trace.Texts(StatusKind::Trace);
    EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                            [](const std::string& line) {
                                return line.find("网页内容要求离开报告页面") != std::string::npos;
                            }),
              1);
    EXPECT_TRUE(Traced(told)) << Join(lines, "\n");
    EXPECT_TRUE(service.requestsTo("/elsewhere/page.htm").empty());
    const std::string shown = MhtPageText(out + "stays.mht");
    EXPECT_NE(Pos("储能", shown), 0u);
    EXPECT_EQ(shown.find("elsewhere"), std::string::npos);
    for (const char* leak : {"root:x:0:", "PRETTY_NAME"})
        EXPECT_EQ(shown.find(leak), std::string::npos) << leak;
    EXPECT_LT(took, std::chrono::seconds(JobLimitSeconds / 2));
}

INSTANTIATE_TEST_SUITE_P(Moves, BatchLeavingContentTest, ::testing::ValuesIn(LeavingContentCases),
                         test::CaseName());

// Faults of the service as an unattended run meets them: each case is one
// job against the stand-in with the fault in place, told by the exit status
// and a line on standard error (the status lines the console shows).
struct BatchFaultCase {
    const char* name;
    const char* format; // of the job file: "1" MHT, "2" Word
    std::function<void(TestService&)> fault;
    int status;
    const char* said; // a line on standard error
    // What the kept report must be, when there is more to say.
    std::function<void(const std::string& report)> check = nullptr;
};
using test::PrintTo;

ServiceReply Status500() {
    ServiceReply failed;
    failed.status = 500;
    return failed;
}

// The thesaurus look-up: "type" and "qstr" alone, to the literal path with
// the double slash.
bool IsTermLookup(const ServiceRequest& r) {
    return r.path.find("//DataFactory") != std::string::npos && r.field("type") == "3" &&
           !r.hasField("dbType");
}

void LookupsAnswer500(TestService& service) {
    service.handle("/es/DataFactory.ashx", [](const ServiceRequest& r) {
        return IsTermLookup(r) ? Status500() : standin::ClassicSearchReply(r);
    });
}

using test::ChartPictures;

// The academicians of the topic (k9.1) come with a name holding "<" and "&"
// and a script, in the Word and in the web form.
void HostileExperts(TestService& service) {
    service.handle("/es/DataFactory.ashx", [](const ServiceRequest& r) {
        if (r.field("dbType") != "12")
            return standin::ClassicSearchReply(r);
        const bool word = standin::IsWordFmtType(r.field("fmtType"));
        ServiceReply reply;
        reply.body = standin::SearchHead("MDS_Experts", 1, 1) +
                     (word ? "<w:p><w:r><w:t>\xE5\xBC\xA0<\xE4\xB8\x89 & Sons</w:t></w:r></w:p>"
                           : "<li>\xE5\xBC\xA0<\xE4\xB8\x89 &amp; Sons</li>") +
                     "<script>alert(1)</script>";
        return reply;
    });
}

// The media's five-year trend: the service finds nothing.
void EmptyMediaTrend(TestService& service) {
    service.handle("/es/RMSClusterFactory.ashx", [](const ServiceRequest& r) {
        if (r.field("rmsName") != "312")
            return standin::SectionClusterReply(r);
        ServiceReply nothing;
        nothing.body = "<RMSCluster><result>0</result><Termset></Termset></RMSCluster>";
        return nothing;
    });
}

void WellFormedWord(const std::string& report) {
    const std::string bytes = ReadFileBytes(report).value_or("");
    EXPECT_EQ(XmlWellFormedError(bytes), "");
    XmlDocument word;
    ASSERT_TRUE(word.LoadXmlUtf8(bytes)) << word.ErrorText();
    EXPECT_NE(word.Node().Text().find("张<三 & Sons"), std::string::npos);
}

const BatchFaultCase BatchFaultCases[] = {
    {"LookupsFailWord", "2", LookupsAnswer500, BatchReportIncompleteStatus,
     "报告不完整，有1个部分未取得数据：术语:储能"},
    {"LookupsFailMht", "1", LookupsAnswer500, BatchReportIncompleteStatus,
     "报告不完整，有1个部分未取得数据：术语:储能"},
    {"ChartPicturesMissingWord", "2", [](TestService& s) { ChartPictures(s, nullptr); },
     BatchReportIncompleteStatus, "幅图表未能生成：k2.1.b"},
    {"ChartPicturesNotPngWord", "2",
     [](TestService& s) { ChartPictures(s, "<html><body>busy</body></html>"); },
     BatchReportIncompleteStatus, "幅图表未能生成：k2.1.b"},
    {"HostileFragmentWord", "2", HostileExperts, 0, "已保存", WellFormedWord},
    {"HostileFragmentMht", "1", HostileExperts, 0, "alert对话框已由程序应答（确定）：1"},
    {"EmptyAnswerWord", "2", EmptyMediaTrend, 0, "已保存"},
};

class BatchFaultTest : public BatchRunnerTest,
                       public ::testing::WithParamInterface<BatchFaultCase> {};

TEST_P(BatchFaultTest, EndsWithTheStatusAndLineOfItsFault) {
    const BatchFaultCase& c = GetParam();
    c.fault(service);
    const std::string name = std::string("job.") + (std::string(c.format) == "1" ? "mht" : "doc");
    const auto code = RunBatch(ReportXml(name, c.format, "2", "储能"));
    ASSERT_TRUE(code.has_value());
    EXPECT_EQ(*code, c.status);
    EXPECT_TRUE(Failed(c.said) || Traced(c.said)) << c.said;
    EXPECT_TRUE(FileExists(out + name));
    if (c.status == 0) {
        EXPECT_FALSE(Failed("报告不完整"));
    }
    if (c.check)
        c.check(out + name);
}

INSTANTIATE_TEST_SUITE_P(Faults, BatchFaultTest, ::testing::ValuesIn(BatchFaultCases),
                         test::CaseName());

// Two sections whose requests are never answered: the wait gives up on them
// and the job keeps its report without them, an MHT archive as much as a
// Word report, naming both; its status says the report is incomplete.
struct GivenUpCase {
    const char* name;
    const char* format;
};

const GivenUpCase GivenUpCases[] = {{"mht", "1"}, {"word", "2"}};

class BatchGivenUpTest : public BatchRunnerTest,
                         public ::testing::WithParamInterface<GivenUpCase> {};

TEST_P(BatchGivenUpTest, TheJobNamesTheSectionsTheWaitGaveUpOn) {
    const std::string format = GetParam().format;
    // The held requests keep a live service busy: it must not look dead.
    const test::ScopedHungServiceBound bound(test::ScopedHungServiceBound::From::Hang);
    test::GiveUpOnLastSectionsAfter(std::chrono::seconds(3));
    const test::ScopedPartsFault fault(service, test::PartsFault::SectionsHang);
    const std::string name = format == "1" ? "hang.mht" : "hang.doc";
    const auto code = RunBatch(ReportXml(name, format, "2", "储能"));
    ASSERT_TRUE(code.has_value());
    EXPECT_EQ(*code, BatchReportIncompleteStatus);
    EXPECT_TRUE(Failed("批量执行：1_1 报告不完整，有2个部分未取得数据：k10.2，k9.1"));
    EXPECT_TRUE(FileExists(out + name));
}

INSTANTIATE_TEST_SUITE_P(Formats, BatchGivenUpTest, ::testing::ValuesIn(GivenUpCases),
                         test::CaseName());

// Every job's name is checked against its folder before the first report
// runs: each bad one is refused with its reason at once, also after a good
// one, and the good jobs still run, into sub-folders their names give.
TEST_F(BatchRunnerTest, BadFileNamesAreRefusedBeforeTheFirstReportRuns) {
    const std::string data = "/es/DataFactory.ashx";
    // What was told and asked as the first job starts, before it can send anything.
    std::mutex lock;
    std::optional<size_t> asked;
    std::vector<std::string> toldBefore;
    const StatusSinkToken firstJobStarts = AddStatusSink([&](const StatusLine& line) {
        const std::lock_guard<std::mutex> guard(lock);
        if (line.kind == StatusKind::Failure && !asked)
            toldBefore.push_back(line.text);
        if (line.kind == StatusKind::Trace && line.text == "批量执行：6_1")
            asked = service.requestsTo(data).size();
    });
    const auto code = RunBatch(
        ReportXml("ok.doc", "2", "2", "储能") + ReportXml(".", "2", "2", "储能") +
        ReportXml("a&#10;b.doc", "2", "2", "储能") +
        ReportXml(std::string(300, 'n') + ".mht", "1", "2", "储能") +
        ReportXml("sub\\ok.doc", "2", "2", "储能") + ReportXml("a&#x85;b.doc", "2", "2", "储能"));
    ASSERT_TRUE(code.has_value());
    EXPECT_EQ(*code, BatchJobFailedStatus);
    EXPECT_EQ(asked, std::optional<size_t>(0)) << "no report ran before the names were checked";
    const std::vector<std::string> refusals = {
        "批量执行：6_2 失败：报告文件名不合法（须为保存目录之内的文件）：.",
        "批量执行：6_3 失败：报告文件名含有控制字符：a\\x0Ab.doc",
        "批量执行：6_4 失败：报告文件名过长（304字节，",
        "批量执行：6_6 失败：报告文件名含有控制字符：a\\x85b.doc"};
    for (const std::string& refusal : refusals)
        EXPECT_TRUE(std::any_of(toldBefore.begin(), toldBefore.end(), [&](const std::string& line) {
            return line.rfind(refusal, 0) == 0;
        })) << refusal;
    EXPECT_FALSE(Failed("批量执行：6_1 "));
    EXPECT_FALSE(Failed("批量执行：6_5 "));
    EXPECT_TRUE(FileExists(out + "ok.doc"));
    EXPECT_TRUE(FileExists(out + "sub/ok.doc"));
    // A C1 character is never saved as "?" in its place.
    EXPECT_FALSE(FileExists(out + "a?b.doc"));
    for (const std::string& line : trace.Texts(StatusKind::Failure))
        EXPECT_EQ(line.find_first_of("\r\n"), std::string::npos) << line;
}

// A save folder that is missing, given twice or not there means the program
// folder: the run says so in one line and writes the reports there.
struct SaveFolderCase {
    const char* name;
    std::function<std::string(const std::string& missing)> settings;
    std::string said; // the start of the line
};

const SaveFolderCase SaveFolderCases[] = {
    {"Missing", [](const std::string& missing) { return "<Savepath>" + missing + "</Savepath>"; },
     "保存目录不存在："},
    {"GivenTwice",
     [](const std::string& missing) {
         return "<Savepath>" + missing + "</Savepath><Savepath>" + missing + "</Savepath>";
     },
     "任务文件指定了2个保存目录"},
};

class BatchSaveFolderTest : public BatchRunnerTest,
                            public ::testing::WithParamInterface<SaveFolderCase> {};

TEST_P(BatchSaveFolderTest, TheProgramFolderTakesTheReports) {
    const SaveFolderCase& c = GetParam();
    const std::string missing = dir.path() + "nowhere/";
    const auto code =
        RunBatch(ReportXml("fallback.doc", "2", "2", "储能"), {}, c.settings(missing));
    ASSERT_TRUE(code.has_value());
    EXPECT_EQ(*code, 0);
    const std::vector<std::string> lines = trace.Texts(StatusKind::Trace);
    const auto said = std::find_if(lines.begin(), lines.end(), [&](const std::string& line) {
        return line.rfind("批量执行：" + c.said, 0) == 0;
    });
    ASSERT_NE(said, lines.end());
    EXPECT_NE(said->find("，报告保存到程序目录：" + AppPath.Get()), std::string::npos) << *said;
    EXPECT_TRUE(FileExists(AppPath.Get() + "fallback.doc"));
    EXPECT_FALSE(DirectoryExists(missing));
}

INSTANTIATE_TEST_SUITE_P(Fallback, BatchSaveFolderTest, ::testing::ValuesIn(SaveFolderCases),
                         test::CaseName());

// A job whose folder cannot be written fails on its own with its reason;
// the run goes on with the others.
TEST_F(BatchRunnerTest, AJobWhoseFolderCannotBeWrittenFailsOnItsOwn) {
    ASSERT_TRUE(WriteFileBytes(out + "plain.txt", "x"));
    const auto code = RunBatch(ReportXml("plain.txt/a.doc", "2", "2", "储能") +
                               ReportXml("format3.doc", "3", "2", "储能"));
    ASSERT_TRUE(code.has_value());
    EXPECT_EQ(*code, BatchJobFailedStatus);
    EXPECT_TRUE(Failed("批量执行：2_1 失败：报告文件所在的路径不是文件夹：" + out + "plain.txt/"));
    EXPECT_TRUE(Traced("批量执行：2_2 报告格式3不支持，跳过"));
    EXPECT_TRUE(Traced("结束批量执行"));
    EXPECT_TRUE(service.requestsTo("/es/DataFactory.ashx").empty());
}

// An archive that cannot be written says why on the job's line, in the
// user's words, and the next job still runs.
TEST_F(BatchRunnerTest, AnArchiveThatCannotBeWrittenSaysWhy) {
    // The name is checked before the job runs; a folder of that name comes
    // into its way while the report is made.
    const std::string taken = out + "taken.mht/";
    service.handle("/es/DataFactory.ashx", [taken](const ServiceRequest& request) {
        ForceDirectories(taken);
        return standin::ClassicSearchReply(request);
    });
    const auto code = RunBatch(ReportXml("taken.mht", "1", "2", "储能"));
    ASSERT_TRUE(code.has_value());
    EXPECT_EQ(*code, BatchJobFailedStatus);
    EXPECT_TRUE(Failed("批量执行：1_1 失败：MHT保存失败（无法写入文件）：" + out + "taken.mht"))
        << Join(trace.Texts(StatusKind::Failure), "\n");
}

// A job file that refers to a NUL is no job file: no name is cut short.
TEST_F(BatchRunnerTest, AJobFileWithANulReferenceRunsNothing) {
    const auto code = RunBatch(ReportXml("a&#0;b.doc", "2", "2", "储能"));
    ASSERT_TRUE(code.has_value());
    EXPECT_EQ(*code, BatchJobFailedStatus);
    EXPECT_TRUE(Failed("批量执行：任务文件不是有效的XML（任务文件含有XML不允许的字符引用&#0;）"));
    EXPECT_FALSE(FileExists(out + "a"));
    EXPECT_TRUE(service.requestsTo("/es/DataFactory.ashx").empty());
}

// Answers that name local files (the user's private file, system files, the
// program folder's system.ini) put none of them into the archive or the Word
// document: the archive leaves them out and says so, and its parts name no
// folder of the machine.
TEST_F(BatchRunnerTest, HostileAnswersPutNoLocalFileIntoTheReports) {
    const std::string secret = "the user's private key material";
    const std::string privateFile = ToSystemPath(dir.path()) + "private.png";
    ASSERT_TRUE(WriteFileBytes(dir.path() + "private.png", "\x89PNG\r\n\x1A\n" + secret));
    ASSERT_EQ(::chmod(privateFile.c_str(), 0600), 0);
    WriteSystemIni("[Batch]\r\nJobTimeLimit=" + IntToStr(JobLimitSeconds * ClockSpeed) +
                   "\r\n[Marker]\r\nsecret=ini-secret\r\n");
    standin::ServeHostileAnswers(service, {privateFile});

    const auto code = RunBatch(ReportXml("hostile.mht", "1", "2", "储能") +
                               ReportXml("hostile.doc", "2", "2", "储能"));
    ASSERT_TRUE(code.has_value());
    EXPECT_EQ(*code, BatchReportIncompleteStatus) << "the archive left references out";
    EXPECT_TRUE(Failed("批量执行：2_1 报告不完整，有"));
    EXPECT_TRUE(Failed("个图片或资源未能取得，未存入档案"));
    EXPECT_TRUE(Failed("file:///etc/passwd"));
    EXPECT_FALSE(Failed("批量执行：2_2 报告不完整"));
    const std::string mht = ReadFileBytes(out + "hostile.mht").value_or("");
    const std::string doc = ReadFileBytes(out + "hostile.doc").value_or("");
    ASSERT_FALSE(mht.empty());
    ASSERT_FALSE(doc.empty());
    EXPECT_NE(mht.find("Content-Location: http://localfile.invalid/TempRpt"), std::string::npos);
    for (size_t at = mht.find("Content-Location: "); at != std::string::npos;
         at = mht.find("Content-Location: ", at + 1)) {
        const std::string location = mht.substr(at, mht.find("\r\n", at) - at);
        EXPECT_EQ(location.find(ToSystemPath(dir.path())), std::string::npos) << location;
        EXPECT_EQ(location.find("file:"), std::string::npos) << location;
    }
    // The archive's text parts decoded and its pictures as they are.
    const std::string shown = MhtPageText(out + "hostile.mht");
    std::vector<std::string> leaks{secret, "ini-secret", "root:x:0:", "PRETTY_NAME"};
    if (const auto host = ReadFileBytes("/etc/hostname"); host && Trim(*host).size() >= 6)
        leaks.push_back(Trim(*host));
    for (const std::string& leak : leaks) {
        EXPECT_EQ(mht.find(leak), std::string::npos) << leak;
        EXPECT_EQ(mht.find(Base64Encode(leak).substr(0, 8)), std::string::npos) << leak;
        EXPECT_EQ(doc.find(leak), std::string::npos) << leak;
        EXPECT_EQ(shown.find(leak), std::string::npos) << leak;
    }
    // Names keep their markup as text or as harmless markup, never lost.
    EXPECT_NE(Pos("张", shown), 0u);
}

// Chart pictures are fetched again when the archive is saved: a picture that
// fails or is no picture is counted, and the archive never holds such bytes
// as a picture.
TEST_F(BatchRunnerTest, AnArchiveWithoutItsChartPicturesSaysSoAndHoldsNoFalsePicture) {
    // Shared with the handler, which a late request may reach after the body.
    const auto charts = std::make_shared<std::atomic<int>>(0);
    service.handle("/makepng/ChartTelerikXml.aspx", [this, charts](const ServiceRequest& request) {
        const std::string picture =
            "/makepng/KorimPng/" + request.field("fvKorimID") + "/" + request.field("fvFileName");
        // Each chart a fault of the table in turn: none served (404), an
        // error page, nothing, junk.
        switch ((*charts)++ % 4) {
        case 0:
            break;
        case 1:
            service.serveBytes(picture, "<html><body>Server Error</body></html>", "image/png");
            break;
        case 2:
            service.serveBytes(picture, "", "image/png");
            break;
        default:
            service.serveBytes(picture, std::string(300000, '\x07'), "image/png");
        }
        ServiceReply reply;
        reply.body = picture;
        return reply;
    });
    const auto code = RunBatch(ReportXml("charts.mht", "1", "2", "储能"));
    ASSERT_TRUE(code.has_value());
    ASSERT_GT(charts->load(), 0);
    EXPECT_EQ(*code, BatchReportIncompleteStatus);
    const std::string told = "有" + IntToStr(charts->load()) + "个图片或资源未能取得，未存入档案";
    EXPECT_TRUE(Failed("批量执行：1_1 报告不完整，" + told)) << told;
    const std::string mht = ReadFileBytes(out + "charts.mht").value_or("");
    ASSERT_FALSE(mht.empty());
    EXPECT_EQ(mht.find("Content-Type: image/"), std::string::npos);
}

// A job's section documents go when the job ends; what a run that was killed
// left (its working folder, the report pages of this user) goes at the next
// start; the run's own working folder goes at its end.
TEST_F(BatchRunnerTest, WorkingFilesGoWithTheirJobAndAKilledRunsLeftoversAtTheStart) {
    test::TempDir cache;
    struct ScopedCacheHome {
        explicit ScopedCacheHome(const std::string& folder) {
            if (const char* value = std::getenv("XDG_CACHE_HOME"))
                saved = value;
            ::setenv("XDG_CACHE_HOME", ToSystemPath(folder).c_str(), 1);
        }
        ~ScopedCacheHome() {
            if (saved)
                ::setenv("XDG_CACHE_HOME", saved->c_str(), 1);
            else
                ::unsetenv("XDG_CACHE_HOME");
        }
        std::optional<std::string> saved;
    } cacheHome(cache.path());
    const pid_t killed = ::fork();
    if (killed == 0)
        ::_exit(0);
    ASSERT_GT(killed, 0);
    ASSERT_EQ(::waitpid(killed, nullptr, 0), killed);
    const std::string workRoot = CacheTmpFolder();
    const std::string left = workRoot + std::to_string(killed) + "/";
    ASSERT_TRUE(ForceDirectories(left));
    ASSERT_TRUE(WriteFileBytes(left + "完成主题简介内容下载_1_2.doc", "left behind"));
    const std::string page = dir.path() + "projtemp/TempRpt20240101_1_1.htm";
    ASSERT_TRUE(ForceDirectories(dir.path() + "projtemp/"));
    ASSERT_TRUE(WriteFileBytes(page, "report content left behind"));

    bool leftoversGoneAtStart = false;
    bool sectionsWritten = false;
    const auto code = RunBatch(
        ReportXml("one.doc", "2", "2", "储能") + ReportXml("two.doc", "2", "2", "光伏"), [&] {
            if (Traced("批量执行：2_1"))
                leftoversGoneAtStart |= !DirectoryExists(left) && !FileExists(page);
            for (const auto& entry :
                 std::filesystem::directory_iterator(ToSystemPath(SectionFolder())))
                sectionsWritten |= entry.path().extension() == ".doc";
        });
    ASSERT_TRUE(code.has_value());
    EXPECT_EQ(*code, 0);
    EXPECT_TRUE(leftoversGoneAtStart);
    EXPECT_TRUE(sectionsWritten);
    EXPECT_TRUE(FileExists(out + "one.doc"));
    EXPECT_TRUE(FileExists(out + "two.doc"));
    for (const auto& entry : std::filesystem::directory_iterator(ToSystemPath(SectionFolder())))
        ADD_FAILURE() << "left: " << entry.path();
    EXPECT_FALSE(DirectoryExists(ProcessWorkFolder(workRoot)));
}

} // namespace
} // namespace korim
