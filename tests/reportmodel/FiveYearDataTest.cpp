/*
 * Checks how five-year counts and queries are stored per database and turned into HTML tables and
 * bar charts. SetFiveYearCounts and SetFiveYearQueries fill a FiveYearTables value under one of
 * nine database names, the Get functions read it back by name and year, and the Html functions
 * turn it, or nine totals, into markup whose count cells link to the search page. Failed or
 * missing counts must read "未取得数据" and draw no bar. The fixture sets the search link base and its
 * settings guard puts it back; Between and YearCells cut rendered markup into cell texts so tests
 * compare lists.
 */
#include "reportmodel/FiveYearData.h"

#include "common/settings/Settings.h"
#include "platform/Text.h"
#include "tests/support/PlatformOverrides.h"
#include "tests/support/ScopedSettings.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace korim {
namespace {

using Nine = std::array<std::int32_t, 9>;

// Count links are this base followed by a database code, "&q=" and the encoded query, as the
// expected cells below spell out.
constexpr const char* kLinkBase = "http://site.test/s/R.aspx?src=C1&c=";

// Empty five-year tables of the test's own and a known link base, put back
// afterwards.
class FiveYearData : public ::testing::Test {
protected:
    // Members are built before the body runs, so settings_ already exists when SearchLinkBase is
    // set and can put the setting back when the fixture goes.
    FiveYearData() { SearchLinkBase.Set(kLinkBase); }

    // Starts empty in each test; tests change it only through the Set, Mark and Clear functions.
    FiveYearTables tables_;

    // The texts between each start marker and the next end marker, in order.
    static std::vector<std::string> Between(const std::string& text, const std::string& start,
                                            const std::string& end) {
        std::vector<std::string> out;
        // Pos returns a 1-based position and 0 when nothing is found, which ends the loop; each
        // further search starts one past the last hit. Example: in "<td>5</td>" the start "<td>"
        // is at 1, from is 5, the end is at 6, and Copy(text, 5, 1) gives "5".
        for (size_t at = Pos(start, text); at != 0; at = Pos(start, text, at + 1)) {
            const size_t from = at + start.size();
            const size_t to = Pos(end, text, from);
            // A start with no end after it adds nothing, so a cut-off cell is dropped rather than
            // read to the end of the text.
            if (to != 0)
                out.push_back(
                    Copy(text, static_cast<long long>(from), static_cast<long long>(to - from)));
        }
        return out;
    }

