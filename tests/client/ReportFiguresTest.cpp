// Figures read back from saved report files, the comparison page built from
// them, the spreadsheet files (read back by an independent reader) and the
// saving and history helpers.
#include "client/ReportFigures.h"
#include "client/ComparePage.h"
#include "client/FigureWorkbook.h"
#include "client/MainFrame.h"
#include "client/SavedReports.h"
#include "common/pages/MhtWriter.h"
#include "platform/Clock.h"
#include "platform/Files.h"
#include "platform/IniFile.h"
#include "platform/Text.h"
#include "tests/support/ScopedFileModesHold.h"
#include "tests/support/TestSupport.h"
#include "tests/support/WorkbookReader.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <sys/stat.h>
#include <system_error>

namespace korim {
namespace {

// A totals row: label cell and nine count cells.
std::string TotalsTable(const std::vector<std::string>& cells) {
    std::string row = "<tr><td>统合统计</td>";
    for (const auto& c : cells)
        row += "<td>" + c + "</td>";
    return "<table><tr><th>a</th></tr><tr><th>b</th></tr>" + row + "</tr></table>";
}

std::string FiveYearRows(int firstYear, int base) {
    std::string rows;
    for (int y = 0; y < 5; ++y) {
        rows += "<tr><td class=\"time\">" + std::to_string(firstYear + y) + "</td>";
        for (int c = 0; c < 9; ++c)
            rows += "<td>" + std::to_string(base + y * 10 + c) + "</td>";
        rows += "</tr>";
    }
    return rows;
}

std::string FiveYearTable(int firstYear, int base) {
    return "<table><tr><th>a</th></tr><tr><th>b</th></tr>" + FiveYearRows(firstYear, base) +
           "</table>";
}

std::string Link(const std::string& count) {
    return "<a HREF=\"http://x/s?q=1\"  TARGET=_BLANK>" + count + "</a>";
}

std::string ClassicTotals(const std::vector<std::string>& cells) {
    return "<div name=\"TableTotal\" style=\"display:none\" >" + TotalsTable(cells) +
           "</div name=\"TableTotal\">";
}
std::string ClassicFiveYears(int firstYear, int base) {
    return "<div name=\"TableFiveYear\" style=\"display:block\" >" +
           FiveYearTable(firstYear, base) + "</div name=\"TableFiveYear\">";
}
std::string Abstract(const std::string& kind) {
    return "<div name=\"RptAbstract\" style=\"display:none\" >" + kind +
           ";a=b</div name=\"RptAbstract\">";
}

std::vector<std::string> Counts(int base) {
    std::vector<std::string> cells;
    for (int c = 0; c < 9; ++c)
        cells.push_back(Link(std::to_string(base + c)));
    return cells;
}

std::string WordReport(const std::string& kind, int base) {
    std::string cells;
    for (int c = 0; c < 9; ++c)
        cells += "<w:t><![CDATA[" + std::to_string(base + c) + "]]></w:t>";
    return Utf8Encode("<w:document><!--RptType" + kind + "-->x<!--TableTotal-->" + cells +
                      "<!--EndTableTotal--></w:document>");
}

class ReportFiguresTest : public ::testing::Test {
protected:
    std::string Write(const std::string& name, const std::string& text) {
        const std::string path = dir.path() + name;
        EXPECT_TRUE(WriteFileBytes(path, text));
        return path;
    }
    test::TempDir dir;
};

// CellCount reads the number inside a linked cell or from plain digits. Text with no number, such
// as "无", and an empty cell both count as 0.
TEST_F(ReportFiguresTest, CellsCountLinksAndTextAndParseRows) {
    EXPECT_EQ(CellCountText(Link("42")), "42");
    EXPECT_EQ(CellCount(Link("42")), 42);
    EXPECT_EQ(CellCount("7"), 7);
    // Text that holds no number is counted as 0, in the same way as an empty cell.
    EXPECT_EQ(CellCount("无"), 0);
    EXPECT_EQ(CellCount(""), 0);

    TRptNineData parser;
    TRecNineData rows;
    // With no rows at all, MaxRowCount gives 1 rather than 0.
    EXPECT_EQ(parser.MaxRowCount(rows), 1);
    // ParseTotalRow skips the label cell. Each later cell's inner markup is stored as it is, so
    // cell [0] is "1" and cell [1] keeps the whole link markup for "900".
    parser.ParseTotalRow("<td>label</td><td>1</td><td>" + Link("900") + "</td>", rows);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0][0], "1");
    EXPECT_EQ(rows[0][1], Link("900"));
    EXPECT_EQ(rows[0][8], ""); // a missing cell is empty
    // The largest count is read through the links, so the linked 900 wins over the plain 1.
    EXPECT_EQ(parser.MaxRowCount(rows), 900);

