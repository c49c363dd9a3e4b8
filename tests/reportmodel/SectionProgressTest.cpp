/*
 * Checks how a report run publishes its parts, moves its progress bar as sections end, and marks
 * grid rows ready. Each test starts a run on the fixture's own main window, so the run's grid and
 * progress pane are that window's. Fake section threads wait on a shared future, then store
 * content or throw. Each thread's end is bound to the run's progress tick, and the test thread
 * pumps the UI loop until the counts settle. The lifetime tests show that a late thread keeps its
 * own run state alive and counts only into that run.
 */
#include "reportmodel/SectionProgress.h"

#include "common/mainwindow/MainWindow.h"
#include "common/settings/Settings.h"
#include "platform/Thread.h"
#include "reportmodel/MyFunRptMain3Common.h"
#include "reportmodel/ReportRun.h"
#include "reportmodel/RptAnalyseGVar.h"
#include "tests/support/PlatformOverrides.h"
#include "tests/support/ReportRunSetup.h"
#include "tests/support/UiLoop.h"

#include <gtest/gtest.h>

#include <future>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace korim {
namespace {

// A window of the test's own, made current, and the test thread as UI thread.
class SectionProgressTest : public ::testing::Test {
protected:
    void SetUp() override {
        previousWindow_ = CurrentMainWindow();
        SetCurrentMainWindow(window_);
    }
    void TearDown() override {
        // Clearing the current run first drops the global hold on this test's last run before the
        // earlier window is made current again.
        SetCurrentReportRun(nullptr);
        SetCurrentMainWindow(previousWindow_);
    }

    std::shared_ptr<ReportRun> Start(ReportKind kind, const std::string& format) {
        return test::StartReportRun(window_, {"甲大学", "张(三)", "石墨烯", "", ""}, kind, format);
    }
    TProcessGrid& Grid() { return window_->AdvStringGrid1; }
    TProgressPane& Progress() { return window_->RzProgressStatus; }

