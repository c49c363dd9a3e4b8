/*
 * Tests the run state TRptAnalyseGVar in five areas. Contents and requests are stored as
 * "code=value" lines and read back by code, either as text or through readers that pull a number
 * out of the stored text. ResetAnalyseState empties the run's lists and counters but keeps its
 * inputs and database queries. IncSearchThreads and CountSectionEnd keep the running and finished
 * counts, and WaitSearchThreads waits on those counts. Several tests reach the lists directly
 * through WithLock, which passes them to a callback, and speed up or stop the platform clock so
 * that the pauses and waits stay short.
 */
#include "reportmodel/RptAnalyseGVar.h"

#include "platform/Clock.h"
#include "platform/Thread.h"
#include "tests/support/NamedCases.h"
#include "tests/support/PlatformOverrides.h"

#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace korim {
namespace {

// Content ignores the case of the code and returns the latest line stored for it. A code with no
// line gives "".
TEST(RunStateLists, LastLineOfACodeWinsAndCodesIgnoreCase) {
    TRptAnalyseGVar run;
    run.AppendContent("K8.1", "first");
    run.AppendContent("k3.1.1", "table");
    // "k8.1" is the same code as "K8.1"; the earlier line stays in the store, but lookups now find
    // this one.
    run.AppendContent("k8.1", "second");

    EXPECT_EQ(run.Content("k8.1"), "second");
    EXPECT_EQ(run.Content("K8.1"), "second");
    EXPECT_EQ(run.Content("K3.1.1"), "table");
    EXPECT_EQ(run.Content("k9.9"), "");
}

// SortLists orders the content lines, and for one code the empty line "k3.1.1=" sorts before
// "k3.1.1=<table>rows</table>". That puts the non-empty line last, where lookup finds it.
TEST(RunStateLists, SortingPutsTheEmptyContentOfACodeFirst) {
    TRptAnalyseGVar run;
    run.AppendContent("k3.1.1", "<table>rows</table>");
    run.AppendContent("k3.1.1", ""); // a restarted section that came back empty
    run.AppendContent("K2.2", "trend");
    // Requests go into a list of their own. Sorting puts "a1" before "k3.1.1", so the request
    // added second ends up at index 0.
    run.AppendRequest("k3.1.1", "k3.1.1##204##1##q##1##1##true");
    run.AppendRequest("a1", "a1##x");
    ASSERT_EQ(run.Content("k3.1.1"), "") << "before sorting the newer, empty line wins";

    run.SortLists();

    EXPECT_EQ(run.Content("k3.1.1"), "<table>rows</table>");
    const std::vector<std::string> expected = {"K2.2=trend",
                                               "k3.1.1=", "k3.1.1=<table>rows</table>"};
    // The callback sees the lists while the run's lock is held; this overload hands them over as
    // const.
    run.WithLock([&](const TRptAnalyseGVar::Lists& lists) {
        EXPECT_EQ(lists.ContentStore.Lines(), expected);
        EXPECT_EQ(lists.RequestList.Get(0), "a1=a1##x");
    });
}

// Only the first '=' divides code from content, so an '=' or a line break inside the content reads
// back unchanged.
TEST(RunStateLists, ContentsKeepLineBreaksAndEqualSigns) {
    TRptAnalyseGVar run;
    run.AppendContent("o1.1", "a=b\r\nc");
    EXPECT_EQ(run.Content("o1.1"), "a=b\r\nc");
}

// The reader is a pointer to a const member that takes a code and returns an int, so one test body
// serves every reader.
struct ReaderCase {
    const char* name;
    const char* content; // nullptr: no line for the code
    int (TRptAnalyseGVar::*reader)(std::string_view) const;
    int expected;
};

using test::PrintTo;

class RunStateReaders : public ::testing::TestWithParam<ReaderCase> {};

TEST_P(RunStateReaders, ReadTheStoredContent) {
    const ReaderCase& c = GetParam();
    TRptAnalyseGVar run;
    // A null content stores nothing, which tests a reader on a code with no line at all.
    if (c.content)
        run.AppendContent("k2.1.1", c.content);
    EXPECT_EQ((run.*c.reader)("k2.1.1"), c.expected);
}

// These cases fix how each reader behaves. GetSectionInt needs the whole content to be a number,
// so "12 papers" gives 0. GetMyDataNum passes over myData values that are 0, negative or not
// numbers; all zeros give 0, and an unclosed quote reads to the end. GetCDataNum skips the
// non-numeric "北京" to reach 3. GetTPCDataNum reads only CDATA inside TP elements, so it ignores
// the 8. GetTotalHitRec reads the TotalHitRec meta content, while GetTotalHitRec2 keeps the sign
// of -1.
INSTANTIATE_TEST_SUITE_P(
    Cases, RunStateReaders,
    ::testing::Values(
        ReaderCase{"IntTwelve", "12", &TRptAnalyseGVar::GetSectionInt, 12},
        ReaderCase{"IntEmpty", "", &TRptAnalyseGVar::GetSectionInt, 0},
        ReaderCase{"IntNoLine", nullptr, &TRptAnalyseGVar::GetSectionInt, 0},
        ReaderCase{"IntDigitsThenWords", "12 papers", &TRptAnalyseGVar::GetSectionInt, 0},
        ReaderCase{"MyDataSecondItem",
                   "<set label=\"2010\" myData=\"0\"/><set label=\"2011\" myData=\"7\"/>",
                   &TRptAnalyseGVar::GetMyDataNum, 7},
        ReaderCase{"MyDataAllZero", "<set myData=\"0\"/><set myData=\"0\"/>",
                   &TRptAnalyseGVar::GetMyDataNum, 0},
        ReaderCase{"MyDataSkipsNegativeAndWords",
                   "<set myData=\"-4\"/><set myData=\"x\"/><set myData=\"9\"/>",
                   &TRptAnalyseGVar::GetMyDataNum, 9},
        ReaderCase{"MyDataUnclosedReadsToTheEnd", "<set myData=\"5", &TRptAnalyseGVar::GetMyDataNum,
                   5},
        ReaderCase{"CDataAfterPlaceName", "<a><![CDATA[北京]]></a><b><![CDATA[3]]></b>",
                   &TRptAnalyseGVar::GetCDataNum, 3},
        ReaderCase{"CDataNone", "<a>3</a>", &TRptAnalyseGVar::GetCDataNum, 0},
        ReaderCase{"TermsetTp",
                   "<TP><![CDATA[0]]></TP><TP><![CDATA[0]]></TP><TP><![CDATA[15]]></TP>",
                   &TRptAnalyseGVar::GetTPCDataNum, 15},
        ReaderCase{"TermsetTpIgnoresOtherCData",
                   "<TermName><![CDATA[8]]></TermName><TP><![CDATA[2]]></TP>",
                   &TRptAnalyseGVar::GetTPCDataNum, 2},
        ReaderCase{
            "TotalHitRec",
            "<meta name=\"TotalHitRec\" content=\"35\"><meta name=\"TotalPage\" content=\"2\">",
            &TRptAnalyseGVar::GetTotalHitRec, 35},
        ReaderCase{"TotalHitRecKeepsSign", "<meta name=\"TotalHitRec\" content=\"-1\">",
                   &TRptAnalyseGVar::GetTotalHitRec2, -1},
        ReaderCase{"TotalHitRecMissing", "<meta name=\"TotalPage\" content=\"2\">",
                   &TRptAnalyseGVar::GetTotalHitRec, 0},
        ReaderCase{"TotalHitRecCutOff", "<meta name=\"TotalHitRec\" content=\"3",
                   &TRptAnalyseGVar::GetTotalHitRec, 3}),
    test::CaseName());

// The five elements given to the constructor and the nine database query slots survive the reset.
// Contents, requests, threads, ranking lists, counters and the base year do not.
TEST(RunStateReset, EmptiesListsAndCountersButKeepsElementsAndQueries) {
    TFiveElement elements;
    elements.OrgText = "甲大学+乙大学";
    elements.TopicText = "石墨烯";
    TRptAnalyseGVar run(elements);
    run.SetDbQuery(0, "q204");
    run.SetDbQuery(8, "q111");
    run.AppendContent("k1.1", "c");
    run.AppendRequest("k1.1", "r");
    run.AddThread("k1.1", nullptr);
    run.SetBaseYearOnce("2004");
    // The ranking lists are arrays of lists that are reached only under the lock.
    run.WithLock([](TRptAnalyseGVar::Lists& lists) {
        lists.OrgRankNames[0].Add("甲");
        lists.PersonRankCounts[7].Add("3");
    });
    run.FinishedCount = 5;
    run.RunningCount = 2;

    run.ResetAnalyseState();

    EXPECT_EQ(run.FinishedCount, 0);
    EXPECT_EQ(run.RunningCount, 0);
    EXPECT_EQ(run.BaseYear(), "");
    run.WithLock([](const TRptAnalyseGVar::Lists& lists) {
        EXPECT_EQ(lists.ContentStore.Count(), 0);
        EXPECT_EQ(lists.RequestList.Count(), 0);
        EXPECT_EQ(lists.ThreadList.Count(), 0);
        EXPECT_EQ(lists.OrgRankNames[0].Count(), 0);
        EXPECT_EQ(lists.PersonRankCounts[7].Count(), 0);
    });
    EXPECT_EQ(run.Elements(), elements);
    EXPECT_EQ(run.DbQuery(0), "q204");
    EXPECT_EQ(run.DbQuery(8), "q111");
    EXPECT_EQ(run.DbQuery(9), "");
    run.SetDbQuery(9, "beyond"); // out of range: ignored
    EXPECT_EQ(run.DbQueries(),
              (std::array<std::string, 9>{"q204", "", "", "", "", "", "", "", "q111"}));
}

// SetBaseYearOnce returns the year in force after the call. An empty candidate sets nothing, the
// first non-empty one, "2003", sticks, and a later "2005" just returns "2003".
TEST(RunStateBaseYear, TheFirstNonEmptyCandidateOfARunWins) {
    TRptAnalyseGVar run;
    EXPECT_EQ(run.SetBaseYearOnce(""), "");
    EXPECT_EQ(run.SetBaseYearOnce("2003"), "2003");
    EXPECT_EQ(run.SetBaseYearOnce("2005"), "2003");
    EXPECT_EQ(run.BaseYear(), "2003");
}

TEST(RunStateRanking, DatabaseOrderOfTheRankingLists) {
    // Each ranking database code maps to its slot in the ranking lists, for example "304" to 0,
    // "301" to 5 and "311" to 7.
    EXPECT_EQ(RankingDatabaseIndex("304"), 0);
    EXPECT_EQ(RankingDatabaseIndex("301"), 5);
    EXPECT_EQ(RankingDatabaseIndex("311"), 7);
    // A code with no ranking slot gives -1.
    EXPECT_EQ(RankingDatabaseIndex("204"), -1);
}

// Runs body(i) on n threads at once and waits for all of them.
void OnManyThreads(int n, const std::function<void(int)>& body) {
    // Each thread starts on construction, so the bodies overlap. Every thread is joined before
    // return, so the counters read afterwards are final.
    std::vector<std::thread> threads;
    for (int i = 0; i < n; ++i)
        threads.emplace_back(body, i);
    for (std::thread& t : threads)
        t.join();
}

TEST(RunStateCounters, ExactUnderManyThreads) {
    // Each IncSearchThreads pauses on the clock, so a large speed-up keeps 1600 of these pauses
    // short.
    test::ScopedClockScale fast(100000);
    TRptAnalyseGVar run;
    constexpr int kThreads = 32;
    constexpr int kRounds = 50;
    OnManyThreads(kThreads, [&](int) {
        for (int r = 0; r < kRounds; ++r) {
            run.IncSearchThreads();
            run.CountSectionEnd();
        }
    });
    // 32 threads doing 50 rounds each give 1600 ends, and not one update may be lost.
    EXPECT_EQ(run.FinishedCount, kThreads * kRounds);
    EXPECT_EQ(run.RunningCount, 0);
}

// Sixteen ends against a running count of 3: every end adds to FinishedCount, which reaches 16,
// but RunningCount stops at 0 instead of -13.
TEST(RunStateCounters, RunningCountNeverFallsBelowZero) {
    TRptAnalyseGVar run;
    run.RunningCount = 3;
    OnManyThreads(16, [&](int) { run.CountSectionEnd(); });
    EXPECT_EQ(run.FinishedCount, 16);
    EXPECT_EQ(run.RunningCount, 0);
}

TEST(RunStateLists, ConcurrentStoresOfDifferentCodesAreAllFound) {
    TRptAnalyseGVar run;
    constexpr int kThreads = 24;
    OnManyThreads(kThreads, [&](int i) {
        const std::string code = "k3." + std::to_string(i);
        // Each thread stores its own code k3.i. The test expects GetSectionInt to read i back for
        // every code once all threads are done.
        run.WithLock([&](TRptAnalyseGVar::Lists& lists) {
            // The storing rule of a section: one holding for both lists.
            if (lists.RequestList.IndexOfName(code) < 0)
                lists.RequestList.Add(code + "=" + code + "##204");
            lists.ContentStore.Add(code + "=" + std::to_string(i));
        });
        // This read without the lock runs while other threads are still storing.
        run.Content(code);
    });
    for (int i = 0; i < kThreads; ++i)
        EXPECT_EQ(run.GetSectionInt("k3." + std::to_string(i)), i);
}

// With the clock a thousand times faster, one call must still take at least 500 clock ticks and
// raise RunningCount by one.
TEST(RunStateWaits, IncSearchThreadsPausesHalfASecondOfClockTime) {
    test::ScopedClockScale fast(1000);
    TRptAnalyseGVar run;
    const uint64_t start = GetTickCount();
    run.IncSearchThreads();
    EXPECT_GE(GetTickCount() - start, 500u);
    EXPECT_EQ(run.RunningCount, 1);
}

TEST(RunStateWaits, WaitSearchThreadsReturnsAtOnceWhenNothingRuns) {
    // The clock stands still: a first check after a poll would never come.
    for (const int running : {0, -2}) {
        TRptAnalyseGVar run;
        run.RunningCount = running;
        // Both a count of 0 and a count of -2 mean nothing runs, so the first check must return
        // without polling.
        EXPECT_TRUE(test::EndsWhileClockStandsStill([&] { run.WaitSearchThreads(); })) << running;
    }
}

// Two ends come 3000 ticks apart, and the wait must not return before the second one, so it takes
// at least 6000 ticks.
TEST(RunStateWaits, WaitSearchThreadsWaitsForTheLastEnd) {
    test::ScopedClockScale fast(1000);
    TRptAnalyseGVar run;
    run.RunningCount = 2;
    const uint64_t start = GetTickCount();
    std::thread ender([&] {
        Sleep(3000);
        run.CountSectionEnd();
        Sleep(3000);
        run.CountSectionEnd();
    });
    run.WaitSearchThreads();
    const uint64_t waited = GetTickCount() - start;
    ender.join();
    EXPECT_GE(waited, 6000u);
    EXPECT_EQ(run.RunningCount, 0);
    EXPECT_EQ(run.FinishedCount, 2);
}

} // namespace
} // namespace korim
