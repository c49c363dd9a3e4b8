// A service that dies while the window makes a Word topic report, met as the
// user meets it: the status bar and its light say so at the first failure to
// reach it, no section is shown as done whose requests failed, and after a
// minute of silence the run gives up the rest and ends with its missing
// sections. The test moves the clock itself, so the bounds hold to the step.
#include "app/reports/ReportLaunch.h"
#include "app/widgets/Artwork.h"
#include "app/widgets/CompletionBar.h"
#include "app/window/MainForm.h"
#include "common/mainwindow/MainWindow.h"
#include "common/service/ServiceWatch.h"
#include "common/settings/Settings.h"
#include "platform/Clock.h"
#include "platform/StatusSink.h"
#include "platform/Text.h"
#include "platform/UserPrompts.h"
#include "platform/gui/QtText.h"
#include "reportengine/run/CreatRpt.h"
#include "reportengine/sections/SectionPlan.h"
#include "reportmodel/ReportRun.h"
#include "tests/app/AppFixture.h"
#include "tests/support/PlatformOverrides.h"
#include "tests/support/gui/QtTestSupport.h"
#include "wordreports/WordReportBuilders.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QToolButton>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace korim {
namespace {

using test::PumpQtUntil;

// The run shows its waiting page this long before its first request.
const uint64_t RunStartWaitMs = MainWindow::RefreshWaitMs(RunStartPercent, FormatWord);
constexpr int64_t StepMs = 250;
// The retries alone took three quarters of an hour per report.
constexpr uint64_t TenMinutesMs = 600000;

class ServiceTroubleTest : public test::ReportWindowFixture {
protected:
    void SetUp() override {
        ReportWindowFixture::SetUp();
        RegisterWordReportBuilders();
        savedWatch_ = AddWatchAfterReport.exchange(false);
        StartOnReportsPage();
        // Each request tries as often as a new installation does.
        MaxErrCount = 10;
    }

    void TearDown() override {
        ServiceProbeRealDeadlineMs = ServiceProbeDeadlineMs;
        manual_.reset();
        ReportWindowFixture::TearDown();
        AddWatchAfterReport = savedWatch_;
    }

    // The Word topic report as the user asks for it: the topic typed, the
    // analysis report chosen, the Word file named in the save dialog.
    std::shared_ptr<TCreatRpt> StartWordReport(const std::string& topic) {
        ReportType = 2;
        return StartReport(prompts, {.input = topic, .file = dir.path() + "topic.doc"});
    }

    // Rows of the process grid shown as done.
    int RowsShownDone() const {
        const TProcessGrid& grid = core->AdvStringGrid1;
        int done = 0;
        for (int row = 1; row < grid.RowCount(); ++row)
            done += grid.Picture(1, row) == GridReadyPicture ? 1 : 0;
        return done;
    }
    int RowsWithoutData() const {
        const TProcessGrid& grid = core->AdvStringGrid1;
        int failed = 0;
        for (int row = 1; row < grid.RowCount(); ++row)
            failed += grid.Cell(2, row) == GridFailedText ? 1 : 0;
        return failed;
    }

    // Lets the window serve the run's threads a moment, then moves the clock
    // on by a step when a thread waits on it.
    void Step() const {
        test::PumpQtFor(stepPause_);
        test::AdvanceWhileWaiting(StepMs);
    }
    // Steps until done() holds or the clock moved limitMs; whether it held.
    // At the limit the clock stands while what its last step brought is
    // told.
    bool StepUntil(const std::function<bool()>& done, uint64_t limitMs) {
        while (!done()) {
            if (manual_->Advanced() >= limitMs)
                return PumpQtUntil(done, std::chrono::seconds(2));
            Step();
        }
        return true;
    }
    // Each step lets the requests waiting on the network look at the clock
    // (they do every 20 real ms), so what they judge is told at its step.
    void LetRequestsSeeEachStep() { stepPause_ = std::chrono::milliseconds(25); }

    std::string StatusPaneText() const {
        return FromQString(test::Control<QLabel>(*form, "RzStatusPane")->text());
    }
    bool TroubleShown() const {
        return form->GlyphPicture() == ServiceTroubleGlyph &&
               StatusPaneText().find("无法连接服务器") != std::string::npos;
    }