    // The cells of the year rows of a five-year table.
    static std::vector<std::string> YearCells(const std::string& table) {
        // The slice runs from the end of the header row to the close of the inner table. Header
        // cells are <th> and year labels are <td class="time">, neither of which matches "<td>",
        // so only the nine count cells of each of the five year rows come back, 45 in all.
        const size_t from = Pos("\r\n\t</tr>", table);
        const size_t to = Pos("</table></td></tr>", table);
        return Between(Copy(table, static_cast<long long>(from), static_cast<long long>(to - from)),
                       "<td>", "</td>");
    }

private:
    test::ScopedSettings settings_;
};

TEST_F(FiveYearData, EntriesAreFoundByNameInAnyCaseAndReadInCalendarOrder) {
    // Counts go newest first: 50 is the current year (index 5) and -1 the oldest (index 1).
    SetFiveYearCounts(tables_, "MDS_HuiYi", 50, 40, 30, 20, -1);
    SetFiveYearQueries(tables_, "MDS_qikan,MDS_Other", "y0", "y1", "y2", "y3", "-1");

    for (const char* name : {"mds_huiyi", "MDS_HUIYI", "MDS_HuiYi"}) {
        EXPECT_EQ(GetFiveYearCount(tables_, name, 5), 50) << name; // the current year
        EXPECT_EQ(GetFiveYearCount(tables_, name, 2), 20) << name;
    }
    EXPECT_EQ(GetFiveYearCount(tables_, "mds_huiyi", 1), 0) << "a stored -1 reads 0";
    // Only year indexes 1 to 5 hold values; index 0, index 6 and the unknown mds_pesh all read 0
    // rather than failing.
    EXPECT_EQ(GetFiveYearCount(tables_, "mds_huiyi", 0), 0);
    EXPECT_EQ(GetFiveYearCount(tables_, "mds_huiyi", 6), 0);
    EXPECT_EQ(GetFiveYearCount(tables_, "mds_pesh", 5), 0);

    // Only the first name of a comma list is stored, so looking up the whole list finds nothing.
    EXPECT_EQ(GetFiveYearQuery(tables_, "mds_qikan", 5), "y0")
        << "stored under the name before the comma";
    EXPECT_EQ(GetFiveYearQuery(tables_, "mds_qikan", 2), "y3");
    EXPECT_EQ(GetFiveYearQuery(tables_, "mds_qikan", 1), "0") << "a stored -1 reads 0";
    EXPECT_EQ(GetFiveYearQuery(tables_, "mds_qikan", 6), "0");
    EXPECT_EQ(GetFiveYearQuery(tables_, "mds_qikan,mds_other", 5), "0");

    // The raw table keeps the name lowercased and the -1 as given; only the reading functions turn
    // -1 into 0. Conferences sit in slot 2 and the journals' query in slot 0.
    const FiveYearCountTable counts = tables_.LastFiveYearCounts.Get();
    EXPECT_EQ(counts[2].DbName, "mds_huiyi");
    EXPECT_EQ(counts[2].Counts, (std::array<std::int32_t, 5>{50, 40, 30, 20, -1}));
    EXPECT_EQ(tables_.LastFiveYearQueries.Get()[0].DbName, "mds_qikan");
}

TEST_F(FiveYearData, NamesOutsideTheNineChangeNothing) {
    // MDS_Vorel takes a slot (its 5 becomes the maximum), while MDS_rss, the empty name and, for
    // queries, mds_enpsqk find none.
    SetFiveYearCounts(tables_, "MDS_Vorel", 1, 2, 3, 4, 5);
    const FiveYearCountTable before = tables_.LastFiveYearCounts.Get();
    SetFiveYearCounts(tables_, "MDS_rss", 9, 9, 9, 9, 9);
    SetFiveYearCounts(tables_, "", 9, 9, 9, 9, 9);
    SetFiveYearQueries(tables_, "mds_enpsqk", "a", "b", "c", "d", "e");

    const FiveYearCountTable after = tables_.LastFiveYearCounts.Get();
    for (size_t i = 0; i < after.size(); ++i) {
        EXPECT_EQ(after[i].DbName, before[i].DbName) << i;
        EXPECT_EQ(after[i].Counts, before[i].Counts) << i;
    }
    for (const lastFiveYearDataQry& entry : tables_.LastFiveYearQueries.Get())
        EXPECT_EQ(entry.DbName, "");
    // 5 rather than 9 shows the counts of MDS_rss and of the empty name were not stored anywhere.
    EXPECT_EQ(MaxFiveYearCount(tables_), 5);
}

// Height is value / scale as a percent, rounded to a whole number with halves to the even one; a
// zero value, a zero scale or a result that rounds to 0 is written as "1px". Example: 10 / 11 =
// 90.9 gives "91%", 3 / 8 = 37.5 gives "38%".
TEST(FiveYearFragments, BarHeights) {
    struct Case {
        std::int32_t value, scale;
        const char* expected;
    };
    const std::vector<Case> cases = {
        {10, 11, "91%"},  {0, 11, "1px"},  {5, 0, "1px"},
        {11, 11, "100%"}, {1, 8, "12%"},   // 12.5: a tie goes to the even neighbour
        {3, 8, "38%"},    {1, 300, "1px"}, // rounds to 0
    };
    for (const Case& c : cases)
        EXPECT_EQ(BarHeightText(c.value, c.scale), c.expected) << c.value << "/" << c.scale;
}

TEST(FiveYearFragments, AnyNonZero) {
    // Any entry other than 0 counts, negatives included.
    EXPECT_FALSE(AnyNonZero(Nine{}));
    EXPECT_TRUE(AnyNonZero(Nine{0, 0, 0, 0, 0, 0, 0, 0, -3}));
}

TEST_F(FiveYearData, CountCellsLinkToTheSearchPage) {
    // A "0" count comes back bare with no link. Otherwise the anchor holds the link base, a
    // database code that is not the second argument as given (204 gives 101, 111 gives 202), and
    // the query percent-encoded byte by byte, with non-ASCII text as UTF-8 and even '-' and
    // parentheses escaped; two spaces precede TARGET.
    EXPECT_EQ(CountLinkCell("K:\"主题\" AND Y:2012", "204", "0"), "0");
    EXPECT_EQ(CountLinkCell("K:\"主题\" AND Y:2012", "204", "12"),
              "<a HREF=http://site.test/s/R.aspx?src=C1&c=101&q="
              "K%3A%22%E4%B8%BB%E9%A2%98%22%20AND%20Y%3A2012  TARGET=_BLANK>12</a>");
    EXPECT_EQ(CountLinkCell("(a-b)", "111", "7"),
              "<a HREF=http://site.test/s/R.aspx?src=C1&c=202&q=%28a%2Db%29  TARGET=_BLANK>7</a>");
}

TEST_F(FiveYearData, AfterClearingEveryBarIsOnePixelAndEveryCellPlain) {
    SetFiveYearCounts(tables_, "MDS_qikan", 9, 9, 9, 9, 9);
    SetFiveYearQueries(tables_, "MDS_qikan", "q1", "q2", "q3", "q4", "q5");
    // Only the counts are cleared; the queries stay. MaxFiveYearCount then reads 1, not 0, and
    // each of the 45 bars (nine databases over five years) is the 1px minimum.
    ClearFiveYearData(tables_.LastFiveYearCounts);

    EXPECT_EQ(MaxFiveYearCount(tables_), 1);
    const std::string chart = FiveYearBarChartHtml(tables_, "");
    const std::vector<std::string> heights = Between(chart, "<div style=\"height:", ";\"");
    EXPECT_EQ(heights, std::vector<std::string>(45, "1px"));

    const std::string table = FiveYearTableHtml(tables_, "");
    EXPECT_EQ(Pos("<a ", table), 0u) << "queries stay, but a 0 count is never linked";
    // Every year-row count cell is a bare "0".
    EXPECT_EQ(YearCells(table), std::vector<std::string>(45, "0"));
}

TEST_F(FiveYearData, FiveYearTableRunsFromTheOldestYearDown) {
    // With now fixed in 2012 the five years are 2008 to 2012, listed oldest first even though the
    // counts were given newest first.
    test::ScopedFixedNow now(DateTime{2012, 3, 4});
    SetFiveYearCounts(tables_, "MDS_HuiYi", 5, 4, 3, 2, 0);
    SetFiveYearQueries(tables_, "MDS_HuiYi", "q2012", "q2011", "q2010", "q2009", "q2008");

    const std::string table = FiveYearTableHtml(tables_, "表 1.1");
    EXPECT_EQ(Between(table, "<td class=\"time\">", "</td>"),
              (std::vector<std::string>{"2008年", "2009年", "2010年", "2011年", "2012年"}));
    // Column 3 of each row is the conferences' count.
    const std::vector<std::string> cells = YearCells(table);
    ASSERT_EQ(cells.size(), 45u);
    EXPECT_EQ(cells[2], "0");
    // Cells run row by row, nine per year: index 9 + 2 is 2009's conferences count, 2, linked with
    // code 103 and 2009's query, while 2008's 0 at index 2 stays bare.
    EXPECT_EQ(cells[9 + 2],
              "<a HREF=" + std::string(kLinkBase) + "103&q=q2009  TARGET=_BLANK>2</a>");
    EXPECT_EQ(cells[36 + 2],
              "<a HREF=" + std::string(kLinkBase) + "103&q=q2012  TARGET=_BLANK>5</a>");

    // The five-year table is shown (display:block), its header opens with an empty corner cell,
    // and a non-empty caption adds a closing caption row.
    EXPECT_TRUE(
        StartsText("<div name=\"TableFiveYear\" style=\"display:block\" ><table class=\"tableall\">"
                   "   <tr>      <td><table  class=\"table4\" cellspacing=\"1\" cellpadding=\"5\">"
                   "\r\n\t<tr>\r\n\t\t<th>&nbsp;</th>\r\n\t\t<th>期刊</th>",
                   table));
    EXPECT_TRUE(EndsText("<td>0</td></tr></table></td></tr><tr><td> <center><samp>表 1.1</samp>"
                         "</center> </td> </tr></table></div name=\"TableFiveYear\">",
                         table));
}

TEST_F(FiveYearData, FiveYearChartShowsEachYearScaledToTheLargestCount) {
    // Even on the year's last day the columns are 2008 to 2012, so the year alone picks them.
    test::ScopedFixedNow now(DateTime{2012, 12, 31});
    SetFiveYearCounts(tables_, "MDS_enps_huiyi", 20, 0, 0, 0, 10);

    const std::string chart = FiveYearBarChartHtml(tables_, "");
    EXPECT_EQ(Between(chart, "<td class=\"td3\">", "</td>"),
              (std::vector<std::string>{"2008年", "2009年", "2010年", "2011年", "2012年"}));
    // Scale 22: the current year's 20 reaches 91 of 100 pixels, the oldest year's 10 45.
    const std::vector<std::string> heights = Between(chart, "<div style=\"height:", ";\"");
    ASSERT_EQ(heights.size(), 45u);
    // Bars go year by year, nine per year, so index 8 is 2008's ninth database (foreign
    // conferences, div_chart9) and 44 is 2012's: 10 / 22 = 45.45 rounds to 45 and 20 / 22 = 90.9
    // to 91.
    EXPECT_EQ(heights[8], "45px");
    EXPECT_EQ(heights[44], "91px");
    // Each bar's title carries the database name and its count; 2012's is 20.
    EXPECT_EQ(Between(chart, "title=\"外文会议", "篇\"").back(), "20");
    // Five year charts and the three legend lines.
    EXPECT_EQ(FindAll(chart, "\r\n").size(), 7u);
    EXPECT_NE(Pos("div_chart9\"></div>外文会议</td></tr><tr>", chart), 0u);
    // An empty caption adds no caption row; "图" adds one at the end.
    EXPECT_TRUE(EndsText("2012年</td></tr></table></td></tr></table>", chart)) << "no caption row";
    EXPECT_TRUE(EndsText("<tr><td> <center><samp>图</samp></center> </td> </tr></table>",
                         FiveYearBarChartHtml(tables_, "图")));
}

TEST_F(FiveYearData, YearChartOfOneYear) {
    SetFiveYearCounts(tables_, "MDS_qikan", 10, 0, 0, 0, 0);
    // The nine counts are passed in directly, in column order from journals to foreign
    // conferences. 10 reaches 91px and 3 reaches 27px, as a scale of 11 gives: 10 / 11 = 90.9 and
    // 3 / 11 = 27.3.
    const std::string chart = YearBarChartHtml(tables_, Nine{10, 0, 0, 0, 0, 0, 0, 0, 3});
    EXPECT_TRUE(
        StartsText("<table class=\"table3\" border=\"0\" cellpadding=\"0\" cellspacing=\"0\"> "
                   "\r\n<tr valign=\"top\" style=\"height:120px;\"><td class=\"td2\" "
                   "title=\"期刊10篇\"><div style=\"height:91px;\" class=\"div_chart_s "
                   "div_chart1\">&nbsp;</div></td><td class=\"td2\" title=\"学位0篇\">",
                   chart));
    EXPECT_TRUE(EndsText("<td class=\"td2\" title=\"外文会议3篇\"><div style=\"height:27px;\" "
                         "class=\"div_chart_s div_chart9\">&nbsp;</div></td></tr>  </table>",
                         chart));
}

TEST_F(FiveYearData, TotalsArePlacedFromReportOrderIntoDatabaseColumns) {
    // Report order: achievements, patents, journals, theses, conferences, standards,
    // laws, foreign journals, foreign conferences.
    const Nine totals = {1, 2, 3, 4, 5, 6, 7, 8, 9};
    // Queries are in column order while totals are in report order: totals[0] (achievements, 1)
    // lands in the fourth column with queries[3] "cg" and code 104, and totals[2] (journals, 3) in
    // the first.
    const std::array<std::string, 9> queries = {"qk", "xw", "hy", "cg", "zl",
                                                "bz", "fl", "wq", "wh"};

    const std::string table = TotalTableHtml(queries, totals, "");
    std::vector<std::string> numbers;
    for (const std::string& cell : Between(table, "  TARGET=_BLANK>", "</a>"))
        numbers.push_back(cell);
    EXPECT_EQ(numbers, (std::vector<std::string>{"3", "4", "5", "1", "2", "6", "7", "8", "9"}));
    EXPECT_NE(
        Pos("<td><a HREF=" + std::string(kLinkBase) + "104&q=cg  TARGET=_BLANK>1</a></td>", table),
        0u);
    // The totals table starts hidden (display:none) and its single data row is labelled 统合统计.
    EXPECT_TRUE(StartsText(
        "<div name=\"TableTotal\" style=\"display:none\" ><table class=\"tableall\">", table));
    EXPECT_NE(Pos("\r\n\t</tr><tr><td>统合统计</td><td>", table), 0u);
    EXPECT_TRUE(EndsText("</td></tr></table></td></tr></table></div name=\"TableTotal\">", table));
    EXPECT_TRUE(
        EndsText("</td></tr></table></td></tr><tr><td> <center><samp>总</samp></center> </td> "
                 "</tr></table></div name=\"TableTotal\">",
                 TotalTableHtml(queries, totals, "总")));

    const std::string chart = TotalBarChartHtml(queries, totals);
    ASSERT_TRUE(StartsText(table, chart)) << "the hidden table comes first";
    // Positions are 1-based, so table.size() + 1 is the first character after the table.
    const std::string bars = CopyFrom(chart, static_cast<long long>(table.size()) + 1);
    // Scale 9 + 1 = 10.
    EXPECT_EQ(Between(bars, "<div style=\"height:", ";\""),
              (std::vector<std::string>{"30px", "40px", "50px", "10px", "20px", "60px", "70px",
                                        "80px", "90px"}));
    EXPECT_TRUE(
        StartsText("<table class=\"table1\" border=\"0\" cellpadding=\"0\" cellspacing=\"0\"> "
                   "\r\n<tr valign=\"top\" class=\"tr2\"><td class=\"td2\"><a HREF=",
                   bars));
    EXPECT_TRUE(EndsText(
        "</tr> <tr style=\"height:20px;\"><td class=\"td2\">期刊</td><td class=\"td2\">学位"
        "</td><td class=\"td2\">会议</td><td class=\"td2\">成果</td><td class=\"td2\">专利"
        "</td><td class=\"td2\">标准</td><td class=\"td2\">法律法规</td><td class=\"td2\">"
        "外文期刊</td><td class=\"td2\">外文会议</td></tr>  </table>",
        bars));
}

TEST_F(FiveYearData, TotalsChartOfZerosHasOnePixelBarsAndPlainNumbers) {
    // Empty queries and nine zeros: every bar is the 1px minimum and no number is linked.
    const std::string chart = TotalBarChartHtml({}, Nine{});
    EXPECT_EQ(Between(chart, "<div style=\"height:", ";\""), std::vector<std::string>(9, "1px"));
    EXPECT_EQ(Pos("<a ", chart), 0u);
    // Cut off before the label row, so Between sees only the nine bar cells, each of which starts
    // with its bare number.
    const std::string bars = Copy(chart, 1, static_cast<long long>(Pos("</tr> <tr style", chart)));
    EXPECT_EQ(Between(bars, "<td class=\"td2\">", "<div"), std::vector<std::string>(9, "0"));
}

// A count the service did not give is no 0: its columns in the totals and
// five-year tables and charts read "未取得数据" and draw no bar, while the
// other columns keep their counts and links.
TEST_F(FiveYearData, FailedDatabasesReadNoDataInsteadOfACount) {
    test::ScopedFixedNow now(DateTime{2012, 3, 4});
    // FailedDatabases is indexed by column, unlike the totals: 0 is journals and 4 patents, so
    // totals[2] (3) and totals[1] (2) are the ones replaced.
    FailedDatabases failed{};
    failed[0] = true; // journals
    failed[4] = true; // patents
    const Nine totals = {1, 2, 3, 4, 5, 6, 7, 8, 9};
    const std::array<std::string, 9> queries = {"qk", "xw", "hy", "cg", "zl",
                                                "bz", "fl", "wq", "wh"};
    SetFiveYearCounts(tables_, "MDS_XueWei", 4, 3, 2, 1, 1);
    SetFiveYearQueries(tables_, "MDS_XueWei", "a", "b", "c", "d", "e");

    const std::string table = TotalTableHtml(queries, totals, "", failed);
    // Seven linked numbers remain in column order, without the two failed columns, and each failed
    // column shows the no-data text instead.
    EXPECT_EQ(Between(table, "  TARGET=_BLANK>", "</a>"),
              (std::vector<std::string>{"4", "5", "1", "6", "7", "8", "9"}));
    EXPECT_EQ(FindAll(table, "<td>未取得数据</td>").size(), 2u);
    EXPECT_EQ(Pos(">3</a>", table), 0u) << "the failed journals' total is not shown";

    const std::string chart = TotalBarChartHtml(queries, totals, failed);
    const std::string bars = CopyFrom(chart, static_cast<long long>(table.size()) + 1);
    EXPECT_EQ(Between(bars, "<div style=\"height:", ";\"").size(), 7u) << "no bar for a failure";
    // Journals are the first column, so the bars row opens with a no-data cell where its bar would
    // be.
    EXPECT_TRUE(StartsText("<table class=\"table1\" border=\"0\" cellpadding=\"0\" "
                           "cellspacing=\"0\"> \r\n<tr valign=\"top\" class=\"tr2\"><td "
                           "class=\"td2\">未取得数据</td><td class=\"td2\"><a HREF=",
                           bars));

    // Marking is by name in any case, using the first name of a comma list; MDS_None finds no
    // database and marks nothing. Journals (column 0) and patents (column 4) must then read no
    // data in every year row.
    MarkFiveYearCountsMissing(tables_, "mds_qikan");
    MarkFiveYearCountsMissing(tables_, "MDS_ZhuanLi,MDS_Other");
    MarkFiveYearCountsMissing(tables_, "MDS_None");
    const std::vector<std::string> cells = YearCells(FiveYearTableHtml(tables_, ""));
    ASSERT_EQ(cells.size(), 45u);
    for (size_t cell = 0; cell < cells.size(); ++cell)
        EXPECT_EQ(cells[cell] == "未取得数据", cell % 9 == 0 || cell % 9 == 4) << cell;
    // 2008's theses count of 1 is still linked.
    EXPECT_NE(Pos("TARGET=_BLANK>", cells[1]), 0u);

    const std::string yearChart = FiveYearBarChartHtml(tables_, "");
    // 45 bars less the ten of the two missing columns; each missing one leaves an empty cell
    // titled with the database and the no-data text.
    EXPECT_EQ(Between(yearChart, "<div style=\"height:", ";\"").size(), 35u);
    EXPECT_EQ(FindAll(yearChart, "title=\"期刊未取得数据\"></td>").size(), 5u);
    // 2012's theses count, 4, is still drawn.
    EXPECT_EQ(Between(yearChart, "title=\"学位", "篇\"").back(), "4");
}

} // namespace
} // namespace korim
