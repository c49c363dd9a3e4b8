/*
 * Reads the yearly counts of a cluster reply into rows that carry a running total, and renders
 * them as a four-column trend table in HTML or WordML. ReadTrendRows fills the rows, and both
 * renderers take them as they are. Each renderer works out a row's growth from that row's count
 * and the cumulative text of the row before it, using "0" for the first row. The HTML table always
 * has ten year rows from baseYear and leaves blank cells where rows run out. The WordML table
 * writes only as many rows as were read, up to ten.
 */
#include "reportengine/sections/TrendTables.h"

#include "platform/Text.h"
#include "platform/Xml.h"
#include "reportmodel/ReportFragments.h"

#include <array>
#include <cmath>

namespace korim {

namespace {

// Header captions, in the same column order that every data row follows: year, count, cumulative
// count and growth.
constexpr std::array<const char*, 4> TrendColumnTitles = {"年代", "文献量", "累积量", "增长率"};
constexpr int TrendYears = 10;
constexpr const char* CrLf = "\r\n";

// Only the text is escaped; cssClass goes into the attribute exactly as given.
std::string Cell(std::string_view text, const char* cssClass = nullptr) {
    return std::string(cssClass ? std::string("<td class=\"") + cssClass + "\">" : "<td>") +
           EscapeMarkup(text) + "</td>";
}

// --- WordML ---

// The bordered table start, cell margins and look, and the grid of the four
// columns, each on a line.
std::string WordTableStart() {
    // Each piece is followed by CRLF, so the markup keeps one element per line; the cell margins
    // set the left and right padding to 0.
    std::string t = WordTableBorderedStart(CrLf);
    t += CrLf;
    t += "<w:tblCellMar><w:left w:w=\"0\" w:type=\"dxa\"/><w:right w:w=\"0\" w:type=\"dxa\"/>"
         "</w:tblCellMar>";
    t += CrLf;
    t += "<w:tblLook w:val=\"04A0\"/>";
    t += CrLf;
    t += "</w:tblPr>";
    t += CrLf;
    // Readers lay the table out by its grid.
    return t + WordTableGrid({1250, 1250, 1250, 1250}, CrLf);
}

enum class WordAlign { Centre, Right, RightIndented };

// A cell of width 1250 (pct), vertically centred, with one paragraph.
std::string WordCell(std::string_view text, WordAlign align, bool header, bool cdata) {
    std::string c = "<w:tc><w:tcPr><w:tcW w:w=\"1250\" w:type=\"pct\"/>";
    if (header)
        c += "<w:shd w:val=\"clear\" w:color=\"auto\" w:fill=\"D3DFEE\"/>";
    c += "<w:vAlign w:val=\"center\"/></w:tcPr>";
    c += CrLf;
    c += "<w:p><w:pPr>";
    switch (align) {
    case WordAlign::Centre:
        c += "<w:ind w:first-line-chars=\"0\"/><w:jc w:val=\"center\"/>";
        break;
    case WordAlign::Right:
        c += "<w:ind w:first-line-chars=\"0\"/><w:jc w:val=\"right\"/>";
        break;
    // Used by the cumulative and growth columns: right-aligned, but with a first-line indent of
    // 420 where the other two kinds set first-line chars to 0.
    case WordAlign::RightIndented:
        c += "<w:ind w:first-line=\"420\"/><w:jc w:val=\"right\"/>";
        break;
    }
    c += "</w:pPr><w:r><w:t>";
    // Only the count column passes cdata, so its text goes into a CDATA section; every other cell
    // text is escaped.
    c += cdata ? CDataSection(text) : EscapeMarkup(text);
    return c + "</w:t></w:r></w:p></w:tc>";
}

} // namespace

bool ReadTrendRows(std::string_view reply, std::vector<TrendRow>& rows) {
    // Clearing first means a reply that cannot be parsed as XML leaves no rows from an earlier
    // call.
    rows.clear();
    XmlDocument xml;
    if (!xml.LoadXml(reply))
        return false;
    long long cumulative = 0;
    for (const XmlNode& tp : xml.ElementsByTagName("TP")) {
        // The count is kept as trimmed text and is not rewritten from the parsed number, so "007"
        // stays "007" while the total adds 7.
        std::string count = Trim(tp.FirstChild().Text());
        if (count.empty())
            count = "0";
        // Two defaults tell a number from a text that is none.
        const long long value = StrToInt64Def(count, 0);
        // With "12", both calls give 12 and the row is kept; with "1x", they give 0 and 1, so the
        // read stops here.
        if (value != StrToInt64Def(count, 1))
            return false;
        // Counts 3, 5 and 0 give cumulative texts "3", "8" and "8".
        cumulative += value;
        rows.push_back({count, IntToStr(cumulative)});
    }
    return true;
}

std::string TrendGrowth(std::string_view count, std::string_view previousCumulative) {
    // A previous total that is not a number parses as 0, so the result is "0%" there as well.
    const double before = static_cast<double>(StrToInt64Def(Trim(previousCumulative), 0));
    if (before == 0)
        return "0%";
    // For count 5 after a cumulative 3: 5 / 3 * 100 = 166.67, which rounds to 167.
    const double percent = static_cast<double>(StrToInt64Def(Trim(count), 0)) / before * 100.0;
    // A whole percent, halves away from zero; nothing left of it reads "0%".
    const long long whole = std::llround(percent);
    return (whole == 0 ? std::string("0") : IntToStr(whole)) + "%";
}

std::string TrendTableHtml(int baseYear, const std::vector<TrendRow>& rows) {
    std::string html = "<table class=\"tableall\"><tr><td>"
                       "<table class=\"table4\" cellspacing=\"1\" cellpadding=\"5\"><tr>";
    for (const char* title : TrendColumnTitles)
        html += std::string("<th>") + title + "</th>";
    html += "</tr>";
    for (int i = 0; i < TrendYears; ++i) {
        html += "<tr>" + Cell(IntToStr(static_cast<long long>(baseYear) + i), "time");
        // With fewer than ten rows, the remaining years still get a row; rows past the tenth are
        // never read.
        if (i < static_cast<int>(rows.size())) {
            const TrendRow& row = rows[static_cast<size_t>(i)];
            // Growth compares with the previous row's cumulative count: for counts 3 and 5, the
            // second row shows 5 / 3, which is "167%"; the first row compares with "0" and shows
            // "0%".
            const std::string before = i > 0 ? rows[static_cast<size_t>(i) - 1].Cumulative : "0";
            html += Cell(row.Count) + Cell(row.Cumulative) + Cell(TrendGrowth(row.Count, before));
        } else {
            html += Cell("") + Cell("") + Cell("");
        }
        html += "</tr>";
    }
    return html + "</table></td></tr></table>";
}

std::string TrendTableWord(int firstYear, const std::vector<TrendRow>& rows) {
    std::string w = WordTableStart() + CrLf;
    w += "<w:tr>";
    for (const char* title : TrendColumnTitles)
        w += CrLf + WordCell(title, WordAlign::Centre, true, false);
    w += CrLf;
    w += "</w:tr>";
    // Unlike the HTML table, no blank rows are added: three rows read give three table rows after
    // the header.
    for (int i = 0; i < TrendYears && i < static_cast<int>(rows.size()); ++i) {
        const TrendRow& row = rows[static_cast<size_t>(i)];
        const std::string before = i > 0 ? rows[static_cast<size_t>(i) - 1].Cumulative : "0";
        w += CrLf;
        // cantSplit keeps each table row on a single page; the rows are centred in the table.
        w += "<w:tr><w:trPr><w:cantSplit/><w:jc w:val=\"center\"/></w:trPr>";
        w += CrLf + WordCell(IntToStr(static_cast<long long>(firstYear) + i), WordAlign::Centre,
                             false, false);
        w += CrLf + WordCell(row.Count, WordAlign::Right, false, true);
        w += CrLf + WordCell(row.Cumulative, WordAlign::RightIndented, false, false);
        w +=
            CrLf + WordCell(TrendGrowth(row.Count, before), WordAlign::RightIndented, false, false);
        w += CrLf;
        w += "</w:tr>";
    }
    w += CrLf;
    return w + "</w:tbl>";
}

} // namespace korim
