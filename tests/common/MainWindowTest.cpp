/*
 * Tests for the main window, driven the way a report uses it: the test thread acts as the UI
 * thread and pumps a TimingDispatcher installed in SetUp, while work under test runs on a second
 * thread standing in for a report thread. A FakeMainWindowUi records what reaches the screen, such
 * as page loads, questions about the active tab, progress changes, popups and calls made off the
 * UI thread. A sped-up or scoped clock decides how long the refresh pauses take. The tests cover
 * the HTML the section writers produce, saving and refreshing the page at fixed percents, how a
 * refresh is stopped or given up, the process grid, the progress bar's rules and a few small
 * helpers.
 */
#include "common/mainwindow/MainWindow.h"

#include "common/mainwindow/ReportRunBase.h"
#include "common/settings/Settings.h"
#include "platform/Clock.h"
#include "platform/StatusSink.h"
#include "platform/Text.h"
#include "platform/Thread.h"
#include "tests/support/FakeMainWindowUi.h"
#include "tests/support/PlatformOverrides.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace korim {
namespace {

using namespace std::chrono_literals;

std::vector<std::string> LinesOf(const TStringList& list) {
    return list.Lines();
}

// The test loop's dispatcher, also measuring the clock time of the longest call
// handed to the UI thread: a report thread's pause must not be spent there.
class TimingDispatcher : public PumpedDispatcher {
public:
    // Wraps each posted call so that its duration on the program clock is timed while it runs on
    // the pumping thread. longestCall keeps the largest duration seen.
    bool Post(std::function<void()> call) override {
        return PumpedDispatcher::Post([this, call = std::move(call)] {
            const uint64_t start = GetTickCount();
            call();
            longestCall = std::max(longestCall, GetTickCount() - start);
        });
    }
    // Read and written only inside the wrapped calls, which the pumping test thread runs, so it
    // needs no atomic.
    uint64_t longestCall = 0; // UI thread only
};

// Does nothing when run. It exists only to be passed, created suspended, as the sender argument to
// ClassicWorkerTerminate.
class IdleThread : public TThread {
protected:
    void Execute() override {}
};

class MainWindowTest : public ::testing::Test {
protected:
    // The test dispatcher is installed before the UI is attached, and the previous one is kept for
    // TearDown. A clock scale of 1000 speeds up the refresh pauses, so writing tests that reach a
    // checkpoint finish quickly.
    void SetUp() override {
        previousDispatcher_ = SetUiDispatcher(dispatcher_);
        SetClockScale(1000);
        window.SetUi(&ui);
    }

    // Undoes SetUp in reverse order. It also clears the section-table lookup that ProcessGridTest
    // installs.
    void TearDown() override {
        window.SetUi(nullptr);
        SetSectionTableLookup(nullptr);
        SetClockScale(1);
        SetUiDispatcher(previousDispatcher_);
    }

    // A run of a kind and format code in a window of its own; the operations
    // under test are those of `window`.
    static std::unique_ptr<ReportRunBase> NewRun(ReportKind kind, const std::string& format) {
        // The window is held by shared_ptr inside the run's start data, separate from the
        // fixture's window.
        ReportRunStart start;
        start.Request.Kind = kind;
        start.Request.Format = format;
        start.Window = std::make_shared<MainWindow>();
        return std::make_unique<ReportRunBase>(std::move(start));
    }

    // Runs `work` on a report thread while this thread, the UI thread, pumps.
    void OnReportThread(const std::function<void()>& work) {
        // work, done and the captured references are locals, so the worker is joined before
        // returning. PumpUntil gives up after 20 s, and that fails the test. RunPending then runs
        // anything the worker posted after the last check, so the assertions see it.
        std::atomic<bool> done{false};
        std::thread worker([&] {
            work();
            done = true;
        });
        EXPECT_TRUE(dispatcher_->PumpUntil([&] { return done.load(); }, 20s));
        worker.join();
        dispatcher_->RunPending();
    }

