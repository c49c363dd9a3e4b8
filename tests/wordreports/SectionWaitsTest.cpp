// The waits of the report frames for a wave of sections: the Word launch
// waits for every full batch, and every wave (the HTML first wave, a full
// Word batch, the Word launch's last batch) is given up on after
// LastSectionsWaitMs, from its last start while three or more of it run.
#include "common/text/TextHelpers.h"
#include "platform/StatusSink.h"
#include "tests/support/HeldRequests.h"
#include "tests/wordreports/HeldSectionsFixture.h"
#include "testservice/SectionThreadReplies.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <string>
#include <vector>

namespace korim {
namespace {

using test::BoundCase;
using test::HeldCase;
using test::HeldSectionsTest;
using test::HeldWaitMs;
using test::WordReportTest;

// The searches of the Chinese journals hang at the service until released
// (the first section of the topic report is the journals' count).
class HeldJournalSearches {
public:
    explicit HeldJournalSearches(TestService& service) {
        // The handler keeps its share: a late request finds them let go.
        service.handle(test::DataPath, [held = held_](const ServiceRequest& r) {
            if (r.field("dbType") == "204")
                held->Hold();
            return standin::SectionThreadSearchReply(r);
        });
    }
    ~HeldJournalSearches() { Release(); }
    void Release() { held_->Release(); }

private:
    const std::shared_ptr<test::HeldRequests> held_ = std::make_shared<test::HeldRequests>();
};

// The first section hangs at the service: no more than one batch of
// sections starts until it ends.
TEST_F(WordReportTest, LaunchWaitsForEveryFullBatch) {
    inputs_ = {"", "", "储能", "", ""};
    HeldJournalSearches held(service);
    const auto run = Start(ReportKind::Topic, "5");
    const auto started = [&] { return run->State().Threads().size(); };
    bool sawFullBatch = false;
    const std::string doc = Make<TMyFunRptMain3KeyWord>(run, reports_.path() + "topic.doc", [&] {
        if (sawFullBatch || started() < 10)
            return;
        sawFullBatch = true;
        // Many waits of the batch pass on the fast clock; none starts more.
        loop_.PumpUntil([] { return false; }, std::chrono::milliseconds(300));
        EXPECT_EQ(started(), 10u);
        held.Release();
    });
    EXPECT_TRUE(sawFullBatch);
    EXPECT_FALSE(doc.empty());
}

TEST_F(WordReportTest, StopDuringABatchWaitEndsWithoutAReport) {
    inputs_ = {"", "", "储能", "", ""};
    HeldJournalSearches held(service);
    const auto run = Start(ReportKind::Topic, "5");
    const std::string file = reports_.path() + "stopped.doc";
    Make<TMyFunRptMain3KeyWord>(run, file, [&] {
        if (run->State().Threads().size() >= 10)
            run->RequestStop();
    });
    held.Release();
    EXPECT_FALSE(FileExists(file));
    WaitForEnds(*run, 10);
}

// The launch's last batch, which is no full batch, is given up on once no
// more than two of it run, after LastSectionsWaitMs of the report's clock,
// whatever that time is: shorter than one of the analysis reports' polls of
// five seconds, or between two of them. Here the last batch is the whole
// plan: a count the service answers and two sections it holds, which the
// report then lacks.
TEST_F(HeldSectionsTest, TheLastBatchIsGivenUpOnAfterTheLastSectionsWait) {
    static constexpr SectionPlanRow rows[] = {
        CountRow("k2.1.1", "204", PlanQuery::Journal),
        SearchRow("k9.1", "12", WordListFormat, PlanQuery::Journal),
        SearchRow("k10.2", "112", WordListFormat, PlanQuery::Journal),
    };
    for (const int64_t waitMs : {2000, 7000}) {
        SCOPED_TRACE(waitMs);
        // The wait begins as the last section starts, and the clock stands
        // still from then until the service holds that section too.
        const auto thread = StartHeldCase({.format = "5", .rows = rows, .waitMs = waitMs},
                                          {{.database = "12"}, {.database = "112"}});
        const bool ended = PumpHeldCase(thread);
        const uint64_t waitBegan = std::max<uint64_t>(HeldOf("12").heldAt, HeldOf("112").heldAt);
        // Counted before the release: the released sections go on asking.
        const int heldAtGiveUp = HeldOf("12").requests.Held() + HeldOf("112").requests.Held();
        const std::shared_ptr<ReportRun> run = thread->Run();
        ASSERT_TRUE(EndHeldCase(thread, ended));
        ASSERT_TRUE(ended);
        ASSERT_EQ(heldAtGiveUp, 2);
        EXPECT_EQ(endedAt_ - waitBegan, static_cast<uint64_t>(waitMs));
        EXPECT_EQ(run->MissingCodes.Get(), (std::vector<std::string>{"k9.1", "k10.2"}));
        EXPECT_EQ(
            CountSubstr(Utf8Decode(ReadFileBytes(WordFile()).value_or("")), NoDataWordContent), 2);
    }
}

// Every wave's wait is bounded by LastSectionsWaitMs. The service holds
// chosen searches of some databases (after answering their first ones with
// no hits); the report is written within the bound counted from the first
// held search, each database is asked as often as the rules allow, and the
// report lacks exactly the sections given up on.
// - Three or more sections of a wave held (the HTML first wave, the Word
//   launch's last batch): given up on LastSectionsWaitMs after the wave's
//   last start, not at the requests' own limits; also when the gap filler's
//   restart waits come first and take part of that time.
// - A section of the Word launch's last batch that a full batch of restarts
//   gave up on is not waited for again by the last batch's wait.
TEST_F(HeldSectionsTest, EveryWaveIsBoundedByTheLastSectionsWait) {
    static constexpr SectionPlanRow fourHeld[] = {
        CountRow("k2.1.1", "204", PlanQuery::Journal),
        SearchRow("k5.1", "107", WordListFormat, PlanQuery::Law),
        SearchRow("k9.1", "12", WordListFormat, PlanQuery::Journal),
        SearchRow("k10.2", "112", WordListFormat, PlanQuery::Media),
        SearchRow("k5.2", "106", WordListFormat, PlanQuery::Standard),
    };
    static constexpr SectionPlanRow lastBatch[] = {
        CountRow("k2.1.1", "204", PlanQuery::Journal),
        CountRow("k2.1.2", "102", PlanQuery::Thesis),
        SearchRow("k9.1", "12", WordListFormat, PlanQuery::Journal),
    };
    static constexpr SectionPlanRow restartThenThreeHeld[] = {
        CountRow("k2.1.1", "204", PlanQuery::Journal),
        CountRow("k2.1.2", "102", PlanQuery::Thesis),
        SearchRow("k5.1", "107", WordListFormat, PlanQuery::Law),
        SearchRow("k9.1", "12", WordListFormat, PlanQuery::Journal),
        SearchRow("k10.2", "112", WordListFormat, PlanQuery::Media),
    };
    // An empty count beside a filled one is asked again, and waited for.
    const RefillPlan leadPair{
        {{"k2.1.1", SectionMeasure::Count}, {"k2.1.2", SectionMeasure::Count}}, {}, {}};
    const std::vector<test::HeldAsked> heldForGood = {
        {{"107"}, 1}, {{"12"}, 1}, {{"112"}, 1}, {{"106"}, 1}};
    const std::vector<std::string> fourMissing = {"k5.1", "k9.1", "k10.2", "k5.2"};
    const BoundCase cases[] = {
        {"four held in the first wave",
         {"3", fourHeld},
         heldForGood,
         // the wave's last start is three launches after the first held
         HeldWaitMs + 3 * 500,
         fourMissing},
        {"four held in the last batch",
         {"5", fourHeld},
         heldForGood,
         HeldWaitMs + 3 * 500,
         fourMissing},
        // a restart held for 3 s is waited for before the last batch's wait,
        // which still ends the bound after the launch's last start, two
        // launches after the first held
        {"three held in the last batch after a restart's wait",
         {"5", restartThenThreeHeld, leadPair},
         {{{"102", 1, 3000}, 2}, {{"107"}, 1}, {{"12"}, 1}, {{"112"}, 1}},
         HeldWaitMs + 2 * 500,
         {"k5.1", "k9.1", "k10.2"}},
        {"last batch given up on by a full batch",
         {"5", lastBatch, leadPair, 4},
         {{{"102", 1, 0}, 2}, {{"12"}, 1}},
         // the batch began two launches before the held section
         HeldWaitMs - 2 * 500,
         {"k9.1"}},
    };
    ExpectBoundedWaits(cases);
}

} // namespace
} // namespace korim
