#include "reportengine/sections/SectionPlan.h"

#include "common/expr/QueryLanguage.h"
#include "common/expr/RptFunction.h"
#include "common/settings/Settings.h"
#include "platform/Text.h"
#include "platform/Thread.h"
#include "reportengine/html/HtmlReportTables.h"
#include "reportmodel/RptAnalyseGVar.h"
#include "tests/support/ScopedSettings.h"
#include "tests/support/ServiceFixture.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <iterator>
#include <set>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace korim {
namespace {

TEST(SectionPlan, PlansHoldEverySectionOnce) {
    struct Case {
        const char* name;
        const SectionPlan& plan;
        const RefillPlan& refill;
        size_t sections;
    };
    const Case cases[] = {{"topic", TopicHtmlReport().plan, TopicHtmlReport().refill, 42},
                          {"organisation", OrgHtmlReport().plan, OrgHtmlReport().refill, 49}};
    for (const Case& c : cases) {
        EXPECT_EQ(c.plan.rows.size(), c.sections) << c.name;
        std::set<std::string> codes;
        for (const SectionPlanRow& row : c.plan.rows)
            EXPECT_TRUE(codes.insert(LowerCase(row.code)).second) << c.name << " " << row.code;
        // Every section the gap filler may restart has a row to restart it by.
        std::vector<RefillGroup> groups = c.refill.others;
        groups.push_back(c.refill.lead);
        groups.push_back(c.refill.follower);
        for (const RefillGroup& group : groups)
            for (const RefillMember& member : group)
                EXPECT_NE(FindPlanRow(c.plan, member.code), nullptr) << c.name << member.code;
    }
}

// An edition's plan: replaced rows keep the shared row's place (also under a
// code of their own), added rows follow their row in the order of the edits,
// and the launch steps count the rows up to the code they name.
TEST(SectionPlan, EditionPlanAppliesItsEdits) {
    constexpr SectionPlanRow shared[] = {
        CountRow("x2.1.1", "204", PlanQuery::Journal),
        SearchRow("x3.1", "204", "1", PlanQuery::Journal),
        SearchRow("x3.2", "102", "1", PlanQuery::Thesis),
        ClusterRow("x4.1", "五年", "312", "", "200", "3", PlanQuery::Media, true),
    };
    const PlanEdit edits[] = {
        AddAfter("x3.1", SearchRow("x3.1.a", "204", "11", PlanQuery::Journal)),
        ReplaceRow(ClusterRow("x4.1", "十年", "312", "", "200", "3", PlanQuery::Media, true)),
        AddAfter("X3.1", SearchRow("x3.1.b", "204", "11", PlanQuery::Journal)),
        ReplaceRow("x3.2", SearchRow("y3.2", "102", "12", PlanQuery::Thesis)),
    };
    const EditionPlan edition({std::begin(shared), std::end(shared)}, edits,
                              {3, "x2.1.1", "x3.1.b"});
    const SectionPlan& plan = edition.Plan();
    std::vector<std::string> codes;
    for (const SectionPlanRow& row : plan.rows)
        codes.emplace_back(row.code);
    EXPECT_EQ(codes,
              (std::vector<std::string>{"x2.1.1", "x3.1", "x3.1.a", "x3.1.b", "y3.2", "x4.1"}));
    EXPECT_STREQ(plan.rows[4].fmtType, "12");
    EXPECT_STREQ(plan.rows[5].clusterKind, "十年");
    EXPECT_EQ(plan.searchPageNo, 3);
    EXPECT_EQ(plan.dbQueriesAfter, 1u);
    EXPECT_EQ(plan.watchAfter, 4u);

    const EditionPlan unedited({std::begin(shared), std::end(shared)}, {}, {0, "x2.1.1", nullptr});
    EXPECT_EQ(unedited.Plan().rows.size(), std::size(shared));
    EXPECT_EQ(unedited.Plan().watchAfter, NoWatchRequest);

    // A code the shared rows lack is a fault of the tables, not a plan
    // without the edit or the step.
    const PlanEdit stray[] = {AddAfter("x9.9", CountRow("x9.9.1", "204", PlanQuery::Journal))};
    EXPECT_THROW(EditionPlan({std::begin(shared), std::end(shared)}, stray, {}), std::logic_error);
    EXPECT_THROW(EditionPlan({std::begin(shared), std::end(shared)}, {}, {0, "x2.1.1", "x3.1.a"}),
                 std::logic_error);
}

struct Start {
    SectionPlanRow row;
    std::string query;
    std::string requestId;
};

class SectionLauncherTest : public test::ServiceFixture {
protected:
    void SetUp() override {
        ServiceFixture::SetUp();
        ServiceHost.Set(service.hostAndPort());
        DisplayNum = 7;
    }

    SectionStarter Recorder() {
        return [this](const SectionPlanRow& row, const std::string& query, const std::string& id) {
            starts.push_back({row, query, id});
            dbQueryWhenStarted.push_back(state.DbQuery(0));
            return std::shared_ptr<TThread>();
        };
    }