    TRecFvNineData blocks;
    // Every five-year block that is parsed adds one entry. Each entry holds five rows of nine
    // cells.
    parser.ParseFiveYearBlock(FiveYearRows(2020, 100), blocks);
    ASSERT_EQ(blocks.size(), 1u);
    EXPECT_EQ(blocks[0][0][0], "100"); // the year cell is not a count cell
    EXPECT_EQ(blocks[0][4][8], "148");
    // MaxBlockCount scans every row of every block: 148 is the last row's last count (100 + 4*10 +
    // 8).
    EXPECT_EQ(parser.MaxBlockCount(blocks), 148);
}

TEST_F(ReportFiguresTest, ComparisonReadsClassicAnalysisAndWordReports) {
    // A classic report with two totals blocks: the second one counts.
    const auto classic =
        Write("classic.htm", Abstract("3") + ClassicTotals(Counts(1)) + ClassicTotals(Counts(500)) +
                                 ClassicFiveYears(2019, 10));
    // ReadCompareFigures keeps one totals block. With two blocks in the file, the second one wins,
    // so cell 0 reads 500 and not 1.
    const auto figures = ReadCompareFigures(classic);
    ASSERT_TRUE(figures.hasTotals);
    // kindText is the whole abstract text, including what follows the semicolon.
    EXPECT_EQ(figures.kindText, "3;a=b");
    EXPECT_EQ(CellCountText(figures.totals[0]), "500");
    ASSERT_TRUE(figures.hasFiveYears);
    // Row 2, cell 1 of a block built from base 10 is 10 + 2*10 + 1 = 31.
    EXPECT_EQ(figures.fiveYears[2][1], "31");
    // The years come from the rows' year cells: 2019 in the first row through 2023 in the fifth.
    EXPECT_EQ(figures.years[0], 2019);
    EXPECT_EQ(figures.years[4], 2023);

    // The analysis form uses a TableTotal div with no style attribute. It has no abstract and no
    // five-year div, so it yields totals only, with an empty kind.
    const auto analysis =
        Write("analysis.htm",
              "<div name=\"TableTotal\">" + TotalsTable(Counts(7)) + "</div name=\"TableTotal\">");
    const auto a = ReadCompareFigures(analysis);
    ASSERT_TRUE(a.hasTotals);
    EXPECT_FALSE(a.hasFiveYears);
    EXPECT_EQ(a.kindText, "");

    // The ".DOC" extension in capitals is still read as a word-processing report. Its counts are
    // plain text, so totals[8] is "28" (20 + 8).
    const auto word = ReadCompareFigures(Write("w.DOC", WordReport("1", 20)));
    ASSERT_TRUE(word.hasTotals);
    EXPECT_EQ(word.kindText, "1");
    EXPECT_EQ(word.totals[8], "28");

    // Both a page and a word document without any figure markers are readable and simply have no
    // totals.
    for (const auto& [name, text] : std::vector<std::pair<std::string, std::string>>{
             {"none.htm", "<html>no figures</html>"}, {"none.doc", Utf8Encode("<w:document/>")}}) {
        const auto f = ReadCompareFigures(Write(name, text));
        EXPECT_TRUE(f.readable) << name;
        EXPECT_FALSE(f.hasTotals) << name;
    }
    // A missing file is the one case marked unreadable. This keeps it apart from a file that has
    // no figures.
    EXPECT_FALSE(ReadCompareFigures(dir.path() + "gone.htm").readable);
}

