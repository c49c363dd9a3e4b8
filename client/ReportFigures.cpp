/*
 * Reads the figures out of saved reports: the totals row of nine cells and, for page reports, the
 * five-row five-year table with its year column. Everything is found by text search: Nth takes the
 * n-th block between fixed HTML or comment markers, TotalsRow and FiveYearRows cut rows out of a
 * block, and TRptNineData's parse methods turn those rows into nine-cell arrays appended to the
 * caller's collections. ReadCompareFigures reads one report, in Word or page form, for comparison.
 * LoadReportTables reads up to two table sets from a page report.
 */
#include "client/ReportFigures.h"

#include "common/files/Utf8Files.h"
#include "common/pages/MhtReader.h"
#include "common/text/TextHelpers.h"
#include "platform/Clock.h"
#include "platform/Files.h"
#include "platform/Text.h"
#include "reportmodel/SectionDocuments.h"

#include <algorithm>
#include <charconv>

namespace korim {
namespace {

constexpr std::string_view TdStart = "<td>";
constexpr std::string_view TdEnd = "</td>";
constexpr std::string_view LinkMarker = "TARGET=_BLANK>";
constexpr std::string_view AbstractStart = "<div name=\"RptAbstract\" style=\"display:none\" >";
constexpr std::string_view AbstractEnd = "</div name=\"RptAbstract\">";
constexpr std::string_view ClassicTotalStart = "<div name=\"TableTotal\" style=\"display:none\" >";
constexpr std::string_view AnalysisTotalStart = "<div name=\"TableTotal\">";
constexpr std::string_view TotalEnd = "</div name=\"TableTotal\">";
constexpr std::string_view FiveYearStart = "<div name=\"TableFiveYear\" style=\"display:block\" >";
constexpr std::string_view FiveYearEnd = "</div name=\"TableFiveYear\">";

// The text between the n-th start marker and the next end marker; "" when
// either is missing. The search never matches inside a double-byte character.
std::string Nth(std::string_view start, std::string_view end, std::string_view text, int n) {
    return TextBetweenNth(start, end, text, n, 1);
}

// Fills cells from the first..ninth start marker counted from `first`.
TAryNineData Cells(std::string_view start, std::string_view end, std::string_view text, int first) {
    // first 2 reads the 2nd to 10th markers, which skips a row's first cell. first 1 reads the 1st
    // to 9th.
    TAryNineData row{};
    for (int i = 0; i < 9; ++i)
        row[static_cast<size_t>(i)] = Nth(start, end, text, first + i);
    return row;
}

int ToInt(std::string_view text) {
    int value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // The whole text must be a number. "12" gives 12, while "12 ", "", "+12" or an out-of-range
    // value give 0.
    return error == std::errc() && end == text.data() + text.size() ? value : 0;
}

std::string TotalsRow(std::string_view block) {
    // A block's totals are its third <tr> row.
    return Nth("<tr>", "</tr>", block, 3);
}
std::string FiveYearRows(std::string_view block) {
    return TextBetweenNth("<tr>", "</tr>", block, 3, 5);
}

} // namespace

void TRptNineData::ParseTotalRow(std::string_view text, TRecNineData& rows) const {
    AppendRow(Cells(TdStart, TdEnd, text, 2), rows);
}

void TRptNineData::ParseCdataRow(std::string_view text, TRecNineData& rows) const {
    AppendRow(Cells("<![CDATA[", "]]>", text, 1), rows);
}

void TRptNineData::ParseFiveYearBlock(std::string_view text, TRecFvNineData& blocks) const {
    // Default-constructed, not value-initialised with {}: clang 14 crashes on
    // the aggregate initialisation of this nested array of strings.
    TFvNineData block;
    for (int r = 0; r < 5; ++r)
        block[static_cast<size_t>(r)] = Cells(TdStart, TdEnd, Nth("<tr>", "</tr>", text, r + 1), 1);
    AppendBlock(block, blocks);
}

int TRptNineData::MaxRowCount(const TRecNineData& rows) const {
    // The count starts at 1, so an empty list or cells that read as 0 still give 1. Cells "3",
    // "12" and "abc" give 12.
    int most = 1;
    for (const auto& row : rows)
        for (const auto& cell : row)
            most = std::max(most, CellCount(cell));
    return most;
}

int TRptNineData::MaxBlockCount(const TRecFvNineData& blocks) const {
    int most = 1;
    // Each block's five rows are copied into a temporary list so MaxRowCount can be reused on
    // them.
    for (const auto& block : blocks)
        most = std::max(most, MaxRowCount(TRecNineData(block.begin(), block.end())));
    return most;
}

std::string CellCountText(std::string_view cell) {
    // A linked count is the anchor text after "TARGET=_BLANK>" up to "</a>". A cell without the
    // marker is read whole.
    if (cell.find(LinkMarker) != std::string_view::npos)
        return Nth(LinkMarker, "</a>", cell, 1);
    return std::string(cell);
}

int CellCount(std::string_view cell) {
    return ToInt(CellCountText(cell));
}

bool CellHasNoData(std::string_view cell) {
    return Trim(CellCountText(cell)) == NoDataText;
}

std::string ReportDisplayName(const std::string& path) {
    const std::string name = ExtractFileName(path);
    // The name is cut at the first dot, not the last, so "a.b.mht" gives "a".
    return name.substr(0, name.find('.'));
}

std::string ReportAbstract(std::string_view page) {
    return Nth(AbstractStart, AbstractEnd, page, 1);
}

CompareFigures ReadCompareFigures(const std::string& path) {
    CompareFigures figures;
    // The extension is lower-cased so ".DOC" is matched as well.
    std::string ext = ExtractFileExt(path);
    std::transform(ext.begin(), ext.end(), ext.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    TRptNineData parser;
    TRecNineData rows;
    if (ext == ".doc") {
        // An unreadable Word report counts as one without figures.
        figures.readable = true;
        const std::string text = LoadUtf8File(path, false);
        figures.kindText = Nth("<!--RptType", "-->", text, 1);
        // A Word report without the totals comment block returns with hasTotals still false.
        const std::string block = TextBetween("<!--TableTotal-->", "<!--EndTableTotal-->", text);
        if (block.empty())
            return figures;
        parser.ParseCdataRow(block, rows);
    } else {
        // Every extension other than .doc is read as a saved page.
        const auto bytes = ReadSavedPage(path);
        if (!bytes)
            return figures;
        figures.readable = true;
        const std::string& text = *bytes;
        figures.kindText = ReportAbstract(text);
        // The second hidden totals block is preferred, then the first, then the visible one. The
        // five-year block likewise prefers the second.
        std::string totals = Nth(ClassicTotalStart, TotalEnd, text, 2);
        if (totals.empty())
            totals = Nth(ClassicTotalStart, TotalEnd, text, 1);
        if (totals.empty())
            totals = Nth(AnalysisTotalStart, TotalEnd, text, 1);
        std::string years = Nth(FiveYearStart, FiveYearEnd, text, 2);
        if (years.empty())
            years = Nth(FiveYearStart, FiveYearEnd, text, 1);
        const std::string row = TotalsRow(totals);
        if (row.empty())
            return figures;
        parser.ParseTotalRow(row, rows);
        const std::string yearRows = FiveYearRows(years);
        // The five-year table is optional here; only the totals row is required.
        if (!yearRows.empty()) {
            TRecFvNineData blocks;
            parser.ParseFiveYearBlock(yearRows, blocks);
            figures.hasFiveYears = true;
            figures.fiveYears = blocks.front();
            figures.years = FiveYearRowYears(yearRows);
        }
    }
    // Reached only after a totals row was parsed, by either the Word path or the page path.
    figures.hasTotals = true;
    figures.totals = rows.front();
    return figures;
}

ReportTablesRead LoadReportTables(const std::string& path, TRecNineData& rows,
                                  TRecFvNineData& blocks, std::vector<std::array<int, 5>>& years) {
    TRptNineData parser;
    // The outputs are emptied first, so a failed or table-less read leaves them empty rather than
    // holding older data.
    parser.ClearRows(rows);
    parser.ClearBlocks(blocks);
    years.clear();
    const auto bytes = ReadSavedPage(path);
    if (!bytes)
        return ReportTablesRead::Unreadable;
    const std::string& text = *bytes;
    const std::string row1 = TotalsRow(Nth(ClassicTotalStart, TotalEnd, text, 1));
    const std::string row2 = TotalsRow(Nth(ClassicTotalStart, TotalEnd, text, 2));
    const std::string years1 = FiveYearRows(Nth(FiveYearStart, FiveYearEnd, text, 1));
    const std::string years2 = FiveYearRows(Nth(FiveYearStart, FiveYearEnd, text, 2));
    // The first set needs both a totals row and five-year rows. The second is taken only when both
    // of its parts exist, and years gets one entry per set taken.
    if (row1.empty() || years1.empty())
        return ReportTablesRead::NoTables;
    parser.ParseTotalRow(row1, rows);
    parser.ParseFiveYearBlock(years1, blocks);
    years.push_back(FiveYearRowYears(years1));
    if (!row2.empty() && !years2.empty()) {
        parser.ParseTotalRow(row2, rows);
        parser.ParseFiveYearBlock(years2, blocks);
        years.push_back(FiveYearRowYears(years2));
    }
    return ReportTablesRead::Read;
}

std::array<int, 5> FiveYearRowYears(std::string_view yearRows) {
    std::array<int, 5> years{};
    for (int r = 0; r < 5; ++r) {
        const std::string row = Nth("<tr>", "</tr>", yearRows, r + 1);
        std::string year = Nth("<td class=\"time\">", "</td>", row, 1);
        // Only spaces are trimmed, so other whitespace stays and makes ToInt return 0. A cell of
        // spaces alone becomes empty and gives 0.
        year.erase(0, year.find_first_not_of(' '));
        year.erase(year.find_last_not_of(' ') + 1);
        years[static_cast<size_t>(r)] = ToInt(year);
    }
    return years;
}

int FirstFiveYear() {
    // The current year minus 4 is the first of the five consecutive years that end with the
    // current year.
    return Now().Year - 4;
}

} // namespace korim
