#include "reportmodel/ReportRun.h"

#include "common/mainwindow/MainWindow.h"
#include "common/mainwindow/ResultTables.h"
#include "platform/Clock.h"
#include "platform/Files.h"
#include "platform/Thread.h"
#include "reportmodel/FiveYearData.h"
#include "reportmodel/MyFunRptMain3Common.h"
#include "reportmodel/RptModelGVar.h"
#include "reportmodel/SectionDocuments.h"
#include "reportmodel/SectionProgress.h"
#include "reportmodel/SharedSectionFills.h"
#include "reportmodel/TopOutputTables.h"
#include "tests/support/PlatformOverrides.h"
#include "tests/support/ReportRunSetup.h"
#include "tests/support/TestSupport.h"
#include "tests/support/UiLoop.h"

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <thread>

namespace korim {
namespace {

// Two windows of the test's own, each writing into a folder of its own, and
// the test thread as UI thread.
class ReportRunTest : public ::testing::Test {
protected:
    void SetUp() override {
        windowA_->WinTmpPath.Set(folderA_.path());
        windowB_->WinTmpPath.Set(folderB_.path());
    }

    std::shared_ptr<ReportRun> Start(const std::shared_ptr<MainWindow>& window, ReportKind kind,
                                     const std::string& format, const TFiveElement& inputs = {}) {
        return test::StartReportRun(window, inputs, kind, format);
    }
    // Runs work on a thread of its own while this, the UI thread, pumps.
    void OnSectionThread(const std::function<void()>& work) {
        std::atomic<bool> done{false};
        std::thread section([&] {
            work();
            done = true;
        });
        EXPECT_TRUE(loop_.PumpUntil([&] { return done.load(); }));
        section.join();
    }
    static bool RowReady(const TProcessGrid& grid, int row) {
        return grid.Picture(1, row) == GridReadyPicture && grid.Cell(2, row) == GridPreviewLink;
    }
    static bool RowWaiting(const TProcessGrid& grid, int row) {
        return grid.Picture(1, row) == GridWaitingPicture && grid.Cell(2, row) == GridWaitingText;
    }