    // The test thread runs this loop; PumpUntil's result is asserted, so a condition that never
    // comes true fails the test.
    test::TestUiLoop loop_;
    std::shared_ptr<MainWindow> window_ = std::make_shared<MainWindow>();

private:
    std::shared_ptr<MainWindow> previousWindow_;
};

TEST_F(SectionProgressTest, RunSetupPublishesAFreshRunAndFillsTheGrid) {
    const auto run = Start(ReportKind::Topic, "5");
    EXPECT_EQ(RptAnalyseGVar().get(), &run->State());
    EXPECT_EQ(MyFunRptMain3Common().get(), &run->Common());
    EXPECT_EQ(MyFunFlash().get(), &run->Flash());
    EXPECT_EQ(RptFunction().get(), &run->Function());
    EXPECT_EQ(run->Common().Run(), run.get());
    EXPECT_EQ(run->State().Elements().PersonText, "张三");
    EXPECT_EQ(run->RptProgressBase, 0);
    // There is one row above the 52 section rows; section row r keeps its file at preview index
    // r-1, as the marking tests read back (row 9 ↔ 8, row 44 ↔ 43).
    EXPECT_EQ(Grid().RowCount(), 53);
    EXPECT_EQ(Grid().Cell(0, 1), "1 主题简介");
    EXPECT_EQ(run->PreviewFileList.Count(), 52);
}

TEST_F(SectionProgressTest, ProgressStepsFollowTheFinishedCount) {
    struct Case {
        int base;     // run->RptProgressBase before the call (0: not taken yet)
        int percent;  // progress before the call
        int finished; // FinishedCount before the call
        int expectBase;
        int expectPercent;
        bool ended = false; // the builder ended the section progress first
    };
    // A zero base is first replaced by the bar's current percent. The target is then base +
    // Ceil((86 - base) * finished / 49), using the count before this tick, and it is set only when
    // it is above the bar. For example, base 1 and finished 1 give 1 + Ceil(85 / 49) = 1 + 2 = 3.
    const std::vector<Case> cases = {
        {0, 8, 0, 8, 8},    // the first end takes the base and does not move the bar
        {8, 8, 10, 8, 24},  // 8 + Ceil(78 * 10 / 49)
        {8, 30, 10, 8, 30}, // never backwards
        {8, 8, 49, 8, 86},  // all 49 sections: the limit
        {8, 86, 20, 8, 86}, // at the limit it only counts
        {8, 90, 60, 8, 90},     {0, 1, 1, 1, 3}, // 1 + Ceil(85 / 49)
        {5, 10, 1, 5, 10},                       // 5 + Ceil(81 / 49) = 7 is below the bar
        {8, 8, 10, 8, 8, true},                  // a late end only counts
    };
    for (const Case& c : cases) {
        const auto run = Start(ReportKind::Organisation, "3");
        run->RptProgressBase = c.base;
        Progress().SetPercent(c.percent);
        run->State().FinishedCount = c.finished;
        // With three sections running, the expected 2 shows exactly one decrement per tick.
        run->State().RunningCount = 3;
        // After EndSectionProgress the formula would still give 24 for this case, yet the case
        // expects the bar to stay at 8.
        if (c.ended)
            run->EndSectionProgress();

        run->Common().ReportProgressTick();

        SCOPED_TRACE(std::to_string(c.base) + "/" + std::to_string(c.percent) + "/" +
                     std::to_string(c.finished) + (c.ended ? "/ended" : ""));
        EXPECT_EQ(run->RptProgressBase, c.expectBase);
        EXPECT_EQ(Progress().Percent(), c.expectPercent);
        EXPECT_EQ(run->State().FinishedCount, c.finished + 1);
        EXPECT_EQ(run->State().RunningCount, 2);
    }
}

TEST_F(SectionProgressTest, RunningCountStaysAtZeroWhenMoreEndThanStarted) {
    // Two ticks with no section counted: FinishedCount still rises to 2 while RunningCount stops
    // at 0.
    const auto run = Start(ReportKind::Topic, "3");
    run->Common().ReportProgressTick();
    run->Common().ReportProgressTick();
    EXPECT_EQ(run->State().RunningCount, 0);
    EXPECT_EQ(run->State().FinishedCount, 2);
}

// A section thread of a test: waits until released, then stores its result or
// throws.
class FakeSectionThread : public TThread {
public:
    FakeSectionThread(std::shared_ptr<TRptAnalyseGVar> run, std::string code,
                      std::shared_future<void> release, bool fail)
        : run_(std::move(run)), code_(std::move(code)), release_(std::move(release)), fail_(fail) {}

protected:
    // The throw leaves nothing stored for the code, but AFailedSectionIsCountedToo expects the end
    // tick to come all the same.
    void Execute() override {
        release_.wait();
        if (fail_)
            throw std::runtime_error("service failed");
        run_->AppendContent(code_, "content of " + code_);
    }

private:
    // The run state is held by shared_ptr, so it outlives every test reference while the thread
    // waits.
    std::shared_ptr<TRptAnalyseGVar> run_;
    std::string code_;
    std::shared_future<void> release_;
    bool fail_;
};

// Starts a section of a run as the builders do: count, start, list.
std::shared_ptr<TThread> StartSection(ReportRun& run, const std::string& code,
                                      std::shared_future<void> release, bool fail = false) {
    // The section is counted before the thread starts, so even a thread that ends at once finds
    // its count taken.
    run.State().IncSearchThreads();
    auto thread =
        TThread::CreateSuspended<FakeSectionThread>(run.StatePtr(), code, std::move(release), fail);
    // The thread frees itself, and its end calls the tick of this run's own Common. This is how a
    // late thread reaches the run it was started for.
    thread->SetFreeOnTerminate(true);
    thread->OnTerminate = BindReportProgressTick(run.CommonPtr());
    thread->Start();
    // The thread is listed after Start, so it may already be running or done when it is added.
    run.State().AddThread(code, thread);
    return thread;
}

// The future is already satisfied, so a thread given it goes on at once.
std::shared_future<void> Released() {
    std::promise<void> p;
    p.set_value();
    return p.get_future().share();
}

TEST_F(SectionProgressTest, AFailedSectionIsCountedToo) {
    test::ScopedClockScale fast(1000);
    const auto run = Start(ReportKind::Topic, "3");
    // This section throws; the wait below still expects both ends to be counted.
    StartSection(*run, "k1.1", Released(), true);
    StartSection(*run, "k2.2", Released());
    ASSERT_TRUE(loop_.PumpUntil([&] { return run->State().FinishedCount == 2; }));
    EXPECT_EQ(run->State().RunningCount, 0);
    EXPECT_EQ(run->State().Content("k1.1"), "");
    EXPECT_EQ(run->State().Content("k2.2"), "content of k2.2");
}

TEST_F(SectionProgressTest, ALateSectionOfAnEarlierRunCountsIntoItsOwnRun) {
    test::ScopedClockScale fast(1000);
    std::promise<void> releaseLate;
    std::weak_ptr<ReportRun> firstRun;
    {
        const auto first = Start(ReportKind::Topic, "3");
        firstRun = first;
        StartSection(*first, "k1.1", Released());
        StartSection(*first, "k3.1.1", releaseLate.get_future().share());
        ASSERT_TRUE(loop_.PumpUntil([&] { return first->State().FinishedCount == 1; }));
    } // the first run's builder gave up on its late section

    const auto second = Start(ReportKind::Topic, "3");
    // The second run takes its base from this percent at its first end; percentBefore then fixes
    // the bar before the late section of the first run ends.
    Progress().SetPercent(5);
    std::promise<void> releaseSecond;
    StartSection(*second, "k1.1", Released());
    StartSection(*second, "k2.2", releaseSecond.get_future().share());
    ASSERT_TRUE(loop_.PumpUntil([&] { return second->State().FinishedCount == 1; }));
    const int percentBefore = Progress().Percent();

    std::shared_ptr<TRptAnalyseGVar> first = firstRun.lock()->StatePtr();
    ASSERT_TRUE(first) << "a section thread keeps its run alive";
    releaseLate.set_value();
    ASSERT_TRUE(loop_.PumpUntil([&] { return first->FinishedCount == 2; }));

    EXPECT_EQ(first->RunningCount, 0);
    EXPECT_EQ(first->Content("k3.1.1"), "content of k3.1.1");
    EXPECT_EQ(second->State().FinishedCount, 1);
    EXPECT_EQ(second->State().RunningCount, 1) << "the second run still waits for its own section";
    EXPECT_EQ(second->State().Content("k3.1.1"), "");
    EXPECT_EQ(Progress().Percent(), percentBefore)
        << "an old run's end does not move the new run's bar";

    releaseSecond.set_value();
    ASSERT_TRUE(loop_.PumpUntil([&] { return second->State().FinishedCount == 2; }));
    EXPECT_EQ(second->State().RunningCount, 0);
    EXPECT_EQ(first->FinishedCount, 2);

    // After the last test reference goes, the run may only expire once the late thread's hold is
    // gone, hence the pump.
    first.reset();
    ASSERT_TRUE(loop_.PumpUntil([&] { return firstRun.expired(); }))
        << "the run goes once its report and its threads have ended";
}

TEST_F(SectionProgressTest, MarkingPutsThePictureLinkAndFileIntoTheSectionsRow) {
    const auto run = Start(ReportKind::Topic, "5");
    // In a Topic report of format "5", code k3.1.6 is row 9, so its file lands at preview index 8.
    // Neighbouring rows 8 and 10 stay waiting.
    MarkSectionReady(*run, "k3.1.6", ReportKind::Topic, "5", "k316.doc");
    EXPECT_EQ(Grid().Picture(1, 9), GridReadyPicture);
    EXPECT_EQ(Grid().Cell(2, 9), "    <a>【预览】</a>");
    EXPECT_EQ(run->PreviewFileList.Get(8), "k316.doc");
    EXPECT_EQ(Grid().Picture(1, 8), GridWaitingPicture);
    EXPECT_EQ(Grid().Cell(2, 10), "等待...");

    // Codes match without regard to case: "K1.1" marks row 1.
    MarkSectionReady(*run, "K1.1", ReportKind::Topic, "5", "first.doc");
    EXPECT_EQ(Grid().Picture(1, 1), GridReadyPicture);
    EXPECT_EQ(run->PreviewFileList.Get(0), "first.doc");

    // A second mark of the same row replaces the stored file name.
    MarkSectionReady(*run, "k1.1", ReportKind::Topic, "5", "again.doc");
    EXPECT_EQ(run->PreviewFileList.Get(0), "again.doc");
}

TEST_F(SectionProgressTest, MarkingWithoutARowChangesNothing) {
    struct Case {
        const char* code;
        ReportKind kind;
        const char* format;
    };
    const std::vector<Case> cases = {
        {"k3.1.6", ReportKind::Topic, "3"}, // only the Word table has it
        {"K8.1", ReportKind::Topic, "5"},   // stored but in no table
        {"k1.1", ReportKind::Fund, "5"},    {"k1.1", ReportKind::Combined, "5"},
        {"k1.1", ReportKind::Topic, "4"},
    };
    // The run is Topic in format "3", but each case passes its own kind and format. No case may
    // touch a row or the preview list.
    const auto run = Start(ReportKind::Topic, "3");
    const std::vector<std::string> files = run->PreviewFileList.Lines();
    for (const Case& c : cases) {
        MarkSectionReady(*run, c.code, c.kind, c.format, "x.htm");
        for (int row = 1; row < Grid().RowCount(); ++row) {
            EXPECT_EQ(Grid().Picture(1, row), GridWaitingPicture) << c.code << " row " << row;
            EXPECT_EQ(Grid().Cell(2, row), "等待...") << c.code << " row " << row;
        }
    }
    EXPECT_EQ(run->PreviewFileList.Lines(), files);
}

TEST_F(SectionProgressTest, SectionThreadsMarkThroughTheUiThreadWithTheRunsKindAndFormat) {
    const auto run = Start(ReportKind::Organisation, "3");
    std::vector<std::thread> workers;
    const std::vector<std::string> codes = {"o1.1", "o3.1.6", "o11.2", "o3.1.7"};
    std::atomic<int> done{0};
    for (const std::string& code : codes)
        workers.emplace_back([&, code] {
            ShowSectionReady(*run, code, code + ".htm");
            ++done;
        });
    // The marks are handled while the test thread pumps. The workers are joined only after the
    // pump has seen every call return.
    ASSERT_TRUE(loop_.PumpUntil([&] { return done == static_cast<int>(codes.size()); }));
    for (std::thread& w : workers)
        w.join();

    EXPECT_EQ(run->PreviewFileList.Get(0), "o1.1.htm");
    EXPECT_EQ(run->PreviewFileList.Get(8), "o3.1.6.htm");
    EXPECT_EQ(run->PreviewFileList.Get(43), "o11.2.htm");
    EXPECT_EQ(Grid().Cell(2, 44), "    <a>【预览】</a>");
    EXPECT_EQ(Grid().Picture(1, 9), GridReadyPicture);
    // For Organisation in format "3" there are 44 entries. o3.1.7 has no row, so row 10 stays
    // waiting.
    EXPECT_EQ(run->PreviewFileList.Count(), 44) << "o3.1.7 is a Word-only row";
    EXPECT_EQ(Grid().Cell(2, 10), "等待...");
}

} // namespace
} // namespace korim