    std::shared_ptr<TimingDispatcher> dispatcher_ = std::make_shared<TimingDispatcher>();
    std::shared_ptr<UiDispatcher> previousDispatcher_;
    test::FakeMainWindowUi ui;
    MainWindow window;
    test::TempDir dir;
    // By default the run is a topic report in the detailed format.
    std::unique_ptr<ReportRunBase> run = NewRun(ReportKind::Topic, FormatDetailed);
};

// --- the classic page growing section by section ---

TEST_F(MainWindowTest, SectionWritersSaveAndShowThePageAtFixedPercents) {
    // The bar starts at 25, so 80 writes step it to 98 in 73 steps. The last seven writes leave it
    // at 98. progressChanges is reset after SetPercent(25), so only the steps are counted.
    const std::string file = dir.path() + "TempRpt20260101.htm";
    ui.activeTab = "7";
    window.RptFormat.Set("2");
    window.RzProgressStatus.SetPercent(25);
    ui.progressChanges = 0;

    struct Step {
        int percentBefore;
        int percentAfter;
        uint64_t clockSpent;
    };
    std::vector<Step> steps;
    TStringList page;
    OnReportThread([&] {
        for (int i = 0; i < 80; ++i) {
            const int before = window.RzProgressStatus.Percent();
            const uint64_t start = GetTickCount();
            window.WriteSection(*run, "2", "title" + IntToStr(i), "content" + IntToStr(i), "h3",
                                &page, file, "7", "(3)");
            steps.push_back({before, window.RzProgressStatus.Percent(), GetTickCount() - start});
        }
    });

    EXPECT_EQ(page.Count(), 80 * 3);
    EXPECT_EQ(page[0], "<h3>title0<span class=\"numberRssMore\">(3)</span></h3>");
    EXPECT_EQ(page[1], "content0");
    EXPECT_EQ(page[2], "<hr>");

    std::vector<int> checkpoints;
    for (const Step& step : steps) {
        // Every write steps the bar by one until it reaches 98.
        EXPECT_EQ(step.percentAfter, std::min(step.percentBefore + 1, 98));
        if (step.percentBefore == 30 || step.percentBefore == 45 || step.percentBefore == 65 ||
            step.percentBefore == 85) {
            checkpoints.push_back(step.percentBefore);
            // The pause was spent on the writing thread, in clock time.
            EXPECT_GE(step.clockSpent, MainWindow::RefreshWaitMs(step.percentBefore, "2"));
        }
    }
    EXPECT_EQ(checkpoints, (std::vector<int>{30, 45, 65, 85}));
    EXPECT_EQ(window.RzProgressStatus.Percent(), 98);

    // Each refresh showed the page as saved just before it: the sections
    // written from 25 % up to the checkpoint, three lines each.
    ASSERT_EQ(ui.loads.size(), 4u);
    for (size_t k = 0; k < ui.loads.size(); ++k) {
        EXPECT_EQ(ui.loads[k].tabTag, "7");
        EXPECT_EQ(ui.loads[k].fileName, file);
        EXPECT_EQ(ui.loads[k].fileLines, 3 * (checkpoints[k] - 25));
    }
    // Each of the four refreshes asks about the active tab twice, once before its pause and once
    // after, which gives 8 questions.
    EXPECT_EQ(ui.tabQuestions, 8);
    EXPECT_EQ(ui.progressChanges, 98 - 25);
    // A page list was passed, so nothing went to the live document.
    EXPECT_TRUE(ui.liveDocument.empty());
    EXPECT_EQ(ui.offUiThreadCalls.load(), 0);
}

// The directory "missing" does not exist, so the save fails. The failure is reported with the
// path, no tab question is asked and nothing is loaded. The bar still steps from 30 to 31 and the
// page list keeps its lines.
TEST_F(MainWindowTest, APageThatCannotBeSavedIsNotShown) {
    ui.activeTab = "7";
    window.RzProgressStatus.SetPercent(30);
    TStringList page;
    StatusCapture capture;
    window.WriteSection(*run, "2", "t", "c", "content", &page, dir.path() + "missing/TempRpt.htm",
                        "7", "");
    EXPECT_EQ(capture.Texts(StatusKind::Failure),
              std::vector<std::string>{"报告页面无法保存：" + dir.path() + "missing/TempRpt.htm"});
    EXPECT_TRUE(ui.loads.empty());
    EXPECT_EQ(ui.tabQuestions, 0);
    EXPECT_EQ(window.RzProgressStatus.Percent(), 31);
    EXPECT_EQ(LinesOf(page), (std::vector<std::string>{"t", "c", "<hr>"}));
}

TEST_F(MainWindowTest, InfoLinesReachTheStatusSink) {
    // Exactly one line reaches the sink, and it is of kind Info.
    StatusCapture capture;
    window.AddInfoLine(window.InfoMemo, "正在进行期刊数据检索...");
    EXPECT_EQ(capture.Texts(StatusKind::Info), std::vector<std::string>{"正在进行期刊数据检索..."});
    EXPECT_EQ(capture.Lines().size(), 1u);
}

// --- the refresh ---

TEST_F(MainWindowTest, RefreshWaitsOnTheCallingThreadAndChecksTheTabAgain) {
    // The clock moves only while some thread pauses, so a pause spent inside
    // a UI call would stand out however loaded the machine is.
    test::ScopedAdvancingClock clock(50);
    // Format "3" at 40 %. The pause each case must last is given in minimumWait.
    const std::string file = dir.path() + "r.htm";
    window.RptFormat.Set("3");
    window.RzProgressStatus.SetPercent(40);

    struct Case {
        const char* name;
        std::string activeAtStart;
        std::string activeAfterFirstQuestion;
        int questions;
        size_t loads;
        uint64_t minimumWait;
    };
    const std::vector<Case> cases = {
        {"tab stays active", "7", "7", 2, 1, 5000},
        {"user switched tabs during the pause", "7", "8", 2, 0, 5000},
        {"tab not active", "8", "8", 1, 0, 0},
    };
    // The first case loads because the tab is active both times. The second asks twice but finds
    // another tab on the second question. The third finds another tab on the first question, so it
    // skips the pause, the second question and the load.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ui.activeTab = c.activeAtStart;
        ui.tabQuestions = 0;
        ui.loads.clear();
        // Each case gets its own done flag and spent value, so the worker of one case cannot end
        // the pumping of the next.
        std::atomic<bool> done{false};
        uint64_t spent = 0;
        std::thread worker([&] {
            const uint64_t start = GetTickCount();
            window.RefreshReportView("7", file);
            spent = GetTickCount() - start;
            done = true;
        });
        // The UI thread answers the first question and is free while the
        // report thread pauses: the user can switch tabs meanwhile.
        EXPECT_TRUE(dispatcher_->PumpUntil([&] { return ui.tabQuestions >= 1; }, 20s));
        // The change falls between the first question and the second. In the third case it sets
        // the same tab again.
        ui.activeTab = c.activeAfterFirstQuestion;
        EXPECT_TRUE(dispatcher_->PumpUntil([&] { return done.load(); }, 20s));
        worker.join();
        EXPECT_EQ(ui.tabQuestions, c.questions);
        EXPECT_EQ(ui.loads.size(), c.loads);
        EXPECT_GE(spent, c.minimumWait);
    }
    // With the clock advancing only during pauses, a 5000 ms pause spent inside a posted UI call
    // would push longestCall past 2500.
    EXPECT_LT(dispatcher_->longestCall, 2500u);
    EXPECT_EQ(ui.offUiThreadCalls.load(), 0);
}

