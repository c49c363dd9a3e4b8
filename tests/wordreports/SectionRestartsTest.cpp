// The gap filler's restarts of sections whose answer disagrees with their
// pair's, and its waits for them: they share one LastSectionsWaitMs, start
// nothing a wait gave up on, and nothing once that time is used up.
#include "reportmodel/MyFunRptMain3Common.h"
#include "tests/wordreports/HeldSectionsFixture.h"
#include "testservice/SectionReplies.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <string>
#include <vector>

namespace korim {
namespace {

using test::TenYearsUtf8;

using test::BoundCase;
using test::HeldSectionsTest;
using test::HeldWaitMs;
using test::WordReportTest;

// The first ten-year answer of the theses comes back empty while their count
// has a value: the gap filler starts that section once more and waits for
// it, and the document shows the second answer.
TEST_F(WordReportTest, GapFillerRestartsAndWaitsForTheEmptySectionOfAPair) {
    inputs_ = {"", "", "储能", "", ""};
    const auto run = Start(ReportKind::Topic, "5");
    // The answer holds its own share of the count: a request still in flight
    // when the test ends must not reach the test's stack.
    const auto thesisTrends = std::make_shared<std::atomic<int>>(0);
    service.handle(test::ClusterPath, [thesisTrends](const ServiceRequest& r) {
        if (r.field("rmsName") == "302" && r.field("cName") == TenYearsUtf8 &&
            (*thesisTrends)++ == 0)
            return ServiceReply{};
        return standin::SectionClusterReply(r);
    });
    const std::string doc =
        ParsedDocument(Make<TMyFunRptMain3KeyWord>(run, reports_.path() + "topic.doc"));
    EXPECT_EQ(*thesisTrends, 2);
    const std::string table = run->State().Content("k3.2.1");
    ASSERT_FALSE(table.empty());
    EXPECT_NE(doc.find(TMyFunRptMain3Common::SkipReplyHeader(table, "meta name=", "<w:p>")),
              std::string::npos);
}

// The waits for restarted sections are bounded by one LastSectionsWaitMs in
// all (the HTML frame's, whose gap filler the Word frame's shares). The
// service holds chosen searches (after answering their first ones with no
// hits, which makes the gap filler ask again); the report is written within
// the bound counted from the first held search, each database is asked as
// often as the rules allow, and the report lacks exactly the sections given
// up on.
// - The restart waits share one wait: a restart held for a while, then
//   answered, leaves the next restart only the rest.
// - A section the first wave gave up on is not started again.
// - Once the restarts' time is used up, nothing more is started.
TEST_F(HeldSectionsTest, TheRestartsShareOneLastSectionsWait) {
    static constexpr SectionPlanRow leadPairRows[] = {
        CountRow("k2.1.1", "204", PlanQuery::Journal),
        CountRow("k2.1.2", "102", PlanQuery::Thesis),
    };
    static constexpr SectionPlanRow pairs[] = {
        CountRow("k2.1.1", "204", PlanQuery::Journal),
        CountRow("k2.1.2", "102", PlanQuery::Thesis),
        CountRow("k2.1.3", "103", PlanQuery::Conference),
        CountRow("k2.1.4", "104", PlanQuery::Achievement),
    };
    // An empty count beside a filled one is asked again: first the lead pair,
    // waited for, then the other pair.
    const RefillPlan leadPair{
        {{"k2.1.1", SectionMeasure::Count}, {"k2.1.2", SectionMeasure::Count}}, {}, {}};
    const RefillPlan twoPairs{
        {{"k2.1.1", SectionMeasure::Count}, {"k2.1.2", SectionMeasure::Count}},
        {},
        {{{"k2.1.3", SectionMeasure::Count}, {"k2.1.4", SectionMeasure::Count}}}};
    const BoundCase cases[] = {
        // the restart's launch pause between the two waits is no waiting
        {"restart waits share one wait",
         {"3", pairs, twoPairs},
         {{{"102", 1, 3000}, 2}, {{"104", 1, -1}, 2}},
         HeldWaitMs + 500,
         {"k2.1.4"}},
        {"given up on in the first wave: not restarted",
         {"3", leadPairRows, leadPair},
         {{{"102", 0, -1}, 1}},
         HeldWaitMs,
         {"k2.1.2"}},
        {"restart time used up: no restart",
         {"3", pairs, twoPairs},
         {{{"102", 1, -1}, 2}, {{"104", 1, -1}, 1}},
         HeldWaitMs,
         {"k2.1.2"}},
    };
    ExpectBoundedWaits(cases);
}

} // namespace
} // namespace korim