// LoadReportTables collects every classic totals/five-year pair in the file, while the comparison
// keeps only one.
TEST_F(ReportFiguresTest, ExportReadsOnlyClassicPairs) {
    TRecNineData rows;
    TRecFvNineData blocks;
    std::vector<std::array<int, 5>> years;
    const auto two = Write("two.htm", ClassicTotals(Counts(1)) + ClassicFiveYears(2018, 0) +
                                          ClassicTotals(Counts(2)) + ClassicFiveYears(2018, 50));
    // Two pairs give two rows, two blocks and two year arrays. The second array starts at 2018, so
    // index 4 is 2022.
    ASSERT_EQ(LoadReportTables(two, rows, blocks, years), ReportTablesRead::Read);
    EXPECT_EQ(rows.size(), 2u);
    EXPECT_EQ(blocks.size(), 2u);
    ASSERT_EQ(years.size(), 2u);
    EXPECT_EQ(years[1][4], 2022);

    const auto analysis = Write("a.htm", "<div name=\"TableTotal\">" + TotalsTable(Counts(7)) +
                                             "</div name=\"TableTotal\">");
    // The export does not take the analysis form. It reports NoTables and empties rows, which
    // still held the two rows from the call before.
    EXPECT_EQ(LoadReportTables(analysis, rows, blocks, years), ReportTablesRead::NoTables);
    EXPECT_TRUE(rows.empty());
    // A file it cannot read is no file without tables.
    EXPECT_EQ(LoadReportTables(dir.path() + "gone.htm", rows, blocks, years),
              ReportTablesRead::Unreadable);
}

// A classic report saved as an archive gives the comparison and the export
// what the same report saved as a page gives; an archive cut short is read as
// the bytes it is, which hold no figures.
TEST_F(ReportFiguresTest, AnArchivedReportGivesTheFiguresOfItsPage) {
    // The page declares gb2312 in its head. Its second totals block starts at 300, so that is the
    // block whose figures must survive the archive.
    const std::string page = "<html><head><meta http-equiv=\"Content-Type\" content=\"text/html; "
                             "charset=gb2312\"></head><body>" +
                             Abstract("2") + ClassicTotals(Counts(1)) + ClassicFiveYears(2018, 0) +
                             ClassicTotals(Counts(300)) + ClassicFiveYears(2018, 50) +
                             "</body></html>";
    // The Chinese file name also checks that paths with non-ASCII characters can be saved and read
    // back.
    const std::string htm = Write("甲.htm", page);
    const std::string mht = dir.path() + "甲.mht";
    // SaveBrowserAsMht packs the page into an archive file. Its error text is printed if the save
    // fails.
    const MhtSaveResult saved = SaveBrowserAsMht(htm, mht);
    ASSERT_TRUE(saved.saved) << saved.error;
    const std::string archive = ReadFileBytes(mht).value_or("");
    // The archive is cut just before its last "--" marker, so it ends part-way through.
    const std::string cut = Write("cut.mht", archive.substr(0, archive.rfind("--")));

    const CompareFigures fromPage = ReadCompareFigures(htm);
    const CompareFigures fromArchive = ReadCompareFigures(mht);
    ASSERT_TRUE(fromArchive.hasTotals);
    EXPECT_EQ(fromArchive.kindText, fromPage.kindText);
    EXPECT_EQ(fromArchive.totals, fromPage.totals);
    // 308 is 300 + 8, the last cell of the second totals block.
    EXPECT_EQ(CellCountText(fromArchive.totals[8]), "308");
    ASSERT_TRUE(fromArchive.hasFiveYears);
    EXPECT_EQ(fromArchive.fiveYears, fromPage.fiveYears);
    EXPECT_EQ(fromArchive.years, fromPage.years);
    const CompareFigures fromCut = ReadCompareFigures(cut);
    EXPECT_TRUE(fromCut.readable);
    EXPECT_FALSE(fromCut.hasTotals);

    // The export is compared the same way: both forms must fill equal rows, blocks and years.
    TRecNineData rows, archiveRows;
    TRecFvNineData blocks, archiveBlocks;
    std::vector<std::array<int, 5>> years, archiveYears;
    ASSERT_EQ(LoadReportTables(htm, rows, blocks, years), ReportTablesRead::Read);
    ASSERT_EQ(LoadReportTables(mht, archiveRows, archiveBlocks, archiveYears),
              ReportTablesRead::Read);
    EXPECT_EQ(archiveRows.size(), 2u);
    EXPECT_EQ(archiveRows, rows);
    EXPECT_EQ(archiveBlocks, blocks);
    EXPECT_EQ(archiveYears, years);
    // The cut archive is still a readable file, so it gives NoTables and not Unreadable.
    EXPECT_EQ(LoadReportTables(cut, rows, blocks, years), ReportTablesRead::NoTables);
}