// Passing the run lets the refresh watch for a stop. The stop is requested after the first tab
// question, during the pause. spent must be 0 because the still clock never moved, and the refresh
// ends without a second question or a load.
TEST_F(MainWindowTest, ARunStoppedDuringTheRefreshPauseLoadsNothing) {
    // The clock stands still: the pause cannot pass by itself before the stop
    // comes, and only the stop can end it.
    test::ScopedManualClock still;
    const std::string file = dir.path() + "r.htm";
    ui.activeTab = "7";
    window.RzProgressStatus.SetPercent(40); // a pause of 5000 ms for the detailed format
    std::atomic<bool> done{false};
    uint64_t spent = 0;
    std::thread worker([&] {
        const uint64_t start = GetTickCount();
        window.RefreshReportView("7", file, run.get());
        spent = GetTickCount() - start;
        done = true;
    });
    EXPECT_TRUE(dispatcher_->PumpUntil([&] { return ui.tabQuestions >= 1; }, 20s));
    run->RequestStop();
    const bool ended = dispatcher_->PumpUntil([&] { return done.load(); }, 20s);
    EXPECT_TRUE(ended) << "the stop did not end the pause";
    // Releases a worker stuck in its pause, so that join does not hang the run of the tests.
    if (!ended)
        AdvanceClock(10000); // let the worker go, to end the test
    worker.join();
    EXPECT_EQ(spent, 0u);
    EXPECT_TRUE(ui.loads.empty());
    EXPECT_EQ(ui.tabQuestions, 1);

    // A stopped run's classic workers are still counted but move no bar.
    const auto sender = TThread::CreateSuspended<IdleThread>();
    // Two terminations of a stopped run count 0 then 1, bringing the count to 2, and the bar stays
    // at 40.
    window.ClassicWorkerTerminate(*run, *sender);
    window.ClassicWorkerTerminate(*run, *sender);
    EXPECT_EQ(window.RzProgressStatus.Percent(), 40);
    EXPECT_EQ(run->ClassicFinishedCount.load(), 2);
}

// A window's thread that does not take the load of the page: the report
// thread gives the step up after three minutes, says so, and goes on; the
// load never comes later. A sped-up clock does not shorten the bound.
TEST_F(MainWindowTest, ALoadTheWindowDoesNotTakeIsGivenUpAfterItsBoundAndTold) {
    test::ScopedManualClock still;
    const test::ScopedClockScale fast(1000);
    // 3 minutes in milliseconds, which is 180000.
    constexpr int64_t Bound = 3 * 60 * 1000;
    const std::string file = dir.path() + "r.htm";
    ui.activeTab = "7";
    window.RzProgressStatus.SetPercent(40);
    StatusCapture capture;
    std::atomic<bool> done{false};
    std::thread worker([&] {
        window.RefreshReportView("7", file, run.get());
        done = true;
    });
    // The tab's question is answered; the load after the pause is not.
    EXPECT_TRUE(dispatcher_->PumpUntil([&] { return ui.tabQuestions >= 1; }, 20s));
    // The clock moves once the worker has come to each wait: its pause, then
    // the wait for the window's thread to take the load.
    const auto waitsFor = [](int64_t ms) {
        // Polls for up to 2000 × 10 ms, about 20 s, until the worker's next pending pause ends
        // exactly ms from now.
        for (int turn = 0; turn < 2000 && ClockTimeToNextPauseEnd() != ms; ++turn)
            std::this_thread::sleep_for(10ms);
        return ClockTimeToNextPauseEnd() == ms;
    };
    // The first wait is the refresh pause at 40 % for the run's format. Once it has passed, the
    // wait for the window's load must be pending at Bound × 1000, the bound counted on a clock
    // running 1000 times fast.
    const auto pause = static_cast<int64_t>(MainWindow::RefreshWaitMs(40, run->Request.Format));
    ASSERT_TRUE(waitsFor(pause));
    AdvanceClock(pause);
    ASSERT_TRUE(waitsFor(Bound * 1000));
    // Advances the clock, then gives the worker about 300 ms to finish. It answers true if the
    // worker is still waiting.
    const auto unanswered = [&](int64_t ms) {
        AdvanceClock(ms);
        for (int turn = 0; turn < 30 && !done; ++turn)
            std::this_thread::sleep_for(10ms);
        return !done;
    };
    EXPECT_TRUE(unanswered(Bound - 1)) << "given up before its bound";
    // Together with the previous step this advances 179999 + 179820000 = 179999999, one less than
    // 180000000. The single step after this reaches the bound exactly.
    EXPECT_TRUE(unanswered(Bound * 999)) << "the clock's speed shortened the bound";
    AdvanceClock(1);
    for (int turn = 0; turn < 2000 && !done; ++turn)
        std::this_thread::sleep_for(10ms);
    const bool ended = done;
    // Pumping lets the worker's queued load run so that join can return. The test still fails
    // through ended.
    if (!ended)
        dispatcher_->PumpUntil([&] { return done.load(); }, 20s);
    worker.join();
    EXPECT_TRUE(ended);
    // A load that was posted but given up would run here and show in ui.loads.
    dispatcher_->RunPending();
    EXPECT_TRUE(ui.loads.empty()) << "a load given up came later";
    EXPECT_EQ(capture.Texts(StatusKind::Failure),
              std::vector<std::string>{
                  "报告页面未能显示：等待窗口载入报告页面，窗口3分钟没有应答，已放弃等待"});
}

