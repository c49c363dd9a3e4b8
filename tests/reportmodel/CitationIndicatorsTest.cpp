/*
 * Tests the citation indicator helpers one at a time. The helpers count '%'-separated names into a
 * list, sort it, and derive h-values, ratios and the section's indicator values. They also fill
 * the Word indicator and ranking tables. The Word tables are read back with the table reader, so
 * the tests check cell texts rather than raw markup.
 */
#include "reportmodel/CitationIndicators.h"

#include "platform/Text.h"
#include "tests/reportmodel/WordTableReader.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace korim {
namespace {

using test::ReadWordTable;

// Builds a citation list from name and count pairs, in the given order.
CitationList ListOf(const std::vector<std::pair<std::string, long long>>& entries) {
    CitationList list;
    for (const auto& [name, count] : entries)
        list.push_back({name, count});
    return list;
}

std::vector<std::string> Names(const CitationList& list) {
    std::vector<std::string> names;
    for (const CitationEntry& entry : list)
        names.push_back(entry.Name);
    return names;
}

// The first text splits on '%' into " Alpha ", "beta", "", " ", "ALPHA" and "Gamma ". The empty
// and blank pieces are skipped, and the rest are trimmed. Names match without regard to case, and
// the first spelling is kept. Alpha reaches 3: once with that spelling, once as ALPHA, once from
// the second call.
TEST(CitationIndicatorsTest, PiecesCountTrimmedIgnoringCaseAndSkipBlanks) {
    CitationList list;
    CountCitationPieces(list, " Alpha %beta%% %ALPHA%Gamma ");
    CountCitationPieces(list, "alpha");
    ASSERT_EQ(list.size(), 3u);
    EXPECT_EQ(list[0].Name, "Alpha");
    EXPECT_EQ(list[0].Count, 3);
    EXPECT_EQ(list[1].Name, "beta");
    EXPECT_EQ(list[1].Count, 1);
    EXPECT_EQ(list[2].Name, "Gamma");
}

// A and C both have count 1 yet come out as C before A, so equal counts do not keep their input
// order.
TEST(CitationIndicatorsTest, ExchangeSortPutsLargestFirst) {
    CitationList list = ListOf({{"A", 1}, {"B", 2}, {"C", 1}, {"D", 3}});
    SortCitationList(list);
    EXPECT_EQ(Names(list), (std::vector<std::string>{"D", "B", "C", "A"}));
}

// The first h-value is the largest rank whose count is at least that rank. For {5,4,1}: rank 1
// holds 5, rank 2 holds 4, rank 3 holds only 1, giving 2. The per-paper value returns the given
// fallback when nothing matches and when the list is empty.
TEST(CitationIndicatorsTest, HValues) {
    struct Case {
        std::vector<long long> counts;
        long long first;
        long long perPaper; // with fallback 99
    };
    const std::vector<Case> cases = {
        {{5, 4, 1}, 2, 99},      // rank 3 has 1 < 3
        {{9, 7, 7}, 3, 6},       // every paper qualifies; equal neighbours 7, 7
        {{5, 4, 3, 3, 1}, 3, 3}, // rank 3 holds exactly 3
        {{9, 8, 7}, 3, 99},      // nothing matches: the fallback
        {{2, 0, 0}, 1, 0},       // equal neighbours of 0 stay 0
        {{}, 0, 99},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.counts));
        EXPECT_EQ(FirstHValue(c.counts), c.first);
        EXPECT_EQ(PerPaperHValue(c.counts, 99), c.perPaper);
    }
}

