/*
 * Tests the step that restarts empty report sections. EmptyBesideFilled picks which positions of a
 * list to restart, RunRefillPlan walks a report's refill plan through three callbacks (read a
 * member's value, restart a code, wait and say whether to go on), and SectionMeasureValue reads a
 * number out of stored section content. FakeSections supplies those callbacks from maps, records
 * each restart and swaps in an "after" value when a code is restarted. Check runs a plan against
 * it and compares the returned list, the recorded restarts and the number of waits.
 */
#include "reportengine/sections/SectionRefill.h"

#include "reportengine/html/HtmlReportTables.h"
#include "reportengine/sections/TrendTables.h"
#include "reportmodel/RptAnalyseGVar.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace korim {
namespace {

// The cases expect the positions whose value is not positive, but only when at least one value is
// positive: {15, 0} gives {1}, {-1, 2} gives {0}, and {0, -5, 0} gives nothing because -5 does not
// count as filled.
TEST(SectionRefill, EmptyBesideFilled) {
    struct Case {
        std::vector<int> values;
        std::vector<size_t> restart;
    };
    const Case cases[] = {
        {{15, 0}, {1}},   {{0, 3}, {0}},       {{0, 0}, {}},        {{4, 9}, {}},
        {{-1, 2}, {0}},   {{7, 0, 0}, {1, 2}}, {{0, 0, 1}, {0, 1}}, {{0, 0, 0}, {}},
        {{1, 1, 0}, {2}}, {{0, -5, 0}, {}},
    };
    // The values are printed on failure so a mismatch shows which input produced it.
    for (const Case& c : cases)
        EXPECT_EQ(EmptyBesideFilled(c.values), c.restart) << ::testing::PrintToString(c.values);
}

// Values by code; a restarted section then reads its "after" value when it
// has one, else what it read before.
struct FakeSections {
    // Read through operator[], so a code that was never set reads 0 and is added to the map.
    std::map<std::string, int> values;
    // Applied only at a restart, which lets a case model a section that comes back with a value.
    std::map<std::string, int> after;
    std::vector<std::string> restarted;
    int waits = 0;
    int stopAtWait = 0; // the wait of this number reports a stop; 0: never