// Table-driven. The cases pin the edges between lengths, for example 49 against 50 for format "2"
// and 9 against 10 for format "1".
TEST(RefreshWaitMs, DependsOnPercentAndFormat) {
    struct Case {
        int percent;
        const char* format;
        uint64_t ms;
    };
    const Case cases[] = {
        {1, "2", 4000},  {1, "5", 4000},  {99, "2", 5000}, {99, "5", 2000}, {99, "3", 3000},
        {99, "1", 3000}, {49, "2", 3000}, {50, "2", 5000}, {2, "2", 3000},  {9, "1", 2000},
        {10, "1", 5000}, {0, "3", 2000},  {98, "5", 5000},
    };
    for (const Case& c : cases)
        EXPECT_EQ(MainWindow::RefreshWaitMs(c.percent, c.format), c.ms)
            << c.percent << " % format " << c.format;
}

// --- what the writers write ---

struct WriterCase {
    const char* format;
    const char* title;
    const char* content;
    const char* kind;
    bool lastSection;
    // Expected lines when WriteSection is given a page list.
    std::vector<std::string> pageLines; // WriteSection into a page list
    // Expected texts in the live document when WriteSection gets nullptr in place of a page.
    std::vector<std::string> liveTexts; // WriteSection without one
    // Expected lines from WriteSectionToList, which never adds the note span.
    std::vector<std::string> listLines; // WriteSectionToList
};

// An h2 heading carrying the note "N" that every writer call here passes.
const std::string H2Note = "<h2>T<span class=\"numberRssMore\">N</span></h2>";

// Each case runs all three writers, starting from 10 %. Only the WriteSection call with a page
// list and the WriteSectionToList call step the bar, so it reads 11, then 11, then 12. In these
// cases heading kinds are matched without regard to case and written in lower case. "search" drops
// the title. With format "1" the page and live writers keep only the heading. "contentshow" adds
// <hr> to the page only for the last section.
TEST_F(MainWindowTest, WritersByKindAndFormat) {
    const std::vector<WriterCase> cases = {
        {"2",
         "T",
         "C",
         "h2",
         false,
         {H2Note, "C", "<hr>"},
         {H2Note, "C", "<hr>"},
         {"<h2>T</h2>", "C", "<hr>"}},
        {"2",
         "T",
         "C",
         "H4",
         false,
         {"<h4>T<span class=\"numberRssMore\">N</span></h4>", "C", "<hr>"},
         {"<h4>T<span class=\"numberRssMore\">N</span></h4>", "C", "<hr>"},
         {"<h4>T</h4>", "C", "<hr>"}},
        {"1",
         "T",
         "C",
         "h3",
         false,
         {"<h3>T<span class=\"numberRssMore\">N</span></h3>"},
         {"<h3>T<span class=\"numberRssMore\">N</span></h3>"},
         {"<h3>T</h3>", "C", "<hr>"}},
        {"2", "T", "C", "search", false, {"C", "<hr>"}, {"C", "<hr>"}, {"C", "<hr>"}},
        {"2",
         "T",
         "C",
         "content",
         false,
         {"T", "C", "<hr>"},
         {"T", "C", "<hr>"},
         {"T", "C", "<hr>"}},
        {"2", "T", "C", "table", false, {"T", "C", "<hr>"}, {"T", "C", "<hr>"}, {"T", "C", "<hr>"}},
        {"2", "", "", "h2", false, {}, {}, {}},
        {"1", "T", "C", "contentshow", false, {"C"}, {"C", "<hr>"}, {"C", "<hr>"}},
        {"1", "T", "C", "ContentShow", true, {"C", "<hr>"}, {"C", "<hr>"}, {"C", "<hr>"}},
        {"2", "T", "", "contentshow", false, {""}, {"", "<hr>"}, {"", "<hr>"}},
    };
    for (const WriterCase& c : cases) {
        SCOPED_TRACE(std::string(c.format) + "/" + c.title + "/" + c.content + "/" + c.kind);
        // The flag decides whether a "contentshow" section on the page ends with <hr>.
        run->LastSectionFlag = c.lastSection;

        window.RzProgressStatus.SetPercent(10);
        TStringList page;
        window.WriteSection(*run, c.format, c.title, c.content, c.kind, &page, dir.path() + "p.htm",
                            "1", "N");
        EXPECT_EQ(LinesOf(page), c.pageLines);
        EXPECT_EQ(window.RzProgressStatus.Percent(), 11);

        ui.liveDocument.clear();
        window.WriteSection(*run, c.format, c.title, c.content, c.kind, nullptr,
                            dir.path() + "p.htm", "1", "N");
        EXPECT_EQ(ui.liveDocument, c.liveTexts);
        EXPECT_EQ(window.RzProgressStatus.Percent(), 11);

        TStringList target;
        window.WriteSectionToList(c.format, c.title, c.content, c.kind, &target,
                                  dir.path() + "p.htm", "1", target);
        EXPECT_EQ(LinesOf(target), c.listLines);
        EXPECT_EQ(window.RzProgressStatus.Percent(), 12);
    }
    // The bar stays between 10 and 12, far from any checkpoint, so nothing is loaded.
    EXPECT_TRUE(ui.loads.empty());
}