TEST(ComparePageTest, TablesChartsNamesAndSections) {
    // The clock is fixed so the page's date is known: 2024-03-01. It is cleared right after the
    // build so later tests see the real time again.
    SetFixedNow({2024, 3, 1, 10, 0, 0, 0});
    CompareData data;
    data.kind = 3;
    data.firstYear = 2020;
    // The first report's 40-character name appears in full in the page head. In the table and in
    // the chart it is cut to 30 characters followed by "...".
    const std::string longName(40, 'n');
    for (int r = 0; r < 10; ++r) {
        data.names.push_back(r == 0 ? longName : "r" + std::to_string(r));
        TAryNineData row{};
        // Report 1 holds the text "abc" instead of a linked count. The other reports hold r*10,
        // and their cells 1 to 8 stay empty.
        row[0] = r == 1 ? "abc" : Link(std::to_string(r * 10));
        data.rows.push_back(row);
    }
    std::string page = BuildComparePage(data);
    ClearFixedNow();
    EXPECT_NE(page.find("<dd>2024-03-01</dd>"), std::string::npos);
    EXPECT_NE(page.find(longName + "、r1"), std::string::npos); // in full in the head
    EXPECT_NE(page.find(std::string(30, 'n') + "...</td>"), std::string::npos);
    EXPECT_NE(page.find(std::string(30, 'n') + "...<br/>"), std::string::npos);
    EXPECT_NE(page.find("表1.1 主题科研产出综合对比表"), std::string::npos);
    EXPECT_NE(page.find("<td>abc</td>"), std::string::npos); // text kept in the table
    // A cell with no number is still titled with its text in the chart, but its bar is only 1px
    // high.
    EXPECT_NE(page.find("title=\"abc\"><div style=\"height:1px;\""), std::string::npos);
    // Report 9's count of 90 is the largest, so its bar is 100% high.
    EXPECT_NE(
        page.find("title=\"90\"><div style=\"height:100%;\" class=\"div_chart_sb div_chart1\""),
        std::string::npos); // the tenth report takes the first colour again
    EXPECT_NE(page.find("<td>0</td>"), std::string::npos); // empty cells as 0
    // Fewer five-year blocks than reports: no section 2.
    EXPECT_EQ(page.find("近5年"), std::string::npos);

    // The data is cut to two reports that have two blocks. That is as many blocks as reports, so
    // section 2 is built. Only the second block's last row has a count.
    data.rows.resize(2);
    data.names.resize(2);
    data.blocks.assign(2, TFvNineData{});
    data.blocks[1][4][0] = "5";
    page = BuildComparePage(data);
    EXPECT_NE(page.find("<h3>2. 近5年科研产出对比</h3>"), std::string::npos);
    // The year cell of the last row is 2024 (firstYear 2020 + 4). It spans two rows, one for each
    // report.
    EXPECT_NE(page.find("<td rowspan=\"2\" class=\"time\">2024</td>"), std::string::npos);
    EXPECT_NE(page.find("图2.2 主题近5年科研产出对比图"), std::string::npos);
}

class WorkbookTest : public ReportFiguresTest {
protected:
    // The sheets are read back by an outside reader. Without that reader the test is skipped
    // instead of failing.
    void SetUp() override {
        if (!test::WorkbookReaderAvailable())
            GTEST_SKIP() << "python3-openpyxl is not installed: the spreadsheets are not read back";
    }
};