    // The callbacks are, in order, the member's value, the restart of a code and the wait; the
    // wait counts itself before comparing, so a stopAtWait of 1 stops at the first wait.
    RefillActions Actions() {
        return {[this](const RefillMember& m) { return values[m.code]; },
                [this](const std::string& code) {
                    restarted.push_back(code);
                    if (after.count(code))
                        values[code] = after[code];
                },
                [this] { return ++waits != stopAtWait; }};
    }
};

struct RefillCase {
    const char* name;
    std::map<std::string, int> values; // codes not named read 0
    std::map<std::string, int> after;
    std::vector<std::string> restarted;
};

void Check(const RefillPlan& plan, const RefillCase& c) {
    FakeSections sections;
    sections.values = c.values;
    sections.after = c.after;
    const std::vector<std::string> result = RunRefillPlan(plan, sections.Actions());
    EXPECT_EQ(result, c.restarted) << c.name;
    EXPECT_EQ(sections.restarted, c.restarted) << c.name;
    // Both reports' plans are expected to wait exactly three times whenever no stop is reported,
    // however many sections were restarted.
    EXPECT_EQ(sections.waits, 3) << c.name;
}

// Gives every listed code the same value, 5 by default, which is positive and so counts as filled.
std::map<std::string, int> Filled(std::initializer_list<const char*> codes, int value = 5) {
    std::map<std::string, int> values;
    for (const char* code : codes)
        values[code] = value;
    return values;
}

// Takes the base map by value and lets the entries of more overwrite it.
std::map<std::string, int> With(std::map<std::string, int> values,
                                const std::map<std::string, int>& more) {
    for (const auto& [code, value] : more)
        values[code] = value;
    return values;
}

// With k2.1.1 and k3.1.1 filled, a thesis count of 15 in k2.1.2 beside an empty k3.2.1 restarts
// only k3.2.1.
TEST(SectionRefill, TopicPairRule) {
    const auto journals = Filled({"k2.1.1", "k3.1.1"});
    const RefillCase cases[] = {
        {"all empty", {}, {}, {}},
        {"all filled",
         Filled({"k2.1.1", "k2.1.2", "k2.1.3", "k2.1.4", "k2.1.5", "k2.1.8", "k2.1.9", "k3.1.1",
                 "k3.2.1", "k3.3.1", "k3.4.1", "k3.5.1", "k4.1.1", "k4.2.1"}),
         {},
         {}},
        {"thesis count without its table", With(journals, {{"k2.1.2", 15}}), {}, {"k3.2.1"}},
        {"conference count and table both empty", journals, {}, {}},
        {"other databases by their values at the start",
         With(journals,
              {{"k2.1.3", 2}, {"k4.2.1", 4}, {"k4.1.1", 1}, {"k3.4.1", 3}, {"k2.1.9", 8}}),
         {},
         {"k3.3.1", "k2.1.4", "k2.1.5", "k2.1.8", "k3.5.1"}},
        // The restarted thesis count now has a value: the journal sections
        // that were empty at the start are started too, and once more by the
        // pair rule when only one of them came back.
        {"theses lead the journals",
         {{"k3.2.1", 5}},
         {{"k2.1.2", 7}, {"k2.1.1", 3}},
         {"k2.1.2", "k2.1.1", "k3.1.1", "k3.1.1"}},
        {"journal pair rule after the theses", {{"k2.1.1", 9}}, {}, {"k3.1.1"}},
    };
    for (const RefillCase& c : cases)
        Check(TopicHtmlReport().refill, c);
}

// The org plan pairs members in threes: a thesis count in o2.1.2 restarts both o3.2.1 and o3.2.4.
TEST(SectionRefill, OrgTripleRule) {
    const auto journals = Filled({"o2.1.1", "o3.1.1", "o3.1.3"});
    const RefillCase cases[] = {
        {"thesis count beside an empty table and subjects",
         With(journals, {{"o2.1.2", 4}}),
         {},
         {"o3.2.1", "o3.2.4"}},
        {"conference triple all empty", journals, {}, {}},
        {"only the foreign-journal subjects",
         With(journals, {{"AA1.2", 2}}),
         {},
         {"o2.1.8", "o3.4.1"}},
        {"achievements and patents",
         With(journals, {{"o4.2.1", 3}, {"o2.1.5", 6}}),
         {},
         {"o2.1.4", "AA1.1", "o4.1.1"}},
        {"theses lead the journals member by member",
         {{"o3.2.4", 2}},
         {{"o2.1.2", 5}, {"o3.2.1", 1}},
         {"o2.1.2", "o3.2.1", "o2.1.1", "o3.1.1", "o3.1.3"}},
    };
    for (const RefillCase& c : cases)
        Check(OrgHtmlReport().refill, c);
}

// k3.2.1 is restarted before the first wait, and that wait reports a stop, so the list holds only
// k3.2.1 and no second wait happens.
TEST(SectionRefill, StopEndsTheGapFiller) {
    FakeSections sections;
    sections.values = {{"k2.1.2", 3}, {"k2.1.9", 1}};
    sections.stopAtWait = 1;
    EXPECT_EQ(RunRefillPlan(TopicHtmlReport().refill, sections.Actions()),
              (std::vector<std::string>{"k3.2.1"}));
    EXPECT_EQ(sections.waits, 1);
}

// Content that is not a number, and a code never stored, both measure 0.
TEST(SectionRefill, MeasuresOfStoredSections) {
    TRptAnalyseGVar state;
    state.AppendContent("k2.1.2", "15");
    state.AppendContent("k2.1.3", "abc");
    state.AppendContent("k3.2.1", TrendTableHtml(2015, {{"0", "0"}, {"4", "4"}}));
    state.AppendContent("k3.3.1", TrendTableHtml(2015, {}));
    state.AppendContent("k3.4.1", "<table><![CDATA[0]]><![CDATA[12]]></table>");
    state.AppendContent("k4.1.1", "<item myData=\"0\"/><item myData=\"6\"/>");
    state.AppendContent("o3.2.4", "<TP><![CDATA[3]]></TP>");
    struct Case {
        RefillMember member;
        int value;
    };
    // The measure decides how the content is read: the same k3.4.1 content gives 12 as TenYear but
    // 0 as SubjectClasses.
    const Case cases[] = {
        {{"k2.1.2", SectionMeasure::Count}, 15},
        {{"k2.1.3", SectionMeasure::Count}, 0},
        {{"k2.1.4", SectionMeasure::Count}, 0},
        // A filled HTML table is no empty section; a table of years without
        // counts is.
        {{"k3.2.1", SectionMeasure::TenYear}, 4},
        {{"k3.3.1", SectionMeasure::TenYear}, 0},
        {{"k3.4.1", SectionMeasure::TenYear}, 12},
        {{"k3.5.1", SectionMeasure::TenYear}, 0},
        {{"k4.1.1", SectionMeasure::ChartData}, 6},
        {{"o3.2.4", SectionMeasure::SubjectClasses}, 3},
        {{"k3.4.1", SectionMeasure::SubjectClasses}, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SectionMeasureValue(state, c.member), c.value) << c.member.code;
}

} // namespace
} // namespace korim