// With a progress list the bar steps by one up to 98, and at 98 or above, even 200, it stays put.
// Without one it does not move. The target gets its three lines in every case, and the file is
// never saved.
TEST_F(MainWindowTest, ListWriterStepsWithoutSavingAndStopsAt98) {
    ui.activeTab = "1";
    const std::string file = dir.path() + "never.htm";
    struct Case {
        int percent;
        bool progressList;
        int after;
    };
    for (const Case& c : {Case{30, true, 31}, Case{85, true, 86}, Case{97, true, 98},
                          Case{98, true, 98}, Case{200, true, 200}, Case{45, false, 45}}) {
        window.RzProgressStatus.SetPercent(c.percent);
        TStringList target;
        window.WriteSectionToList("2", "T", "C", "h2", c.progressList ? &target : nullptr, file,
                                  "1", target);
        EXPECT_EQ(window.RzProgressStatus.Percent(), c.after) << c.percent;
        EXPECT_EQ(target.Count(), 3);
    }
    TStringList page;
    window.RzProgressStatus.SetPercent(98);
    // WriteSection at 98 neither steps the bar nor refreshes the page.
    window.WriteSection(*run, "2", "T", "C", "h2", &page, dir.path() + "p.htm", "9", "");
    EXPECT_EQ(window.RzProgressStatus.Percent(), 98);
    EXPECT_TRUE(ui.loads.empty());
    EXPECT_EQ(ui.tabQuestions, 0);
}

// The live write and the popup are asked for on the report thread but run on the UI thread, so the
// fake UI records no call made off it.
TEST_F(MainWindowTest, LiveWritesFromAReportThreadRunOnTheUiThread) {
    OnReportThread([&] {
        window.WriteSection(*run, "2", "T", "C", "h2", nullptr, "", "1", "N");
        window.ShowPopupMessage("已完成");
    });
    EXPECT_EQ(ui.liveDocument, (std::vector<std::string>{H2Note, "C", "<hr>"}));
    EXPECT_EQ(ui.popups, (std::vector<std::string>{"已完成"}));
    EXPECT_EQ(ui.offUiThreadCalls.load(), 0);
}

// --- the process grid ---

class ProcessGridTest : public MainWindowTest {
protected:
    void SetUp() override {
        MainWindowTest::SetUp();
        // Entries take the form key=title. The third title contains "=" itself, and the grid test
        // expects everything after the first "=".
        topicWord.Add("k1.1=1.1 主题研究概况");
        topicWord.Add("k1.2=1.2 主题发文趋势");
        topicWord.Add("k3.1.6=3.1.6 主题=相关专利");
        orgWord.Add("o1.1=1.1 机构概况");
        // Tables exist only for FormatWord, and only for topic and organisation reports. Every
        // other request gets nullptr.
        SetSectionTableLookup(
            [this](ReportKind kind, const std::string& format) -> const TStringList* {
                if (format != FormatWord)
                    return nullptr;
                return kind == ReportKind::Topic          ? &topicWord
                       : kind == ReportKind::Organisation ? &orgWord
                                                          : nullptr;
            });
    }

    // A reset grid keeps only its padded header row, with no preview rows and run id 0.
    void ExpectHeaderOnly() {
        EXPECT_EQ(window.AdvStringGrid1.RowCount(), 1);
        EXPECT_EQ(window.AdvStringGrid1.Cell(0, 0), "  内 容");
        EXPECT_EQ(window.AdvStringGrid1.Cell(1, 0), "        状    态");
        EXPECT_EQ(window.AdvStringGrid1.Cell(2, 0), "      操    作");
        EXPECT_EQ(window.AdvStringGrid1.PreviewRowCount(), 0);
        EXPECT_EQ(window.AdvStringGrid1.RunId(), 0u);
    }

    TStringList topicWord;
    TStringList orgWord;
};

