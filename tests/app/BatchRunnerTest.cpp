// Batch mode in the real window against the stand-in: korim started with
// "QR" and a job file runs its jobs from runOnDosTimer, writes the MHT and
// Word reports into the save folder, skips and refuses what it must, goes on
// after a job that failed, and ends with a status that says so.
#include "app/batch/BatchRunner.h"
#include "app/startup/Startup.h"
#include "app/window/MainForm.h"
#include "common/mainwindow/MainWindow.h"
#include "common/settings/Settings.h"
#include "platform/Files.h"
#include "platform/StatusSink.h"
#include "platform/Text.h"
#include "platform/Xml.h"
#include "platform/gui/Browser.h"
#include "platform/gui/QtText.h"
#include "tests/app/AppFixture.h"
#include "tests/support/gui/QtTestSupport.h"
#include "wordreports/WordReportBuilders.h"

#include <QTabWidget>
#include <QWebEnginePage>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

namespace korim {
namespace {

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
        // would be a few real seconds, which a loaded machine overruns. Two
        // real minutes instead.
        WriteSystemIni("[Batch]\r\nJobTimeLimit=" + IntToStr(120 * ClockSpeed) + "\r\n");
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
    std::optional<int> RunBatch(const std::string& jobs, const std::function<void()>& during = {}) {
        const std::string jobFile = dir.path() + "jobs.xml";
        EXPECT_TRUE(WriteFileBytes(jobFile, "<?xml version=\"1.0\" encoding=\"GBK\"?>\r\n<Jobs>"
                                            "<Savepath>" +
                                                out + "</Savepath>" + jobs + "</Jobs>"));
        StartupOptions options;
        options.args = {" qr ", jobFile};
        form_ = StartWindow(options);
        EXPECT_NE(form_, nullptr);
        if (!form_)
            return std::nullopt;
        EXPECT_TRUE(form_->isHidden());
        PumpQtUntil(
            [&] {
                if (during)
                    during();
                return exit_.Code().has_value();
            },
            std::chrono::seconds(240));
        return exit_.Code();
    }

    bool Traced(const std::string& text) const { return trace.Has(StatusKind::Trace, text); }
    bool Failed(const std::string& text) const { return trace.Has(StatusKind::Failure, text); }

    // The page text of an MHT archive as the embedded browser shows it.
    static std::string MhtPageText(const std::string& file) {
        WebBrowser browser;
        bool loaded = false;
        browser.OnNextLoadEnd([&](bool ok) { loaded = ok; });
        browser.Navigate(file);
        if (!PumpQtUntil([&] { return !browser.Loading() && browser.LoadsEnded() > 0; }) || !loaded)
            return {};
        std::optional<QString> text;
        browser.page()->toPlainText([&](const QString& t) { text = t; });
        PumpQtUntil([&] { return text.has_value(); });
        return text ? FromQString(*text) : std::string();
    }

    // The reports' pauses and polls pass this many times faster; the service
    // and the browser keep their own pace.
    static constexpr int ClockSpeed = 1000;
    test::ScopedClockScale clock_{ClockSpeed};
    std::string out;
    StatusCapture trace;
    test::ExitRecorder exit_;
    TMainForm* form_ = nullptr;
};

TEST_F(BatchRunnerTest, JobsRunInTurnSkipAndRefuseAndTheStatusTellsOfTheRefusal) {
    const auto code = RunBatch(
        ReportXml("储能报告.mht", "1", "2", "储能") + ReportXml("person.doc", "2", "1", "储能") +
        ReportXml("储能报告.doc", "", "", "储能") + ReportXml("../escaped.doc", "2", "2", "储能") +
        ReportXml("empty.doc", "2", "2", " ") + ReportXml("format3.doc", "3", "2", "储能"));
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

    // Every job had a tab of its own, after the fixed tab and the first one.
    EXPECT_EQ(form_->PgCtrMain->count(), 2 + 6);
    // The run's report pages are gone with it, as after the window's close.
    for (const auto& entry : std::filesystem::directory_iterator(ToSystemPath(form_->TempPath)))
        EXPECT_NE(entry.path().filename().string().rfind("TempRpt", 0), 0u) << entry.path();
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
    EXPECT_NE(told->find("个部分未取得数据：k"), std::string::npos) << *told;
    EXPECT_FALSE(Failed("批量执行：2_1 失败"));
    EXPECT_FALSE(Failed("批量执行：2_2 失败"));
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

} // namespace
} // namespace korim