    TRptFunction function;
    TRptAnalyseGVar state;
    std::vector<Start> starts;
    std::vector<std::string> dbQueryWhenStarted;
    const TFiveElement inputs{"清华大学", "", "储能", "", ""};

private:
    test::ScopedSettings settings_;
};

TEST_F(SectionLauncherTest, StartsTheRowsInOrderWithTheirFields) {
    struct Case {
        const char* name;
        const SectionPlan& plan;
        int searchPage;
    };
    for (const Case& c : {Case{"topic", TopicHtmlReport().plan, 0},
                          Case{"organisation", OrgHtmlReport().plan, 1}}) {
        starts.clear();
        dbQueryWhenStarted.clear();
        state.ResetAnalyseState();
        for (int slot = 0; slot < DatabaseQueryCount; ++slot)
            state.SetDbQuery(slot, "");
        TSectionLauncher launcher(c.plan, function, inputs, Recorder());
        size_t startsAtWatch = 0;
        int watches = 0;
        ASSERT_TRUE(launcher.LaunchAll(
            state,
            [&] {
                ++watches;
                startsAtWatch = starts.size();
            },
            [] { return false; }));

        ASSERT_EQ(starts.size(), c.plan.rows.size()) << c.name;
        EXPECT_EQ(watches, 1) << c.name;
        EXPECT_EQ(startsAtWatch, c.plan.watchAfter) << c.name;
        std::set<std::string> ids;
        for (size_t i = 0; i < starts.size(); ++i) {
            const Start& s = starts[i];
            EXPECT_STREQ(s.row.code, c.plan.rows[i].code);
            EXPECT_EQ(s.query, launcher.Query(s.row.query)) << s.row.code;
            ids.insert(s.requestId);
            // The counts' expressions are in DbQueries before the next row starts.
            EXPECT_EQ(dbQueryWhenStarted[i].empty(), i < c.plan.dbQueriesAfter) << s.row.code;
            if (s.row.thread == PlanThread::Search && s.row.pagerecno != 1) {
                EXPECT_EQ(s.row.pageno, c.searchPage) << s.row.code;
                EXPECT_EQ(s.row.pagerecno, 7) << s.row.code;
            }
        }
        EXPECT_GT(ids.size(), 1u) << "each section gets its own request id";
        for (int slot = 0; slot < DatabaseQueryCount; ++slot)
            EXPECT_EQ(state.DbQuery(slot), launcher.Query(static_cast<PlanQuery>(slot)));
        EXPECT_FALSE(state.DbQuery(0).empty());
    }
}

TEST_F(SectionLauncherTest, FixedFieldsOfSpecialRows) {
    TSectionLauncher topic(TopicHtmlReport().plan, function, inputs, Recorder());
    topic.Restart("k2.2");
    topic.Restart("K1.1");
    TSectionLauncher org(OrgHtmlReport().plan, function, inputs, Recorder());
    org.Restart("o1.1");
    org.Restart("o2.1.5");
    ASSERT_EQ(starts.size(), 4u);
    EXPECT_EQ(starts[0].row.thread, PlanThread::Thesaurus);
    EXPECT_EQ(starts[0].row.pagerecno, 10);
    EXPECT_EQ(starts[1].row.pagerecno, 7);
    EXPECT_TRUE(starts[1].row.showup);
    EXPECT_EQ(starts[2].row.thread, PlanThread::Search);
    EXPECT_STREQ(starts[2].row.dbType, "11");
    EXPECT_EQ(starts[2].row.pageno, 1);
    EXPECT_EQ(starts[2].row.pagerecno, 1);
    EXPECT_EQ(starts[2].query, QualifyTerms("清华大学", "/(2000)"));
    EXPECT_EQ(starts[3].row.thread, PlanThread::Count);
    EXPECT_STREQ(starts[3].row.type, "MetaLive");
    EXPECT_STREQ(starts[3].row.dbType, "313");
}

TEST_F(SectionLauncherTest, RestartUsesTheFirstExpressionAndANewId) {
    TSectionLauncher launcher(TopicHtmlReport().plan, function, inputs, Recorder());
    ASSERT_TRUE(launcher.LaunchAll(state, nullptr, [] { return false; }));
    const size_t first = starts.size();
    launcher.Restart("K3.2.1");
    EXPECT_EQ(launcher.Restart("k99.1"), nullptr);
    ASSERT_EQ(starts.size(), first + 1);
    const Start& again = starts.back();
    EXPECT_STREQ(again.row.code, "k3.2.1");
    EXPECT_STREQ(again.row.clusterKind, "十年");
    for (const Start& s : starts)
        if (std::string(s.row.code) == "k3.2.1" && &s != &again) {
            EXPECT_EQ(s.query, again.query);
        }
}

TEST_F(SectionLauncherTest, StopEndsTheLaunch) {
    TSectionLauncher launcher(TopicHtmlReport().plan, function, inputs, Recorder());
    int watches = 0;
    EXPECT_FALSE(launcher.LaunchAll(
        state, [&] { ++watches; }, [&] { return starts.size() >= 5; }));
    EXPECT_EQ(starts.size(), 5u);
    EXPECT_EQ(watches, 0);
}

// The finished counts a wait reads: each count as many times as given; the
// last one repeats.
std::vector<int> Counts(std::initializer_list<std::pair<int, int>> runs) {
    std::vector<int> counts;
    for (const auto& [count, times] : runs)
        counts.insert(counts.end(), static_cast<size_t>(times), count);
    return counts;
}

TEST(SectionPlan, FinishedCountWait) {
    struct Case {
        const char* name;
        int sections;
        std::vector<int> counts; // the last one repeats
        int pauses;
    };
    // Three or more missing are given up on as long after the wait began
    // (60 polls of the five minutes); the polls counted once no more than
    // two are missing last five minutes from then.
    const Case cases[] = {
        {"all finished at once", 42, {42}, 0},
        {"more than all (restarts counted elsewhere)", 42, {45}, 0},
        {"finishing over time", 42, {10, 30, 41, 42}, 3},
        {"one missing: 60 counted polls", 42, {41}, 60},
        {"two missing: counted", 42, {40}, 60},
        {"three missing: five minutes from the start", 42, {39}, 60},
        {"counted polls only once above N - 3", 42, {30, 30, 30, 41}, 63},
        {"three missing for 59 polls, then two: counted from then", 42, Counts({{30, 59}, {41, 1}}),
         119},
        {"organisation: 47 counted", 49, {47}, 60},
        {"organisation: 46 not counted, five minutes from the start", 49, {46}, 60},
    };
    // A wait that ran on past this many pauses would never end by itself.
    constexpr int guard = 500;
    for (const Case& c : cases) {
        size_t poll = 0;
        int pauses = 0;
        const bool ended = WaitFinishedSections(
            FinishedWaitFor(c.sections),
            [&] { return c.counts[std::min(poll++, c.counts.size() - 1)]; },
            [&](int64_t ms) {
                EXPECT_EQ(ms, 5000);
                return ++pauses < guard;
            });
        EXPECT_TRUE(ended) << c.name;
        EXPECT_EQ(pauses, c.pauses) << c.name;
    }
}

// A wave's wait that begins after its last start has only the rest of the
// bound while three or more run; a rule without that bound stays without.
TEST(SectionPlan, AWaitAfterTheLastStartHasTheRestOfTheBound) {
    struct Case {
        const char* name;
        int64_t boundMs;
        int64_t sinceMs;
        int64_t leftMs;
    };
    const Case cases[] = {
        {"at the last start", 7300, 0, 7300},       {"later", 7300, 2000, 5300},
        {"the bound used up", 7300, 9000, 0},       {"no bound", -1, 2000, -1},
        {"no bound, at the last start", -1, 0, -1},
    };
    for (const Case& c : cases) {
        FinishedWaitRule rule = FinishedWaitFor(10);
        rule.manyRunningBoundMs = c.boundMs;
        const FinishedWaitRule left = FinishedWaitSinceLastStart(rule, c.sinceMs);
        EXPECT_EQ(left.manyRunningBoundMs, c.leftMs) << c.name;
        EXPECT_EQ(left.maxCountedPolls, rule.maxCountedPolls) << c.name;
    }
    // Without the bound, three or more running are waited for until the run
    // ends the wait.
    FinishedWaitRule unbounded = FinishedWaitFor(10);
    unbounded.manyRunningBoundMs = -1;
    int pauses = 0;
    EXPECT_FALSE(WaitFinishedSections(
        FinishedWaitSinceLastStart(unbounded, 2000), [] { return 0; },
        [&](int64_t) { return ++pauses < 100; }));
    EXPECT_EQ(pauses, 100);
}

// While three or more run, the last pause ends at the bound, whatever the
// poll: a wave is given up on LastSectionsWaitMs after its wait began.
TEST(SectionPlan, TheWaitWhileThreeOrMoreRunEndsAtTheBound) {
    const test::ScopedSettings settings;
    LastSectionsWaitMs = 7300;
    std::vector<int64_t> pauses;
    EXPECT_TRUE(WaitFinishedSections(
        FinishedWaitFor(10), [] { return 0; },
        [&](int64_t ms) {
            pauses.push_back(ms);
            return pauses.size() < 10;
        }));
    EXPECT_EQ(pauses, (std::vector<int64_t>{5000, 2300}));
}

TEST(SectionPlan, StoppedWaitEndsAtOnce) {
    int pauses = 0;
    EXPECT_FALSE(WaitFinishedSections(
        FinishedWaitFor(42), [] { return 0; }, [&](int64_t) { return ++pauses > 1; }));
    EXPECT_EQ(pauses, 1);
}

} // namespace
} // namespace korim