    test::TestUiLoop loop_;
    test::ScopedCurrentRun noRunAfterwards_;
    test::TempDir folderA_;
    test::TempDir folderB_;
    std::shared_ptr<MainWindow> windowA_ = std::make_shared<MainWindow>();
    std::shared_ptr<MainWindow> windowB_ = std::make_shared<MainWindow>();
};

TEST_F(ReportRunTest, TwoRunsSideBySideEachReadTheirOwnCopiesAndTables) {
    const auto first =
        Start(windowA_, ReportKind::Topic, FormatWord, {"", "张(三)", "石墨烯", "", ""});
    const auto second =
        Start(windowB_, ReportKind::Organisation, FormatHtmlFlash, {"甲大学", "", "", "", ""});
    // The windows move on to other reports; the runs keep what they started with.
    windowA_->RptFormat.Set(FormatSimple);
    windowA_->WinTmpPath.Set(folderB_.path());
    windowB_->RptKind = ReportKind::Fund;

    EXPECT_NE(first->Id(), second->Id());
    EXPECT_EQ(first->Request.Format, FormatWord);
    EXPECT_EQ(second->Request.Format, FormatHtmlFlash);
    EXPECT_EQ(first->Request.Kind, ReportKind::Topic);
    EXPECT_EQ(second->Request.Kind, ReportKind::Organisation);
    EXPECT_EQ(first->WinTmpPath, folderA_.path());
    EXPECT_EQ(second->WinTmpPath, folderB_.path());
    EXPECT_EQ(first->State().Elements().PersonText, "张三");
    EXPECT_EQ(first->State().Elements().TopicText, "石墨烯");
    EXPECT_EQ(second->State().Elements().OrgText, "甲大学");
    EXPECT_EQ(second->State().Elements().TopicText, "");

    // Preview lists: each its own section table.
    EXPECT_EQ(first->PreviewFileList.Count(), 52);
    EXPECT_EQ(second->PreviewFileList.Count(), 44);

    // Scratch and five-year tables, contents and journal expressions.
    FillResultTable(first->MemTable, "<R><REC></REC></R>", "REC");
    DefineMidDateTable(first->MemT_MID_Date);
    AppendMidDateRow(first->MemT_MID_Date, "5", "5");
    SetFiveYearCounts(first->FiveYears, "MDS_qikan", 9, 8, 7, 6, 5);
    first->State().AppendContent("k1.1", "first");
    first->CurJournalQuery.Set("(CN:\"石墨烯\")");
    EXPECT_EQ(first->MemTable.FieldCount(), 2);
    EXPECT_EQ(second->MemTable.FieldCount(), 0);
    EXPECT_EQ(first->MemT_MID_Date.RecordCount(), 1);
    EXPECT_EQ(second->MemT_MID_Date.RecordCount(), 0);
    EXPECT_EQ(GetFiveYearCount(first->FiveYears, "MDS_qikan", 5), 9);
    EXPECT_EQ(GetFiveYearCount(second->FiveYears, "MDS_qikan", 5), 0);
    EXPECT_EQ(second->State().Content("k1.1"), "");
    EXPECT_EQ(second->CurJournalQuery.Get(), "");

    // Section documents go to the folder each run started with.
    SectionDocument doc(FormatWord, {"k1.1"});
    doc.Save(first->State(), "a.doc");
    doc.Save(second->State(), "b.doc");
    EXPECT_TRUE(FileExists(folderA_.path() + "a.doc"));
    EXPECT_TRUE(FileExists(folderB_.path() + "b.doc"));
    EXPECT_FALSE(FileExists(folderB_.path() + "a.doc"));
}

TEST_F(ReportRunTest, TheProcessWideNamesAreTheCurrentRunsObjects) {
    auto first = Start(windowA_, ReportKind::Topic, FormatWord);
    const auto second = Start(windowB_, ReportKind::Topic, FormatWord);
    EXPECT_EQ(CurrentReportRun(), second);
    EXPECT_EQ(RptAnalyseGVar().get(), &second->State());
    EXPECT_EQ(MyFunRptMain3Common().get(), &second->Common());
    EXPECT_EQ(MyFunFlash().get(), &second->Flash());
    EXPECT_EQ(RptFunction().get(), &second->Function());
    EXPECT_EQ(&RunOf(first->State()), first.get());
    EXPECT_EQ(OwningRun(first->State()), first.get());

    // Whoever holds one of a run's objects holds the whole run.
    std::shared_ptr<TRptAnalyseGVar> state = first->StatePtr();
    std::weak_ptr<ReportRun> weak = first;
    first.reset();
    SetCurrentReportRun(nullptr);
    EXPECT_FALSE(weak.expired());
    EXPECT_EQ(RptAnalyseGVar(), nullptr);
    state.reset();
    EXPECT_TRUE(weak.expired());

    // A run state of its own belongs to no run, nor misses a ranking of one.
    TRptAnalyseGVar ownState;
    EXPECT_EQ(OwningRun(ownState), nullptr);
    EXPECT_THROW(RunOf(ownState), std::logic_error);
    EXPECT_FALSE(HasMissingColumn(OrgRankings(ownState)));
    SectionDocument doc(FormatWord, {"k1.1"});
    EXPECT_THROW(doc.Save(ownState, "x.doc"), std::logic_error);
}

TEST_F(ReportRunTest, ALateSectionOfAnEarlierRunMarksOnlyItsOwnGrid) {
    // Side by side in two windows: each marks its own window's grid.
    const auto first = Start(windowA_, ReportKind::Topic, FormatWord);
    const auto other = Start(windowB_, ReportKind::Topic, FormatWord);
    OnSectionThread([&] { ShowSectionReady(*first, "k1.1", "first.doc"); });
    EXPECT_TRUE(RowReady(windowA_->AdvStringGrid1, 1));
    EXPECT_TRUE(RowWaiting(windowB_->AdvStringGrid1, 1));
    EXPECT_EQ(first->PreviewFileList[0], "first.doc");
    EXPECT_NE(other->PreviewFileList[0], "first.doc");

    // A new run fills the first window's grid again: the late section of the
    // earlier run leaves the new rows and the new run's list alone.
    const auto next = Start(windowA_, ReportKind::Topic, FormatWord);
    ASSERT_TRUE(RowWaiting(windowA_->AdvStringGrid1, 9));
    OnSectionThread([&] { ShowSectionReady(*first, "k3.1.6", "late.doc"); });
    EXPECT_TRUE(RowWaiting(windowA_->AdvStringGrid1, 9));
    EXPECT_NE(next->PreviewFileList[8], "late.doc");

    ShowSectionReady(*next, "k3.1.6", "next.doc");
    EXPECT_TRUE(RowReady(windowA_->AdvStringGrid1, 9));
    EXPECT_EQ(next->PreviewFileList[8], "next.doc");
}

TEST_F(ReportRunTest, AStoppedRunMarksAndMovesNothingButStillCounts) {
    const auto run = Start(windowA_, ReportKind::Topic, FormatWord);
    run->State().RunningCount = 1;
    windowA_->RzProgressStatus.SetPercent(8);
    run->RptProgressBase = 8;
    run->State().FinishedCount = 10;
    run->RequestStop();

    ShowSectionReady(*run, "k1.1", "k1.1.doc");
    run->Common().ReportProgressTick();

    EXPECT_TRUE(RowWaiting(windowA_->AdvStringGrid1, 1));
    EXPECT_EQ(windowA_->RzProgressStatus.Percent(), 8);
    EXPECT_EQ(run->State().FinishedCount, 11);
    EXPECT_EQ(run->State().RunningCount, 0);
}

TEST_F(ReportRunTest, StoppingARunEndsItsWaitsAtOnce) {
    const auto run = Start(windowA_, ReportKind::Topic, FormatHtmlFlash);
    const auto other = Start(windowB_, ReportKind::Topic, FormatHtmlFlash);
    run->State().RunningCount = 3; // sections that never end
    other->State().RunningCount = 1;

    // The clock stands still: only the stop can end the wait, not its next poll.
    bool waited = true;
    EXPECT_TRUE(test::EventEndsTheWait([&] { waited = run->State().WaitSearchThreads(); },
                                       [&] { run->RequestStop(); }));
    EXPECT_FALSE(waited);
    EXPECT_EQ(run->State().RunningCount, 3);
    EXPECT_FALSE(other->StopRequested()) << "the other run goes on";

    // Once stopped, every later wait and pause of the run ends at once.
    EXPECT_TRUE(test::EndsWhileClockStandsStill([&] {
        run->State().IncSearchThreads();
        EXPECT_FALSE(run->State().WaitSearchThreads());
        EXPECT_FALSE(run->Pause(60000));
        EXPECT_FALSE(run->PollUntil([] { return false; }, 60000));
    }));
    EXPECT_TRUE(run->PollUntil([] { return true; }, 60000)) << "what is done is done";

    // The other run's wait ends the ordinary way.
    test::ScopedAdvancingClock clock(10);
    std::thread ends([&] {
        Sleep(1500);
        other->State().CountSectionEnd();
    });
    EXPECT_TRUE(other->State().WaitSearchThreads());
    ends.join();
}

TEST_F(ReportRunTest, AStoppedRunRendersNoMoreSectionDocuments) {
    const auto run = Start(windowA_, ReportKind::Topic, FormatWord);
    run->State().AppendContent("k1.1", "<w:p>x");
    run->RequestStop();
    RenderSectionDocuments(*run, "k1.1");
    EXPECT_TRUE(RowWaiting(windowA_->AdvStringGrid1, 1));
    EXPECT_TRUE(std::filesystem::is_empty(folderA_.path()));
}

// A section thread of a test that does nothing.
class EmptySection : public TThread {
protected:
    void Execute() override {}
};

// Starts a section of a run as the builders do: count, start, list.
std::shared_ptr<TThread> StartSection(ReportRun& run, const std::string& code) {
    run.State().IncSearchThreads();
    auto thread = TThread::CreateSuspended<EmptySection>();
    thread->SetFreeOnTerminate(true);
    thread->OnTerminate = BindReportProgressTick(run.CommonPtr());
    thread->Start();
    run.State().AddThread(code, thread);
    return thread;
}

TEST_F(ReportRunTest, SectionsWhoseEndHandlerWasDroppedAreCountedByTheWait) {
    test::ScopedClockScale fast(100);
    const auto run = Start(windowA_, ReportKind::Topic, FormatHtmlFlash);
    // No user-interface thread runs calls any more (the program is ending).
    const std::shared_ptr<UiDispatcher> ui = SetUiDispatcher(nullptr);
    StartSection(*run, "k1.1");
    StartSection(*run, "k2.2");
    EXPECT_TRUE(run->State().WaitSearchThreads());
    SetUiDispatcher(ui);
    EXPECT_EQ(run->State().FinishedCount, 2);
    EXPECT_EQ(run->State().RunningCount, 0);
    EXPECT_EQ(run->State().CountUnreportedSectionEnds(), 0) << "each end counts once";
}

TEST_F(ReportRunTest, ASectionCountedByItsHandlerIsNotCountedAgain) {
    test::ScopedClockScale fast(100);
    const auto run = Start(windowA_, ReportKind::Topic, FormatHtmlFlash);
    StartSection(*run, "k1.1");
    ASSERT_TRUE(loop_.PumpUntil([&] { return run->State().FinishedCount == 1; }));
    EXPECT_TRUE(run->State().WaitSearchThreads());
    EXPECT_EQ(run->State().FinishedCount, 1);

    // A thread whose handler ran before the builder listed it.
    auto early = TThread::CreateSuspended<EmptySection>();
    ++run->State().RunningCount;
    run->Common().ReportProgressTick(early.get());
    run->State().AddThread("k2.2", early);
    early->Start();
    early->WaitFor();
    EXPECT_EQ(run->State().CountUnreportedSectionEnds(), 0);
    run->Common().ReportProgressTick(early.get());
    EXPECT_EQ(run->State().FinishedCount, 2) << "a second call for one thread counts nothing";
    EXPECT_EQ(run->State().RunningCount, 0);
}

} // namespace
} // namespace korim