// The format "5" is the one the lookup answers with the topic table. The three rows are filled
// inside one update bracket. The second fill, for an organisation run, is made without a reset, so
// its row is appended as row 4 and the preview count grows to 4. The grid then records the newer
// run, while the topic run keeps its own preview list.
TEST_F(ProcessGridTest, FillFromAReportThreadListsTheSectionsAsWaiting) {
    window.ResetProcessGrid(window.AdvStringGrid1);
    ui.gridChanges = 0;
    const auto topic = NewRun(ReportKind::Topic, "5");
    OnReportThread([&] { window.FillProcessGrid(window.AdvStringGrid1, *topic); });

    TProcessGrid& grid = window.AdvStringGrid1;
    ASSERT_EQ(grid.RowCount(), 4);
    const std::vector<std::string> titles = {"1.1 主题研究概况", "1.2 主题发文趋势",
                                             "3.1.6 主题=相关专利"};
    for (int row = 1; row <= 3; ++row) {
        EXPECT_EQ(grid.Cell(0, row), titles[row - 1]);
        EXPECT_EQ(grid.Picture(1, row), GridWaitingPicture);
        EXPECT_EQ(grid.Cell(2, row), "等待...");
    }
    EXPECT_EQ(LinesOf(topic->PreviewFileList), LinesOf(topicWord));
    EXPECT_EQ(grid.PreviewRowCount(), 3);
    EXPECT_EQ(grid.RunId(), topic->Id());
    EXPECT_EQ(ui.gridBroughtToFront, 1);
    EXPECT_EQ(ui.gridTitleColumnFits, 0);
    EXPECT_EQ(ui.gridChanges, 1); // one update bracket
    EXPECT_EQ(ui.offUiThreadCalls.load(), 0);

    const auto org = NewRun(ReportKind::Organisation, "5");
    window.FillProcessGrid(window.AdvStringGrid1, *org);
    EXPECT_EQ(ui.gridTitleColumnFits, 1);
    EXPECT_EQ(grid.Cell(0, 4), "1.1 机构概况");
    EXPECT_EQ(grid.PreviewRowCount(), 4);
    EXPECT_EQ(grid.RunId(), org->Id());
    EXPECT_EQ(LinesOf(org->PreviewFileList), LinesOf(orgWord));
    EXPECT_EQ(LinesOf(topic->PreviewFileList), LinesOf(topicWord));

    window.ResetProcessGrid(window.AdvStringGrid1);
    ExpectHeaderOnly();
    EXPECT_EQ(grid.Picture(1, 0), TProcessGrid::NoPicture);
}

// Fund and combined runs, or formats other than "5", get no table. Each fill then only brings the
// grid to the front, and so does a fill with no lookup at all, five in total.
TEST_F(ProcessGridTest, FillWithoutASectionTableOnlyBringsTheGridToFront) {
    window.ResetProcessGrid(window.AdvStringGrid1);
    const std::vector<std::pair<ReportKind, std::string>> cases = {{ReportKind::Fund, "5"},
                                                                   {ReportKind::Combined, "5"},
                                                                   {ReportKind::Topic, "4"},
                                                                   {ReportKind::Topic, "3"}};
    for (const auto& [kind, format] : cases) {
        const auto other = NewRun(kind, format);
        window.FillProcessGrid(window.AdvStringGrid1, *other);
        EXPECT_EQ(other->PreviewFileList.Count(), 0);
        EXPECT_EQ(window.AdvStringGrid1.RowCount(), 1);
        EXPECT_EQ(window.AdvStringGrid1.PreviewRowCount(), 0);
    }
    SetSectionTableLookup(nullptr);
    const auto topic = NewRun(ReportKind::Topic, "5");
    window.FillProcessGrid(window.AdvStringGrid1, *topic);
    EXPECT_EQ(topic->PreviewFileList.Count(), 0);
    EXPECT_EQ(window.AdvStringGrid1.RowCount(), 1);
    EXPECT_EQ(ui.gridBroughtToFront, 5);
}

// Rows, stale cells, the header picture, the preview count and the run id are all cleared.
TEST_F(ProcessGridTest, ResetClearsEveryRowAndTheHeaderPictures) {
    TProcessGrid& grid = window.AdvStringGrid1;
    for (int i = 0; i < 3; ++i)
        grid.AddRow();
    grid.SetCell(0, 1, "stale");
    grid.SetCell(0, 3, "  ");
    grid.SetPicture(1, 0, 5);
    grid.SetPreviewRowCount(7);
    grid.SetRunId(run->Id());
    window.ResetProcessGrid(grid);
    ExpectHeaderOnly();
    EXPECT_EQ(grid.Picture(1, 0), TProcessGrid::NoPicture);
}

// Only rows that are exactly waiting get the ready picture. Row 2 already holds the link and keeps
// its own picture 20. Row 3 holds the waiting text with an added space, so it does not match and
// stays unchanged. All changes come inside one update bracket.
TEST_F(ProcessGridTest, PreviewLinksReplaceOnlyWaitingRows) {
    window.ResetProcessGrid(window.AdvStringGrid1);
    window.FillProcessGrid(window.AdvStringGrid1, *NewRun(ReportKind::Topic, "5"));
    TProcessGrid& grid = window.AdvStringGrid1;
    // Row 2 was marked ready by its section, with its own picture.
    grid.SetPicture(1, 2, 20);
    grid.SetCell(2, 2, GridPreviewLink);
    grid.SetCell(2, 3, "等待... ");
    ui.gridChanges = 0;

    OnReportThread([&] { window.ShowPreviewLinks(); });

    EXPECT_EQ(grid.Picture(1, 1), GridReadyPicture);
    EXPECT_EQ(grid.Cell(2, 1), "    <a>【预览】</a>");
    EXPECT_EQ(grid.Picture(1, 2), 20);
    EXPECT_EQ(grid.Cell(2, 2), "    <a>【预览】</a>");
    EXPECT_EQ(grid.Picture(1, 3), GridWaitingPicture);
    EXPECT_EQ(grid.Cell(2, 3), "等待... ");
    EXPECT_EQ(grid.Cell(2, 0), "      操    作");
    EXPECT_EQ(ui.gridChanges, 1);
}

