/*
 * Drives MainWindow's per-tab run bookkeeping and its report busy state through a fake UI and a
 * test UI loop. SetUp attaches the fake and seeds TabStateList with one name=value line for each
 * of tabs 0, 1 and 2, and TearDown detaches it so the window keeps no pointer to the fake.
 * BeginTabRun registers a run with an optional stop callback and refuses a tab that already runs;
 * EndTabRun releases it, and StopTabRun or StopAllRuns invoke the callbacks. BeginReportBusy and
 * EndReportBusy set and clear one flag per report kind. The tests expect the progress status to
 * stay visible while any report or tab run remains.
 */
#include "common/mainwindow/MainWindow.h"

#include "tests/support/FakeMainWindowUi.h"
#include "tests/support/UiLoop.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

namespace korim {
namespace {

class ReportTabsTest : public ::testing::Test {
protected:
    void SetUp() override {
        window.SetUi(&ui);
        window.TabStateList.Add("0=0");
        window.TabStateList.Add("1=0");
        window.TabStateList.Add("2=2");
    }
    void TearDown() override { window.SetUi(nullptr); }

    test::TestUiLoop loop;
    test::FakeMainWindowUi ui;
    MainWindow window;
};

// RunningReports counts the tabs that hold a run: 2 once tabs 1 and 2 have begun, then 1 after tab
// 1 ends, which also lets tab 1 begin again.
TEST_F(ReportTabsTest, ATabHoldsOneRunAtATime) {
    EXPECT_TRUE(window.BeginTabRun("1", nullptr));
    EXPECT_FALSE(window.BeginTabRun("1", nullptr));
    EXPECT_TRUE(window.BeginTabRun("2", nullptr));
    EXPECT_EQ(window.RunningReports(), 2);
    window.EndTabRun("1");
    EXPECT_EQ(window.RunningReports(), 1);
    EXPECT_TRUE(window.BeginTabRun("1", nullptr));
}

TEST_F(ReportTabsTest, StopReachesTheRunOfTheTabOrEveryRun) {
    std::vector<std::string> stopped;
    window.BeginTabRun("1", [&] { stopped.push_back("1"); });
    window.BeginTabRun("2", [&] { stopped.push_back("2"); });

    // StopTabRun returns true only for a tab that holds a run; tab 3 has none, so its call fires
    // no callback and leaves the list at just "2".
    EXPECT_TRUE(window.StopTabRun("2"));
    EXPECT_FALSE(window.StopTabRun("3"));
    EXPECT_EQ(stopped, (std::vector<std::string>{"2"}));

    stopped.clear();
    // StopAllRuns reaches both remaining runs, and the expected order is 1 then 2.
    window.StopAllRuns();
    EXPECT_EQ(stopped, (std::vector<std::string>{"1", "2"}));
}

TEST_F(ReportTabsTest, EachKindSetsItsOwnBusyFlag) {
    // Indexed by ReportKind code 0 to 5, so code 3 maps to BusyTopic; for each kind, exactly its
    // own flag must be set and every other flag cleared.
    const ReportBusyIndex flagOfKind[] = {BusyComprehensive, BusyOrganisation, BusyPerson,
                                          BusyTopic,         BusyFund,         BusyDiscipline};
    for (int code = 0; code < 6; ++code) {
        const auto kind = static_cast<ReportKind>(code);
        window.BeginReportBusy(kind);
        for (int flag = 0; flag < ReportBusyCount; ++flag)
            EXPECT_EQ(window.ReportBusyFlags[flag].load(), flag == flagOfKind[code])
                << "kind " << code << " flag " << flag;
        window.EndReportBusy(kind);
        EXPECT_FALSE(window.IsReportBusy());
    }
}

TEST_F(ReportTabsTest, BusyEndsOnlyWhenNoReportRunsAnyMore) {
    // Setting 40 before the first begin shows that BeginReportBusy both makes the status visible
    // and resets its percent to 0.
    window.RzProgressStatus.SetPercent(40);
    window.BeginReportBusy(ReportKind::Topic);
    EXPECT_TRUE(window.RzProgressStatus.Visible());
    EXPECT_EQ(window.RzProgressStatus.Percent(), 0);
    window.BeginReportBusy(ReportKind::Organisation);
    window.BeginTabRun("1", nullptr);
    window.BeginTabRun("2", nullptr);

    // The first run ends; the second still runs.
    window.EndTabRun("1");
    // After ending Topic, the Organisation report and tab 2's run are still active, so busy and
    // the visible status must both remain.
    window.EndReportBusy(ReportKind::Topic);
    EXPECT_TRUE(window.IsReportBusy());
    EXPECT_TRUE(window.RzProgressStatus.Visible());

    window.EndTabRun("2");
    window.EndReportBusy(ReportKind::Organisation);
    EXPECT_FALSE(window.IsReportBusy());
    EXPECT_FALSE(window.RzProgressStatus.Visible());
    EXPECT_EQ(window.RzProgressStatus.Percent(), 0);
    // The fake records every launch-button state it was given: false twice, then true once nothing
    // runs.
    EXPECT_EQ(ui.launchButtons, (std::vector<bool>{false, false, true}));
}

TEST_F(ReportTabsTest, TabStatesAreWrittenOnTheUiThread) {
    std::atomic<bool> done{false};
    std::string seen;
    // The worker writes tab states off the UI thread; PumpUntil keeps running the UI loop so the
    // queued writes can be applied, and it returns false if done never turns true.
    std::thread worker([&] {
        window.SetTabState("1", TabStateGenerating);
        seen = window.TabState("1");
        // An empty state never deletes the tab's line.
        window.SetTabState("2", "");
        done = true;
    });
    ASSERT_TRUE(loop.PumpUntil([&] { return done.load(); }));
    worker.join();
    // TabState reads back "1", the value that TabStateGenerating writes for tab 1.
    EXPECT_EQ(seen, "1");
    // The lines keep their order and CRLF endings; tab 2 still reads 2 after the empty write.
    EXPECT_EQ(window.TabStateList.Text(), "0=0\r\n1=1\r\n2=2\r\n");
}

TEST_F(ReportTabsTest, CompletionHintReachesTheDisplay) {
    window.ShowCompletionHint("报告[a.doc]生成完毕!");
    EXPECT_EQ(ui.completionHints, (std::vector<std::string>{"报告[a.doc]生成完毕!"}));
    // offUiThreadCalls counts the fake's calls that arrived from another thread, so 0 means the
    // hint was delivered on the UI thread.
    EXPECT_EQ(ui.offUiThreadCalls, 0);
}

} // namespace
} // namespace korim
