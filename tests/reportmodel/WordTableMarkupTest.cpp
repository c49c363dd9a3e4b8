// Every WordML table the report model writes, checked for the markup readers
// rely on (WordTableProblems); the checker itself is shown to catch each fault.
#include "reportmodel/CitationIndicators.h"
#include "reportmodel/MyFunFlash.h"
#include "reportmodel/MyFunRptMain3Common.h"
#include "reportmodel/RankingTables.h"
#include "reportmodel/ReportFragments.h"
#include "reportmodel/TermItems.h"
#include "tests/reportmodel/WordTableReader.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace korim {
namespace {

using test::WordTableProblems;
using ::testing::IsEmpty;

// Checks each WordML table the report model writes against WordTableProblems, which must report
// nothing, after first asserting that the output holds a table at all. WordTableGrid is pinned to
// exact column widths. The checker itself is proven by hand-built tables that each carry one fault
// and must yield exactly that one problem line. NameCountRows supplies two linked ranking rows as
// the input of the cluster ranking table.
TStringList NameCountRows() {
    TStringList rows;
    rows.Add("<tr><td>1</td><td><a href=\"http://s.example/?q=1\"  target=_blank>清华大学</a>"
             "</td><td>12</td></tr>");
    rows.Add("<tr><td>2</td><td><a href=\"http://s.example/?q=2\"  target=_blank>北京大学</a>"
             "</td><td>7</td></tr>");
    return rows;
}

TEST(WordTableMarkup, EveryTableOfTheReportModel) {
    const std::string years = "<?xml version=\"1.0\"?><RMSCluster><Termset><TermName><![CDATA["
                              "2010]]></TermName><TP><![CDATA[7]]></TP></Termset></RMSCluster>";
    TRecXKData subjects(6);
    const CitationList citations = {{"论文甲", 5}, {"论文乙", 2}};
    RankingTableLayout layout;
    layout.NameHeading = "合作机构";
    layout.CountHeading = "合作次数";
    struct Case {
        const char* name;
        std::function<std::string()> table;
    };
    // Each table is built lazily inside the loop, under its case's trace, so a failure names its
    // table; the [&] lambdas read the locals above, which outlive the loop.
    const std::vector<Case> cases = {
        {"cluster ranking", [] { return NameCountTableWord("Org", NameCountRows()); }},
        {"co-operation ranking",
         [&] {
             return RankingTableWord(layout, {{PlainTextRuns("清华大学"), "3"}});
         }},
        {"citation ranking",
         [&] { return CitationRankTableWord(citations, "论文题目", "被引次数", 20); }},
        {"citation indicators", [] { return CitationIndicatorTableWord(); }},
        {"year counts", [&] { return TMyFunFlash::YearCountTableWord(years); }},
        {"first authors", [] { return TMyFunFlash::FirstAuthorTableWord("40", "10"); }},
        {"subject output", [&] { return TMyFunRptMain3Common::SubjectOutputTableWord(subjects); }},
        {"title block",
         [] { return TMyFunRptMain3Common::TitleBlockWord("", "张三", "石墨烯", "", "", ""); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string table = c.table();
        // WordTableProblems looks only at w:tbl elements, so output without a table would pass the
        // next check with no problems at all.
        ASSERT_NE(table.find("<w:tbl>"), std::string::npos);
        EXPECT_THAT(WordTableProblems(table), IsEmpty());
    }
}

TEST(WordTableMarkup, GridColumnsShareTheTextWidthAsTheCellsDo) {
    // Cell widths are fiftieths of a percent (5000 is full width) and become gridCol widths in the
    // same proportion: 2500 gives 4153, half the width, while 1517 and 1967 give 2520 and 3268.
    // The second argument goes between the elements.
    const std::string grid = WordTableGrid({1517, 1967, 1517}, "\r\n");
    EXPECT_EQ(grid, "<w:tblGrid>\r\n<w:gridCol w:w=\"2520\"/>\r\n<w:gridCol w:w=\"3268\"/>\r\n"
                    "<w:gridCol w:w=\"2520\"/>\r\n</w:tblGrid>");
    EXPECT_EQ(WordTableGrid({2500, 2500}, ""),
              "<w:tblGrid><w:gridCol w:w=\"4153\"/><w:gridCol w:w=\"4153\"/></w:tblGrid>");
}

TEST(WordTableMarkup, TheCheckerFindsEachFault) {
    const std::string start = WordTableBorderedStart("");
    // Two of these cells fill all 5000 of the width and a two-column grid, so the base table is
    // clean and each case below adds just its fault.
    const std::string cell = "<w:tc><w:tcPr><w:tcW w:w=\"2500\" w:type=\"pct\"/></w:tcPr>"
                             "<w:p><w:r><w:t>x</w:t></w:r></w:p></w:tc>";
    const std::string grid = WordTableGrid({2500, 2500}, "");
    const std::string row = "<w:tr>" + cell + cell + "</w:tr>";
    struct Case {
        const char* fault;
        std::string table;
        std::string problem;
    };
    // The order faults are placed against the checker's lists: w:tcMar comes after w:shd in a
    // cell's properties, and w:tblLayout comes after w:tblBorders in the table's, so the earlier
    // element is reported as too late.
    const std::vector<Case> cases = {
        {"no grid", start + "</w:tblPr>" + row + "</w:tbl>",
         "a table does not begin with w:tblPr and w:tblGrid"},
        {"grid too narrow", start + "</w:tblPr>" + WordTableGrid({5000}, "") + row + "</w:tbl>",
         "a row of 2 cells in a grid of 1"},
        {"margins before shading",
         start + "</w:tblPr>" + grid +
             "<w:tr><w:tc><w:tcPr><w:tcMar/><w:shd w:val=\"clear\"/></w:tcPr><w:p/></w:tc>" + cell +
             "</w:tr></w:tbl>",
         "w:shd stands too late in w:tcPr"},
        {"borders after the layout",
         "<w:tbl><w:tblPr><w:tblLayout w:type=\"Fixed\"/><w:tblBorders/></w:tblPr>" + grid + row +
             "</w:tbl>",
         "w:tblBorders stands too late in w:tblPr"},
        {"a centred full-width table",
         "<w:tbl><w:tblPr><w:tblW w:w=\"5000\" w:type=\"pct\"/><w:jc w:val=\"center\"/>"
         "</w:tblPr>" +
             grid + row + "</w:tbl>",
         "a full-width table is aligned"},
        {"vertical alignment to the right",
         start + "</w:tblPr>" + grid +
             "<w:tr><w:tc><w:tcPr><w:vAlign w:val=\"right\"/></w:tcPr><w:p/></w:tc>" + cell +
             "</w:tr></w:tbl>",
         "w:vAlign right"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fault);
        // ElementsAre demands exactly one problem, so a fault that also trips another check fails
        // its case.
        EXPECT_THAT(WordTableProblems(c.table), ::testing::ElementsAre(c.problem));
    }
    // The same table without a fault yields nothing, so each problem above comes from its fault
    // alone.
    EXPECT_THAT(WordTableProblems(start + "</w:tblPr>" + grid + row + "</w:tbl>"), IsEmpty());
}

} // namespace
} // namespace korim