// Nested BeginUpdate calls announce once, at the outermost EndUpdate. Cells, pictures or rows out
// of range, and the header row, are left alone without an announcement. Reads past the last row
// answer "" and NoPicture.
TEST(ProcessGridModel, UpdateBracketAnnouncesOnceAndTheHeaderStays) {
    TProcessGrid grid;
    int changes = 0;
    grid.SetOnChanged([&] { ++changes; });
    grid.BeginUpdate();
    grid.BeginUpdate();
    grid.AddRow();
    grid.SetCell(0, 1, "a");
    grid.EndUpdate();
    EXPECT_EQ(changes, 0);
    grid.EndUpdate();
    EXPECT_EQ(changes, 1);
    grid.EndUpdate(); // unbalanced: ignored
    EXPECT_EQ(changes, 1);

    grid.SetCell(3, 1, "outside");
    grid.SetCell(0, 2, "outside");
    grid.SetPicture(-1, 0, 1);
    grid.DeleteRow(0);
    EXPECT_EQ(changes, 1);
    // The header row and the one added row.
    EXPECT_EQ(grid.RowCount(), 2);
    EXPECT_EQ(grid.Cell(0, 5), "");
    EXPECT_EQ(grid.Picture(1, 5), TProcessGrid::NoPicture);
}

// --- progress ---

TEST_F(MainWindowTest, ClassicWorkersMoveTheProgressInNinthsTowards90) {
    // In these cases the expected percent is base + (90 − base) × (finished − 1) / 9, and the bar
    // is only ever raised. From 18 each worker adds 8, so the fourth worker gives 18 + 8 × 3 = 42.
    // At 60 that value is below the bar, so the bar stays at 60. An eleventh finish targets 98,
    // which is taken from 85 but not from 90.
    const auto sender = TThread::CreateSuspended<IdleThread>();
    window.RzProgressStatus.SetPercent(18);
    std::vector<int> seen;
    for (int i = 0; i < 9; ++i) {
        window.ClassicWorkerTerminate(*run, *sender);
        seen.push_back(window.RzProgressStatus.Percent());
    }
    EXPECT_EQ(seen, (std::vector<int>{18, 26, 34, 42, 50, 58, 66, 74, 82}));
    EXPECT_EQ(run->RptProgressBase.load(), 18);
    EXPECT_EQ(run->ClassicFinishedCount.load(), 9);

    struct Case {
        int percent;
        int base;
        int finished;
        int after;
    };
    for (const Case& c : {Case{60, 18, 3, 60}, Case{40, 18, 3, 42}, Case{95, 18, 8, 95},
                          Case{89, 10, 9, 90}, Case{5, 0, 0, 5},
                          // a tenth worker (a restarted one) may pass 90 from below it
                          Case{85, 18, 10, 98}, Case{90, 18, 10, 90}}) {
        window.RzProgressStatus.SetPercent(c.percent);
        run->RptProgressBase = c.base;
        run->ClassicFinishedCount = c.finished;
        window.ClassicWorkerTerminate(*run, *sender);
        EXPECT_EQ(window.RzProgressStatus.Percent(), c.after) << c.percent << "/" << c.base;
        EXPECT_EQ(run->ClassicFinishedCount.load(), c.finished + 1);
    }
}

// A change asked for by a report thread is made on the UI thread, when that
// thread takes it, never on the report thread; on the UI thread itself it is
// made at once, and without a UI thread at all on the caller.
TEST_F(MainWindowTest, AProgressChangeIsMadeOnTheUiThread) {
    // Asked from another thread, the change waits in the dispatcher until RunPending. Asked on the
    // UI thread, it is made at once. With no dispatcher installed, it is made on the calling
    // thread.
    const auto shared = std::make_shared<MainWindow>();
    std::vector<std::thread::id> madeOn;
    const auto setTo = [&](int percent) {
        return [&madeOn, percent](MainWindow& w) {
            madeOn.push_back(std::this_thread::get_id());
            w.RzProgressStatus.SetPercent(percent);
        };
    };
    std::thread([&] { ChangeProgress(shared, setTo(40)); }).join();
    EXPECT_EQ(shared->RzProgressStatus.Percent(), 0) << "made on the report thread";
    EXPECT_TRUE(madeOn.empty());
    dispatcher_->RunPending();
    EXPECT_EQ(shared->RzProgressStatus.Percent(), 40);
    EXPECT_EQ(madeOn, std::vector<std::thread::id>{std::this_thread::get_id()});

    ChangeProgress(shared, setTo(41));
    EXPECT_EQ(shared->RzProgressStatus.Percent(), 41);

    const std::shared_ptr<UiDispatcher> uiThread = SetUiDispatcher(nullptr);
    std::thread::id caller;
    std::thread([&] {
        caller = std::this_thread::get_id();
        ChangeProgress(shared, setTo(42));
    }).join();
    // The dispatcher is put back before asserting, so TearDown restores the right one.
    SetUiDispatcher(uiThread);
    EXPECT_EQ(shared->RzProgressStatus.Percent(), 42);
    EXPECT_EQ(madeOn.back(), caller);
}