// A ratio that divides evenly drops the ".0": 6/3 gives "2". Other ratios are rounded to one
// decimal: 200/7 = 28.57 gives "28.6". A zero divisor yields "0" instead of dividing.
TEST(CitationIndicatorsTest, RatiosRoundToOneDecimal) {
    EXPECT_EQ(OneDecimalRatio(12, 5), "2.4");
    EXPECT_EQ(OneDecimalRatio(6, 3), "2");
    EXPECT_EQ(OneDecimalRatio(10, 3), "3.3");
    EXPECT_EQ(OneDecimalRatio(200, 7), "28.6");
    EXPECT_EQ(OneDecimalRatio(5, 0), "0");
    // Zero counts are passed over. A list holding only zeros gives 0.
    EXPECT_EQ(LowestPositiveCount({5, 4, 0}), 4);
    EXPECT_EQ(LowestPositiveCount({0}), 0);
}

// Counts 5, 4 and 1 for three cited papers of four, one self-citation.
TEST(CitationIndicatorsTest, SectionIndicatorsOfAWorkedExample) {
    const CitationList papers = ListOf({{"A", 5}, {"B", 4}, {"C", 1}});
    // Total citations 5+4+1 = 10. Over four papers that averages 2.5, and the h-value of these
    // counts is 2. The percentage comes out as 10%.
    const CitationIndicatorValues values = SectionCitationIndicators("张三", papers, 4, 1);
    EXPECT_EQ(values, (CitationIndicatorValues{"张三", "2", "10", "4", "2.5", "5", "1", "10%"}));

    // With no papers every value is zero. The 3 given as the last argument still yields 0%, not a
    // division by zero.
    const CitationIndicatorValues none = SectionCitationIndicators("张三", {}, 0, 3);
    EXPECT_EQ(none, (CitationIndicatorValues{"张三", "0", "0", "0", "0", "0", "0", "0%"}));
}

TEST(CitationIndicatorsTest, IndicatorTableCellsTakeEscapedValues) {
    const CitationIndicatorValues values = {"A&B<", "2", "10", "4", "2.5", "5", "1", "10%"};
    const std::string table = FillCitationIndicatorCells(CitationIndicatorTableWord(), values);
    // No "{#t5." placeholder may survive the filling.
    EXPECT_EQ(table.find("{#t5."), std::string::npos);
    const test::WordTable read = ReadWordTable(table);
    ASSERT_TRUE(read.parsed) << read.error;
    ASSERT_EQ(read.rows.size(), 8u);
    // The cell reads back as "A&B<", so the filler escaped the markup characters and the document
    // still parses.
    EXPECT_EQ(read.rows[0][1], "A&B<");
    EXPECT_EQ(read.rows[1][0], "H指数");
    EXPECT_EQ(read.rows[7][1], "10%");
}

// Twenty-five entries with a blank name at index 2 and a limit of 20. The table gets a header plus
// 20 rows.
TEST(CitationIndicatorsTest, RankTableSkipsBlankNamesAndStopsAtTwenty) {
    CitationList list;
    for (int i = 0; i < 25; ++i)
        list.push_back({i == 2 ? "  " : " 作者" + IntToStr(i) + " ", 30 - i});
    const test::WordTable read =
        ReadWordTable(CitationRankTableWord(list, "被引作者", "被引次数", 20));
    ASSERT_TRUE(read.parsed) << read.error;
    ASSERT_EQ(read.rows.size(), 21u);
    EXPECT_EQ(read.rows[0], (std::vector<std::string>{"序号", "被引作者", "被引次数"}));
    // The blank entry is skipped, so row 3 shows 作者3 with 27, and the number keeps padding. Names
    // are trimmed.
    EXPECT_EQ(read.rows[3], (std::vector<std::string>{"3", "作者3", "27    "}));
    EXPECT_EQ(read.rows[20][0], "20");
    EXPECT_EQ(read.rows[20][1], "作者20");

    // A limit of 5 gives header plus five rows. An empty list gives the header alone.
    EXPECT_EQ(ReadWordTable(CitationRankTableWord(list, "a", "b", 5)).rows.size(), 6u);
    EXPECT_EQ(ReadWordTable(CitationRankTableWord({}, "a", "b", 20)).rows.size(), 1u);
}

} // namespace
} // namespace korim