TEST_F(WorkbookTest, ComparisonSheetsReadBack) {
    // The first report's linked 12 sits in column B. The second report's plain text "x1" sits in
    // its last count cell, column J.
    TRecNineData rows{TAryNineData{}, TAryNineData{}};
    rows[0][0] = Link("12");
    rows[1][8] = "x1";
    // A FiveYearSeries holds a report name, its five years and a block of counts. Only the last
    // cell of the last row is set here.
    FiveYearSeries second{"第二", {2001, 2002, 2003, 2004, 2005}, {}};
    second.block[4][8] = Link("77");
    const std::string path = dir.path() + "比较.xlsx";
    ASSERT_TRUE(WriteComparisonWorkbook(path, {"第一", "第二"}, rows, {second}));
    const std::string book = test::ReadWorkbook(path, dir.path() + "c");
    ASSERT_FALSE(book.empty());
    // ReadWorkbook gives each sheet as its title, a bar, and then its cells as ref=value entries
    // separated by semicolons.
    EXPECT_NE(book.find("科研产出综合对比|B1=期刊;"), std::string::npos) << book;
    // Row 2 holds the first report: its name in A, the 12 taken from the link in B, and empty
    // cells written as 0.
    EXPECT_NE(book.find("J1=外文会议;A2=第一;B2=12;C2=0"), std::string::npos) << book;
    EXPECT_NE(book.find("A3=第二;B3=0"), std::string::npos) << book;
    // In the comparison sheet, text that is not a link is kept as it is.
    EXPECT_NE(book.find("J3=x1"), std::string::npos) << book;
    // The block carries its own report's name and years.
    EXPECT_NE(book.find("近5年科研产出对比|C1=期刊;"), std::string::npos) << book;
    // In the five-year sheet, column A holds the year and column B the report name. Counts start
    // at C, so block[4][8] lands in K6.
    EXPECT_NE(book.find("A2=2001;B2=第二;C2=0"), std::string::npos) << book;
    EXPECT_NE(book.find("A6=2005;B6=第二;"), std::string::npos) << book;
    EXPECT_NE(book.find("K6=77"), std::string::npos) << book;

    // With no blocks, the five-year sheet is still written, holding only its header row.
    ASSERT_TRUE(WriteComparisonWorkbook(path, {"a"}, {TAryNineData{}}, {}));
    const std::string headerOnly = test::ReadWorkbook(path, dir.path() + "h");
    EXPECT_NE(headerOnly.find("近5年科研产出对比|C1=期刊;D1=学位;E1=会议;F1=成果;G1=专利;"
                              "H1=标准;I1=法律法规;J1=外文期刊;K1=外文会议\n"),
              std::string::npos)
        << headerOnly;
}

TEST_F(WorkbookTest, SavedReportSheetsReadBack) {
    const std::string name(40, 'N');
    TRecNineData rows{TAryNineData{}, TAryNineData{}};
    rows[0][0] = Link("5");
    // In this sheet a plain number without a link is written as 0, unlike the comparison sheet,
    // which keeps plain text.
    rows[0][1] = "9"; // no link: 0
    FiveYearSeries block{name, {2011, 2012, 2013, 2014, 2015}, {}};
    block.block[0][0] = Link("3");
    const std::string path = dir.path() + "one.xlsx";
    // Two rows and two blocks give four sheets, each kind numbered 1 and 2 in order.
    ASSERT_TRUE(WriteReportWorkbook(path, name, rows, {block, block}));
    const std::string book = test::ReadWorkbook(path, dir.path() + "o");
    std::vector<std::string> titles;
    // Each line is one sheet. The text before the line's first bar is taken as its title.
    for (size_t at = 0; at < book.size();) {
        const size_t end = book.find('\n', at);
        titles.push_back(book.substr(at, book.find('|', at) - at));
        at = end == std::string::npos ? book.size() : end + 1;
    }
    EXPECT_EQ(titles, (std::vector<std::string>{"综合科研产出1", "综合科研产出2", "近5年科研产出1",
                                                "近5年科研产出2"}));
    EXPECT_NE(book.find("A2=" + name + ";B2=5;C2=0"), std::string::npos) << book;
    // This five-year sheet has no name column, so counts start at B: block[0][0] is B2 = 3.
    EXPECT_NE(book.find("A2=2011;B2=3;"), std::string::npos) << book;
    EXPECT_NE(book.find("A6=2015;"), std::string::npos) << book;
}

