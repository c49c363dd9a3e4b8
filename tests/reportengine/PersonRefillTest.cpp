// The person report's gap filler, without threads: which sections it asks
// again and which counts it takes from their record lists.
#include "reportengine/html/MyFunRptMain3Person.h"
#include "reportengine/sections/SectionRefill.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace korim {
namespace {

// Runs a plan over fixed values; values change to `after` once the first
// wait has passed. Returns what happened, in order: "restart CODE",
// "store CODE=N", "wait".
std::vector<std::string> RunRefill(const RefillPlan& plan, std::map<std::string, int> values,
                                   const std::map<std::string, int>& after = {}) {
    std::vector<std::string> events;
    int waits = 0;
    RefillActions actions{[&](const RefillMember& member) { return values[member.code]; },
                          [&](const std::string& code) { events.push_back("restart " + code); },
                          [&] {
                              events.push_back("wait");
                              if (++waits == 1)
                                  for (const auto& [code, value] : after)
                                      values[code] = value;
                              return true;
                          },
                          [&](const std::string& code, int value) {
                              events.push_back("store " + code + "=" + std::to_string(value));
                          }};
    RunRefillPlan(plan, actions);
    return events;
}

// The rule for the conference group: count p2.1.3 (X), yearly cluster
// p3.3.1 (C), latest records p3.3.2 (R).
TEST(PersonRefill, GroupOfThreeByItsRuleTable) {
    struct Case {
        int c, x, r;
        std::vector<std::string> actions;
    };
    const Case cases[] = {
        {0, 5, 0, {"restart p3.3.1", "restart p3.3.2"}},
        {0, 5, 7, {"restart p3.3.1"}},
        {0, 0, 7, {"store p2.1.3=7", "restart p3.3.1"}},
        {0, 0, 0, {}},
        {3, 0, 0, {"restart p2.1.3", "restart p3.3.2"}},
        {3, 0, 7, {"store p2.1.3=7"}},
        {3, 5, 0, {"restart p3.3.2"}},
        {3, 5, 7, {}},
    };
    const RefillPlan& full = PersonHtmlReport().refill;
    const RefillPlan conferences{{}, {}, {full.others.at(0)}};
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.c << " " << c.x << " " << c.r);
        std::vector<std::string> expected = {"wait", "wait"};
        expected.insert(expected.end(), c.actions.begin(), c.actions.end());
        expected.push_back("wait");
        EXPECT_EQ(RunRefill(conferences, {{"p3.3.1", c.c}, {"p2.1.3", c.x}, {"p3.3.2", c.r}}),
                  expected);
    }
}

// Patents and achievements have a count and a record list only.
TEST(PersonRefill, PairsOfCountAndRecords) {
    const RefillPlan& full = PersonHtmlReport().refill;
    const RefillPlan pairs{{}, {}, {full.others.at(3), full.others.at(4)}};
    EXPECT_EQ(
        RunRefill(pairs, {{"p2.1.5", 0}, {"p4.1.1", 4}, {"p2.1.4", 6}, {"p4.2.1", 0}}),
        (std::vector<std::string>{"wait", "wait", "store p2.1.5=4", "restart p4.2.1", "wait"}));
}

// The theses are repaired and waited for first; a thesis section then filled
// has its empty journal counterpart asked again, before the journal group's
// own rule runs on fresh values.
TEST(PersonRefill, ThesesFirstThenTheJournalCrossCheck) {
    std::map<std::string, int> start = {{"p2.1.2", 5}, {"p3.2.1", 0}, {"p3.2.3", 0},
                                        {"p2.1.1", 0}, {"p3.1.1", 0}, {"p3.1.4", 0}};
    for (const char* code : {"p2.1.3", "p3.3.1", "p3.3.2", "p2.1.8", "p3.4.1", "p3.4.2", "p2.1.9",
                             "p3.5.1", "p3.5.2", "p2.1.5", "p4.1.1", "p2.1.4", "p4.2.1"})
        start[code] = 1;
    const std::vector<std::string> events =
        RunRefill(PersonHtmlReport().refill, start, {{"p3.2.1", 2}, {"p3.2.3", 9}});
    EXPECT_EQ(events, (std::vector<std::string>{"restart p3.2.1", "restart p3.2.3", "wait",
                                                "restart p2.1.1", "restart p3.1.1",
                                                "restart p3.1.4", "wait", "wait"}));
}

} // namespace
} // namespace korim