// The section writers a report thread calls step the bar on the UI thread,
// as every change of it.
TEST_F(MainWindowTest, SectionWritersStepTheBarOnTheUiThread) {
    // Three writes from 50 give 53, with three change notices, all of them on the UI thread.
    const std::string file = dir.path() + "TempRpt20260101.htm";
    struct Case {
        const char* name;
        std::function<void(TStringList& page)> write;
    };
    const Case cases[] = {
        {"WriteSection",
         [&](TStringList& page) {
             window.WriteSection(*run, "2", "t", "c", "h3", &page, file, "7", "");
         }},
        {"WriteSectionToList",
         [&](TStringList& page) {
             TStringList target;
             window.WriteSectionToList("2", "t", "c", "h3", &page, file, "7", target);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        window.RzProgressStatus.SetPercent(50);
        std::atomic<int> steps{0};
        std::atomic<int> offUiThread{0};
        window.RzProgressStatus.SetOnChanged([&] {
            ++steps;
            if (!IsUiThread())
                ++offUiThread;
        });
        TStringList page;
        OnReportThread([&] {
            for (int i = 0; i < 3; ++i)
                c.write(page);
        });
        EXPECT_EQ(window.RzProgressStatus.Percent(), 53);
        EXPECT_EQ(steps.load(), 3);
        EXPECT_EQ(offUiThread.load(), 0);
        // The handler captures locals by reference, so it is cleared before they go out of scope.
        window.RzProgressStatus.SetOnChanged({});
    }
}

// The percent is kept in 16 bits, so 70000 reads back as 4464, and it is not limited to 100.
// StepIfBelow(98) steps once from 97 and then refuses. RaiseTo only raises, and only while the bar
// is below the limit.
TEST(ProgressPaneModel, SixteenBitsStepsAndRaises) {
    TProgressPane pane;
    pane.SetPercent(70000);
    EXPECT_EQ(pane.Percent(), 70000 - 65536);
    pane.SetPercent(150);
    EXPECT_EQ(pane.Percent(), 150); // not limited to 100
    pane.SetPercent(97);
    EXPECT_TRUE(pane.StepIfBelow(98));
    EXPECT_FALSE(pane.StepIfBelow(98));
    EXPECT_EQ(pane.Percent(), 98);
    EXPECT_FALSE(pane.RaiseTo(120, 90));
    pane.SetPercent(50);
    EXPECT_FALSE(pane.RaiseTo(40, 90));
    EXPECT_TRUE(pane.RaiseTo(60, 90));
    EXPECT_EQ(pane.Percent(), 60);
}

// SetPercent from another thread queues a note. Once the window is destroyed, running that note
// must not reach the UI.
TEST_F(MainWindowTest, ProgressNotesQueuedForAWindowThatIsGoneAreDropped) {
    auto gone = std::make_unique<MainWindow>();
    gone->SetUi(&ui);
    std::thread([&] { gone->RzProgressStatus.SetPercent(5); }).join();
    gone.reset();
    dispatcher_->RunPending();
    EXPECT_EQ(ui.progressChanges, 0);
}

// --- small operations ---

TEST(SplitToList, PiecesKeepEmptiesAndBlanks) {
    // Empty pieces and blanks are kept as they are, and empty text gives no lines. An empty
    // separator returns the whole text. The last two cases check that a separator is matched only
    // at character boundaries.
    struct Case {
        const char* text;
        const char* separator;
        std::vector<std::string> lines;
    };
    const Case cases[] = {
        {"", ",", {}},
        {"a,b", ",", {"a", "b"}},
        {",a,,b,", ",", {"", "a", "", "b", ""}},
        {" a , b ", ",", {" a ", " b "}},
        {",", ",", {"", ""}},
        {"abc", ",", {"abc"}},
        {"abc", "", {"abc"}},
        {"乛a^b", "^", {"乛a", "b"}}, // the trail byte of 乛 is "^"
        {"亅|亅", "|", {"亅", "亅"}}, // and that of 亅 is "|"
    };
    for (const Case& c : cases)
        EXPECT_EQ(MainWindow::SplitToList(c.text, c.separator).Lines(), c.lines) << c.text;
}

// Each flag is set on its own and then cleared again, so each one has to make the window busy by
// itself.
TEST(MainWindowBusy, AnyFlagMakesItBusy) {
    MainWindow window;
    EXPECT_FALSE(window.IsReportBusy());
    for (int i = 0; i < ReportBusyCount; ++i) {
        window.ReportBusyFlags[i] = true;
        EXPECT_TRUE(window.IsReportBusy()) << i;
        window.ReportBusyFlags[i] = false;
    }
    EXPECT_FALSE(window.IsReportBusy());
}

// Until one is set, the same default window is returned on each call. Setting nullptr stops
// returning the window that was set.
TEST(CurrentMainWindow, DefaultUntilSetAndReplaceable) {
    const auto first = CurrentMainWindow();
    ASSERT_TRUE(first);
    EXPECT_EQ(CurrentMainWindow(), first);
    const auto mine = std::make_shared<MainWindow>();
    SetCurrentMainWindow(mine);
    EXPECT_EQ(CurrentMainWindow(), mine);
    SetCurrentMainWindow(nullptr);
    EXPECT_NE(CurrentMainWindow(), mine);
}

} // namespace
} // namespace korim
