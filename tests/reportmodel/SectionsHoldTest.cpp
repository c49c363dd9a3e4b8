// One view of the sections for one report write (ReportRun::HoldSections):
// the thread that holds it reads the records as they were when it began,
// every other thread (a section drawing its documents) the live ones.
#include "common/mainwindow/MainWindow.h"
#include "common/text/TextHelpers.h"
#include "platform/Text.h"
#include "reportmodel/MyFunFlash.h"
#include "reportmodel/ReportRun.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace korim {
namespace {

struct Having {
    SectionHaving first;  // k2.1.1
    SectionHaving second; // k2.1.2
    SectionHaving third;  // k2.1.3
};

void ExpectHaving(const ReportRun& run, const Having& having, const char* where) {
    EXPECT_EQ(run.SectionHas("k2.1.1"), having.first) << where;
    EXPECT_EQ(run.SectionHas("k2.1.2"), having.second) << where;
    EXPECT_EQ(run.SectionHas("k2.1.3"), having.third) << where;
}

int PieItems(const ReportRun& run) {
    return CountSubstr(TMyFunFlash::DocTypeChartXml(run.State(), "k"), "<item ");
}

TEST(SectionsHoldTest, TheHoldingThreadReadsOneViewOtherThreadsTheLiveRecords) {
    ReportRunStart start;
    start.Window = std::make_shared<MainWindow>();
    const std::shared_ptr<ReportRun> run = ReportRun::Create(std::move(start));
    for (int n = 1; n <= 9; ++n)
        run->State().AppendContent("k2.1." + IntToStr(n), IntToStr(100 + n));
    // k2.1.1 stored and still runs, k2.1.2 failed, k2.1.3 not started.
    const SectionAttempt running = run->MarkSectionStarted("k2.1.1");
    run->MarkSectionStored(running, "k2.1.1", false);
    run->MarkSectionFailed("k2.1.2");
    const Having before{SectionHaving::Had, SectionHaving::Missing, SectionHaving::NotYet};
    const Having after{SectionHaving::Missing, SectionHaving::Had, SectionHaving::Missing};
    {
        const ReportRun::SectionsHold hold = run->HoldSections();
        // The sections end meanwhile, on their own threads, which see it.
        std::thread([&] {
            run->MarkSectionEnded(running, "k2.1.1", true);
            run->MarkSectionAnswered("k2.1.2");
            run->MarkSectionFailed("k2.1.3");
            ExpectHaving(*run, after, "a section's thread");
            EXPECT_EQ(PieItems(*run), 7);
        }).join();

        ExpectHaving(*run, before, "held");
        EXPECT_FALSE(run->SectionEnded("k2.1.1"));
        EXPECT_FALSE(run->SectionFailed("k2.1.1"));
        EXPECT_EQ(run->FailedSections(), std::vector<std::string>{"k2.1.2"});
        // What asks the run reads the same view: the pie lacks k2.1.2 only.
        EXPECT_EQ(PieItems(*run), 8);
        {
            // A write inside the report's keeps its view.
            const ReportRun::SectionsHold inner = run->HoldSections();
            ExpectHaving(*run, before, "held twice");
        }
        ExpectHaving(*run, before, "after the inner hold");
    }
    ExpectHaving(*run, after, "let go");
    EXPECT_EQ(run->FailedSections(), (std::vector<std::string>{"k2.1.1", "k2.1.3"}));
    EXPECT_EQ(PieItems(*run), 7);
}

} // namespace
} // namespace korim
