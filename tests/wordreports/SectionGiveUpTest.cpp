// What becomes of a section a wait gives up on: the report is written
// without it, names it as missing, and the section is stopped at that
// moment: it asks the service nothing more and tells nothing more.
#include "platform/StatusSink.h"
#include "tests/wordreports/HeldSectionsFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace korim {
namespace {

using test::HeldCase;
using test::HeldDatabase;
using test::HeldSectionsTest;
using test::HeldWaitMs;

// A section still running when a wait after the first wave gives up is given
// up on as the first wave's last sections are: one the gap filler started
// again (the two counts disagree) and the service then holds, in the HTML
// and the Word frame, and one the service holds in a full Word batch. The
// report is written LastSectionsWaitMs after the wait began (the last poll
// cut short), names the section as missing, and the section is stopped:
// nothing more is asked of the service.
TEST_F(HeldSectionsTest, ASectionHeldAfterTheFirstWaveIsGivenUpOnAfterTheLastSectionsWait) {
    static constexpr SectionPlanRow counts[] = {
        CountRow("k2.1.1", "204", PlanQuery::Journal),
        CountRow("k2.1.2", "102", PlanQuery::Thesis),
    };
    static constexpr SectionPlanRow batch[] = {
        SearchRow("k9.1", "12", WordListFormat, PlanQuery::Journal),
        CountRow("k2.1.1", "204", PlanQuery::Journal),
    };
    // An empty count beside a filled one is asked again.
    const RefillPlan countsAgree{
        {{"k2.1.1", SectionMeasure::Count}, {"k2.1.2", SectionMeasure::Count}}, {}, {}};
    struct Case {
        const char* name;
        HeldCase report;
        HeldDatabase held; // answered (no hits) as often as given, then held
        const char* missing;
    };
    const Case cases[] = {
        {"html restart", {"3", counts, countsAgree}, {"102", 1}, "k2.1.2"},
        {"word restart", {"5", counts, countsAgree}, {"102", 1}, "k2.1.2"},
        {"word full batch", {"5", batch, {}, 2}, {"12", 0}, "k9.1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto thread = StartHeldCase(c.report, {c.held});
        const std::shared_ptr<ReportRun> run = thread->Run();
        const bool ended = PumpHeldCase(thread);
        const size_t askedAtEnd = service.requestsTo(test::DataPath).size();
        // The held request has ended, before the service lets it go.
        const bool sectionsEnded = loop_.PumpUntil([&] { return RunningThreads(*run) == 0; });
        Held& held = HeldOf(c.held.database);
        ASSERT_TRUE(EndHeldCase(thread, ended));
        EXPECT_TRUE(ended) << "the report waited on for the held section";
        if (!ended)
            continue;
        EXPECT_EQ(thread->Outcome(), ReportRunOutcome::Finished);
        EXPECT_EQ(held.requests.Held(), 1);
        EXPECT_EQ(endedAt_ - held.heldAt, static_cast<uint64_t>(HeldWaitMs));
        EXPECT_TRUE(FileExists(c.report.format == std::string("5") ? WordFile() : Page()));
        EXPECT_EQ(run->MissingCodes.Get(), std::vector<std::string>{c.missing});
        EXPECT_TRUE(sectionsEnded) << "the held section outlived its run";
        EXPECT_EQ(service.requestsTo(test::DataPath).size(), askedAtEnd);
    }
}

// A section a wait gives up on is stopped at that moment: the request it
// waits for ends then, and it asks and tells nothing more, although its run
// goes on (here waiting for a second held section). Given up on in the
// HTML report's first wave, in a full Word batch, and as a section the Word
// gap filler started again. A second past the give-up the service lets the
// given-up request go with an error, which a section still running would
// take up: it would ask again and tell of its retry.
TEST_F(HeldSectionsTest, ASectionGivenUpOnIsStoppedAtOnce) {
    static constexpr SectionPlanRow firstWave[] = {
        CountRow("k2.1.1", "204", PlanQuery::Journal),
        CountRow("k2.1.2", "102", PlanQuery::Thesis),
        SearchRow("k9.1", "12", WordListFormat, PlanQuery::Journal),
    };
    static constexpr SectionPlanRow fullBatch[] = {
        SearchRow("k9.1", "12", WordListFormat, PlanQuery::Journal),
        CountRow("k2.1.1", "204", PlanQuery::Journal),
        SearchRow("k10.2", "112", WordListFormat, PlanQuery::Journal),
    };
    // An empty count beside a filled one is asked again.
    const RefillPlan countsAgree{
        {{"k2.1.1", SectionMeasure::Count}, {"k2.1.2", SectionMeasure::Count}}, {}, {}};
    // A section the service holds, after answering its first requests with
    // no hits; it fails once let go.
    struct HeldSection {
        const char* code;
        const char* database;
        int answeredFirst;
    };
    struct Case {
        const char* name;
        HeldCase report;
        HeldSection givenUp; // given up on first, then let go
        HeldSection after;   // held while the run goes on, until its own wait gives up
    };
    const Case cases[] = {
        {"first wave", {"3", firstWave, countsAgree}, {"k9.1", "12", 0}, {"k2.1.2", "102", 1}},
        {"full batch", {"5", fullBatch, {}, 2}, {"k9.1", "12", 0}, {"k10.2", "112", 0}},
        {"restart", {"5", firstWave, countsAgree}, {"k2.1.2", "102", 1}, {"k9.1", "12", 0}},
    };
    constexpr int64_t letGoAfter = HeldWaitMs + 1000;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        StatusCapture capture;
        const auto thread = StartHeldCase(
            c.report, {{c.givenUp.database, c.givenUp.answeredFirst, letGoAfter, true},
                       {c.after.database, c.after.answeredFirst, -1, true}});
        const std::shared_ptr<ReportRun> run = thread->Run();
        Held& givenUp = HeldOf(c.givenUp.database);
        bool released = false;
        bool endedBeforeRelease = false;
        int askedAtRelease = 0;
        const bool ended = PumpHeldCase(thread, [&] {
            // The look at which the service lets the given-up request go.
            if (released || givenUp.heldAt == 0 ||
                GetTickCount() < givenUp.heldAt + static_cast<uint64_t>(letGoAfter))
                return;
            released = true;
            endedBeforeRelease = !Runs(*run, c.givenUp.code);
            askedAtRelease = givenUp.asked;
        });
        ASSERT_TRUE(EndHeldCase(thread, ended));
        EXPECT_TRUE(ended) << "the given-up section held the run";
        if (!ended)
            continue;
        ASSERT_TRUE(released) << "the run ended before the given-up request was let go";
        EXPECT_TRUE(endedBeforeRelease) << "the section ran on after it was given up on";
        EXPECT_EQ(givenUp.asked, askedAtRelease) << "the section asked again";
        for (const StatusLine& line : capture.Lines()) {
            EXPECT_EQ(line.text.find("重试"), std::string::npos) << line.text;
            EXPECT_EQ(line.text.find("恢复应答"), std::string::npos) << line.text;
        }
        const std::vector<std::string> missing = run->MissingCodes.Get();
        EXPECT_NE(std::find(missing.begin(), missing.end(), c.givenUp.code), missing.end());
    }
}

} // namespace
} // namespace korim