    PromptScript prompts;
    StatusCapture status;
    std::optional<test::ScopedManualClock> manual_;

private:
    bool savedWatch_ = false;
    std::chrono::milliseconds stepPause_{2};
};

TEST_F(ServiceTroubleTest, ADeadServiceIsToldAtOnceAndEndsTheRunWithItsGaps) {
    manual_.emplace();
    const int port = service.port();
    const auto thread = StartWordReport("储能");
    ASSERT_NE(thread, nullptr);
    // The run shows its waiting page first; meanwhile the service dies.
    service.stop();
    ASSERT_TRUE(
        StepUntil([&] { return status.Has(StatusKind::Notice, "无法连接服务器"); }, TenMinutesMs));
    EXPECT_GE(manual_->Advanced(), RunStartWaitMs);

    // The first request that fails to connect is told in the status bar, and
    // its light is no longer green, before any retry's pause has passed.
    const uint64_t failedAt = manual_->Advanced();
    ASSERT_TRUE(PumpQtUntil([&] { return TroubleShown(); }, std::chrono::seconds(60)))
        << StatusPaneText();
    EXPECT_EQ(manual_->Advanced(), failedAt);

    // The run goes on until a minute of silence gives the rest up; while it
    // goes on, no section whose requests failed is shown as done. (Its end
    // links the previews of the sections that had nothing to ask.)
    int shownDone = 0;
    uint64_t givenUpAt = 0;
    ASSERT_TRUE(StepUntil(
        [&] {
            if (core->RptFinished.load() == 0)
                shownDone = std::max(shownDone, RowsShownDone());
            if (givenUpAt == 0 && status.Has(StatusKind::Failure, "秒没有应答"))
                givenUpAt = manual_->Advanced();
            return thread->Finished();
        },
        TenMinutesMs))
        << "the run did not end in ten minutes";
    EXPECT_EQ(shownDone, 0);
    // Given up a minute after the service's last byte, which came before
    // the failure.
    EXPECT_GT(givenUpAt, 0u);
    EXPECT_LE(givenUpAt, failedAt + ServiceSilenceLimitMs + StepMs);

    // The service died before any section got data: the run wrote no
    // report and failed, which the hint, the grid and the memo say, with the
    // service's reason.
    EXPECT_EQ(thread->Outcome(), ReportRunOutcome::Failed);
    ASSERT_TRUE(PumpQtUntil(
        [&] { return !test::Control<CompletionBar>(*form, "CompletionHint")->isHidden(); }));
    const std::string hint =
        FromQString(test::Control<QLabel>(*test::Control<CompletionBar>(*form, "CompletionHint"),
                                          "CompletionHintText")
                        ->text());
    EXPECT_EQ(hint.find("报告未生成：未能取得任何数据（无法连接服务器"), 0u) << hint;
    EXPECT_NE(hint.find("秒没有应答"), std::string::npos) << hint;
    EXPECT_FALSE(thread->Run()->MissingCodes.Get().empty());
    // Every section that asked the dead service is without its data (with no
    // report written, no chart of theirs was drawn, nor counted).
    EXPECT_GE(RowsWithoutData(), 38);
    EXPECT_TRUE(status.Has(StatusKind::Failure, "秒没有应答"));
    EXPECT_TRUE(TroubleShown()) << "the reason stays in the status bar: " << StatusPaneText()
                                << ", light " << form->GlyphPicture();

    // While the service stays away the reason stays; once it is back, the
    // status bar says so without another report.
    ASSERT_FALSE(StepUntil([&] { return !TroubleShown(); }, manual_->Advanced() + 60000));
    service.start(port);
    ASSERT_TRUE(StepUntil([&] { return !TroubleShown(); }, manual_->Advanced() + 60000));
    EXPECT_TRUE(status.Has(StatusKind::Info, "服务器 127.0.0.1:" + IntToStr(port) + " 已恢复应答"));
    EXPECT_EQ(form->GlyphPicture(), 0);
}

// A service that hangs (as one stopped with SIGSTOP) while a cluster request
// of the report waits for its answer, whose read time-out is eight minutes:
// the window tells it within a minute of the hang, light and status line as
// for a dead service, and the run ends within two with its gaps in the hint.
TEST_F(ServiceTroubleTest, AHungServiceIsToldWithinAMinuteWhateverIsInFlight) {
    ServiceProbeRealDeadlineMs = 0;
    manual_.emplace();
    LetRequestsSeeEachStep();
    service.setFault("/es/RMSClusterFactory.ashx", ServiceFault::FreezeService());
    const auto thread = StartWordReport("储能");
    ASSERT_NE(thread, nullptr);
    ASSERT_TRUE(StepUntil([&] { return service.frozen(); }, TenMinutesMs));
    // Answers already on their way when it froze still leave; with the clock
    // standing, the hang begins after them.
    test::PumpQtFor(std::chrono::seconds(2));
    const uint64_t frozenAt = manual_->Advanced();
    EXPECT_FALSE(TroubleShown());

    ASSERT_TRUE(StepUntil([&] { return TroubleShown(); }, frozenAt + 60000))
        << "not told within a minute of the hang";
    ASSERT_TRUE(StepUntil([&] { return thread->Finished(); }, frozenAt + 120000))
        << "the run did not end within two minutes of the hang";
    service.freeze(false);
    EXPECT_EQ(thread->Outcome(), ReportRunOutcome::Finished);
    EXPECT_TRUE(status.Has(StatusKind::Failure, "连续60秒没有应答"));
    ASSERT_TRUE(PumpQtUntil(
        [&] { return !test::Control<CompletionBar>(*form, "CompletionHint")->isHidden(); }));
    EXPECT_GT(RowsWithoutData(), 0);
    EXPECT_TRUE(TroubleShown());
}

// Every answer of the service 20-40 s late: the report takes its time, loses
// nothing, and the user is told once that the service is slow.
TEST_F(ServiceTroubleTest, ASlowServiceIsWaitedForAndToldSlowOnce) {
    manual_.emplace();
    service.slow(20000, 40000);
    // Each answer takes half a minute of the clock, so the last sections
    // take more than the program's five minutes: waited for here, the
    // sections all come in.
    LastSectionsWaitMs = 10 * TenMinutesMs;
    const auto thread = StartWordReport("储能");
    ASSERT_NE(thread, nullptr);
    const bool finished = StepUntil([&] { return thread->Finished(); }, 10 * TenMinutesMs);
    service.slow(0, 0);
    ASSERT_TRUE(finished);
    EXPECT_EQ(thread->Outcome(), ReportRunOutcome::Finished);
    EXPECT_FALSE(status.Has(StatusKind::Failure, "没有应答"));
    EXPECT_EQ(RowsWithoutData(), 0);
    const std::vector<std::string> info = status.Texts(StatusKind::Notice);
    EXPECT_EQ(std::count_if(info.begin(), info.end(),
                            [](const std::string& line) {
                                return line.find("服务器响应缓慢") != std::string::npos;
                            }),
              1);
    // It reaches the window's information pane.
    EXPECT_TRUE(PumpQtUntil([&] {
        return test::Control<QPlainTextEdit>(*form, "InfoMemo")
            ->toPlainText()
            .contains(ToQString("服务器响应缓慢"));
    }));
}

// A service that is back within the minute changes nothing: the status bar
// returns to the report's progress, and no section goes without its data.
TEST_F(ServiceTroubleTest, AServiceBackWithinTheMinuteChangesNothing) {
    manual_.emplace();
    const int port = service.port();
    const auto thread = StartWordReport("储能");
    ASSERT_NE(thread, nullptr);
    service.stop();
    ASSERT_TRUE(StepUntil([&] { return TroubleShown(); }, TenMinutesMs));
    const uint64_t failedAt = manual_->Advanced();
    // Half a minute later the service is up again on its address.
    ASSERT_FALSE(StepUntil([] { return false; }, failedAt + 30000));
    service.start(port);

    ASSERT_TRUE(StepUntil([&] { return thread->Finished(); }, TenMinutesMs));
    EXPECT_EQ(thread->Outcome(), ReportRunOutcome::Finished);
    EXPECT_TRUE(PumpQtUntil([&] { return !TroubleShown(); }));
    EXPECT_FALSE(status.Has(StatusKind::Failure, "秒没有应答"));
    EXPECT_EQ(RowsWithoutData(), 0);
}

} // namespace
} // namespace korim