// A workbook not written says why: the system's reason for a file that could
// not be made, the spreadsheet library's for a sheet it could not fill.
TEST_F(ReportFiguresTest, UnwritableWorkbookFailsWithItsReason) {
    // The expected reason is the system's own message for the errno value, and it must match
    // exactly.
    const auto systemText = [](int error) { return std::generic_category().message(error); };
    // A missing parent folder fails with ENOENT.
    WorkbookWrite write = WriteComparisonWorkbook(dir.path() + "no/such/folder/x.xlsx", {}, {}, {});
    EXPECT_FALSE(write);
    EXPECT_EQ(write.reason, systemText(ENOENT));
    Write("plain.txt", "");
    // A path that runs through a plain file fails with ENOTDIR.
    write = WriteReportWorkbook(dir.path() + "plain.txt/x.xlsx", "a", {}, {});
    EXPECT_FALSE(write);
    EXPECT_EQ(write.reason, systemText(ENOTDIR));

    const std::string locked = dir.path() + "locked/";
    ASSERT_TRUE(ForceDirectories(locked));
    // Mode 0500 gives the owner read and search rights but no write right.
    ASSERT_EQ(::chmod(ToSystemPath(locked).c_str(), 0500), 0);
    {
        const test::ScopedFileModesHold modesHold;
        // A probe write checks whether the mode really keeps this thread out. If the write
        // succeeds, the refusal cannot be tested and the test is skipped.
        if (WriteFileBytes(locked + "probe", ""))
            GTEST_SKIP()
                << "this thread writes into a folder of mode 0500 and cannot be kept from it";
        write = WriteComparisonWorkbook(locked + "x.xlsx", {"a"}, {TAryNineData{}}, {});
    }
    ::chmod(ToSystemPath(locked).c_str(), 0700);
    EXPECT_FALSE(write);
    EXPECT_EQ(write.reason, systemText(EACCES));

    // The 40,000-character name is longer than the 32,767 characters a spreadsheet cell can hold.
    // The library's reason names that limit.
    write = WriteReportWorkbook(dir.path() + "long.xlsx", std::string(40000, 'n'), {TAryNineData{}},
                                {});
    EXPECT_FALSE(write);
    EXPECT_NE(write.reason.find("32,767"), std::string::npos) << write.reason;
}

TEST_F(ReportFiguresTest, MovieRewriteIsLiteralAndHtmlSaveChecksEveryStep) {
    // A name with pattern characters stays literal: "." matches only a dot.
    const std::string page = "a(1).b_files/KorimChart.swf aX1Yb_files/KorimChart.swf";
    // Only the literal "a(1).b_files/" prefix is replaced. "aX1Yb" would match if the dots and
    // brackets were read as a pattern, but it stays unchanged.
    EXPECT_EQ(RewriteMoviePath(page, "a(1).b", "out"),
              "out_files/KorimChart.swf aX1Yb_files/KorimChart.swf");
    // A bare movie reference gets the target's folder prefix even when the source name does not
    // appear in it.
    EXPECT_EQ(RewriteMoviePath("src=KorimChart.swf&x", "other", "r"),
              "src=r_files/KorimChart.swf&x");

    // The source page points at its movie under the TempRpt1_files folder.
    const auto source = Write("TempRpt1.htm", "<embed src=\"TempRpt1_files/KorimChart.swf\">");
    const auto movie = Write("KorimChart.swf", "MOVIE");
    ForceDirectories(dir.path() + "out/");
    const std::string target = dir.path() + "out/r.htm";
    // Passing true copies the movie into the target's r_files folder and rewrites the page to
    // point there.
    ASSERT_TRUE(SaveHtmlReport(source, target, true, movie).ok);
    EXPECT_EQ(ReadFileBytes(target).value_or(""), "<embed src=\"r_files/KorimChart.swf\">");
    EXPECT_EQ(ReadFileBytes(dir.path() + "out/r_files/KorimChart.swf").value_or(""), "MOVIE");
    // A second save does not copy the movie again.
    ASSERT_TRUE(WriteFileBytes(dir.path() + "out/r_files/KorimChart.swf", "KEPT"));
    ASSERT_TRUE(SaveHtmlReport(source, target, true, movie).ok);
    EXPECT_EQ(ReadFileBytes(dir.path() + "out/r_files/KorimChart.swf").value_or(""), "KEPT");

    // A missing source fails with an error text.
    const auto missing = SaveHtmlReport(dir.path() + "gone.htm", target, false, movie);
    EXPECT_FALSE(missing.ok);
    EXPECT_FALSE(missing.error.empty());
    // A target whose folder does not exist fails.
    EXPECT_FALSE(SaveHtmlReport(source, dir.path() + "no/dir/r.htm", false, movie).ok);
    // No movie to put beside the page: the page alone is saved.
    EXPECT_TRUE(SaveHtmlReport(source, dir.path() + "m.htm", true, dir.path() + "nomovie").ok);
    EXPECT_FALSE(DirectoryExists(dir.path() + "m_files/"));
}

// The newest reports first, around the ring AddToReportHistory writes: four
// of them, or all for the full list.
TEST_F(ReportFiguresTest, HistoryListsTheNewestReportsFirst) {
    const struct {
        const char* name;
        int reports;          // made through AddToReportHistory
        const char* allCount; // then written over; nullptr keeps it
        std::vector<int> shortList;
        std::vector<int> fullList; // reports by their number, 1 the first made
    } cases[] = {
        {"three", 3, nullptr, {3, 2, 1}, {3, 2, 1}},
        {"six", 6, nullptr, {6, 5, 4, 3}, {6, 5, 4, 3, 2, 1}},
        {"ring full", 10, nullptr, {10, 9, 8, 7}, {10, 9, 8, 7, 6, 5, 4, 3, 2, 1}},
        {"ring turned", 13, nullptr, {13, 12, 11, 10}, {13, 12, 11, 10, 9, 8, 7, 6, 5, 4}},
        {"no count", 6, "", {6, 5, 4, 3}, {6, 5, 4, 3, 2, 1}},
        {"count not a number", 6, "x", {6, 5, 4, 3}, {6, 5, 4, 3, 2, 1}},
    };
    for (const auto& c : cases) {
        // Each case writes its own ini file, named after its report count and its AllCount value.
        const std::string ini = dir.path() + "history" + IntToStr(c.reports) + "_" +
                                (c.allCount ? c.allCount : "kept") + ".ini";
        for (int report = 1; report <= c.reports; ++report)
            AddToReportHistory(ini, dir.path() + "r" + IntToStr(report) + ".doc");
        // AllCount is written over after the reports are added, to check that the list does not
        // depend on that value.
        if (c.allCount)
            TIniFile(ini).WriteString("FileLog", "AllCount", c.allCount);
        for (const bool full : {false, true}) {
            std::vector<int> listed;
            for (const HistoryEntry& entry : ReadReportHistory(ini, full)) {
                // Entries are numbered 1, 2, and so on, in the order they are listed.
                EXPECT_EQ(entry.number, static_cast<int>(listed.size()) + 1) << c.name;
                const std::string name = ChangeFileExt(ExtractFileName(entry.path), "");
                // The report number is read from the file name: "r7.doc" gives 7.
                listed.push_back(StrToIntDef(name.substr(1), 0));
            }
            EXPECT_EQ(listed, full ? c.fullList : c.shortList) << c.name << " full " << full;
        }
    }
}

TEST_F(ReportFiguresTest, HistoryListsNumbersOpensAndForgets) {
    const auto one = Write("one.htm", "x");
    const auto three = Write("three.xlsx", "x");
    const auto script = Write("run.sh", "x");
    const std::string ini = dir.path() + "system.ini";
    TIniFile file(ini);
    // Keys 1, 3 and 6 are written directly, with gaps between them, and AllCount is set to 6.
    file.WriteString("FileLog", "file1", one);
    file.WriteString("FileLog", "file3", three);
    file.WriteString("FileLog", "file6", script);
    file.WriteString("FileLog", "AllCount", "6");
    auto entries = ReadReportHistory(ini, false);
    // Empty keys are skipped. The newest key comes first: 6, then 3, then 1.
    ASSERT_EQ(entries.size(), 3u);
    EXPECT_EQ(entries[0].number, 1);
    EXPECT_EQ(entries[0].key, 6);
    EXPECT_EQ(entries[1].number, 2);
    EXPECT_EQ(entries[1].key, 3);
    EXPECT_EQ(entries[1].path, three);
    // The created text is 19 characters long.
    EXPECT_EQ(entries[0].created.size(), 19u);
    EXPECT_EQ(ReadReportHistory(ini, true).size(), 3u);

    // The .htm and .xlsx files can be opened from the history. The script and the missing file
    // cannot.
    EXPECT_TRUE(IsOpenableHistoryFile(one));
    EXPECT_TRUE(IsOpenableHistoryFile(three));
    EXPECT_FALSE(IsOpenableHistoryFile(script));
    EXPECT_FALSE(IsOpenableHistoryFile(dir.path() + "gone.htm"));

    // Forgetting removes the entry. A second call finds nothing to remove and returns false.
    EXPECT_TRUE(ForgetHistoryFile(ini, three));
    EXPECT_EQ(ReadReportHistory(ini, true).size(), 2u);
    EXPECT_FALSE(ForgetHistoryFile(ini, three));
}

} // namespace
} // namespace korim
