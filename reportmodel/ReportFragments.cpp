/*
 * Builds the small pieces that reports are assembled from: count lines whose total links to a
 * search, captions looked up by index, plain text turned into WordML paragraphs inside a template,
 * CDATA sections, and the start and grid of a WordML table. The three public count-line functions
 * all go through CountLine and differ only in the unit they pass; CountLineItems2 just forwards to
 * CountLineItems. Every function builds its result from its arguments and constant tables alone,
 * so calls can come in any order.
 */
#include "reportmodel/ReportFragments.h"

#include "common/settings/ReportCodes.h"
#include "common/text/TextHelpers.h"
#include "platform/Text.h"
#include "reportmodel/FiveYearData.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace korim {

namespace {

// Indexed by report kind code, so the order of the six captions must follow the codes 0..5.
constexpr std::array<const char*, 6> kReportKindNames = {"组合报告", "机构", "人物",
                                                         "主题",     "基金", "学科"};

// The link arrives as UTF-8 and is decoded before it goes unquoted into HREF. With total 35, shown
// 20 and a format other than FormatSimple, the line ends "35</a> </span>篇，以下是前20篇)". With total 0,
// or in the simple format, it ends right after the first unit.
std::string CountLine(std::string_view format, std::string_view prefix, std::string_view heading,
                      std::string_view linkUtf8, int total, int shown, std::string_view unit) {
    std::string line = std::string(prefix) + std::string(heading) +
                       "(共计 <span class=\"number\"> <a HREF=" + Utf8Decode(linkUtf8) +
                       " TARGET=_BLANK> " + IntToStr(total) + "</a> </span>" + std::string(unit);
    // The simple format shows the total alone.
    if (total != 0 && format != FormatSimple)
        line += "，以下是前" + IntToStr(std::min(total, shown)) + std::string(unit);
    return line + ")";
}

} // namespace

std::string CountLinePapers(std::string_view format, std::string_view prefix,
                            std::string_view heading, std::string_view linkUtf8, int total,
                            int shown) {
    return CountLine(format, prefix, heading, linkUtf8, total, shown, "篇");
}

std::string CountLineItems(std::string_view format, std::string_view prefix,
                           std::string_view heading, std::string_view linkUtf8, int total,
                           int shown) {
    return CountLine(format, prefix, heading, linkUtf8, total, shown, "项");
}

std::string CountLineItems2(std::string_view format, std::string_view prefix,
                            std::string_view heading, std::string_view linkUtf8, int total,
                            int shown) {
    return CountLineItems(format, prefix, heading, linkUtf8, total, shown);
}

std::string ReportKindName(int kind) {
    // An out-of-range code gives an empty string rather than an error.
    if (kind < 0 || kind >= static_cast<int>(kReportKindNames.size()))
        return {};
    return kReportKindNames[static_cast<size_t>(kind)];
}

std::string DatabaseKindName(int index) {
    if (index < 0 || index >= static_cast<int>(DocumentDatabases.size()))
        return {};
    return DocumentDatabases[static_cast<size_t>(index)].caption;
}

std::string TextToWordParagraphs(std::string_view wordTemplate, std::string_view pattern,
                                 std::string_view text) {
    // The text is split at CR LF pairs, so each line becomes one paragraph.
    const TStringList lines = SplitTextEx(text, "\r\n", false);
    std::string paragraphs;
    for (const std::string& line : lines.Lines())
        paragraphs += "<w:p><w:r><w:t>　　　　" + EscapeMarkup(line) + "</w:t></w:r></w:p>\r\n";
    return RegexReplace(wordTemplate, pattern, paragraphs);
}

std::string CDataSection(std::string_view text) {
    // A closing marker inside the text is cut between its brackets. For example, "a]]>b" becomes
    // "<![CDATA[a]]]]><![CDATA[>b]]>", which a reader joins back to "a]]>b".
    return "<![CDATA[" + ReplaceAll(text, "]]>", "]]]]><![CDATA[>") + "]]>";
}

std::string WordTableBorderedStart(std::string_view lineEnd) {
    const std::string e(lineEnd);
    // No w:jc: a full-width table has nothing to centre, and LibreOffice
    // shrinks an aligned table to nothing, as it reads every width as zero.
    std::string start = "<w:tbl>" + e + "<w:tblPr>" + e + "<w:tblW w:w=\"5000\" w:type=\"pct\"/>" +
                        e + "<w:tblBorders>" + e;
    // All six sides, the inner lines included, get the same single line of size 6 (eighths of a
    // point).
    for (const char* side : {"top", "left", "bottom", "right", "insideH", "insideV"})
        start += std::string("<w:") + side +
                 " w:val=\"single\" w:sz=\"6\" wx:bdrwidth=\"15\" w:space=\"0\" "
                 "w:color=\"4F81BD\"/>" +
                 e;
    return start + "</w:tblBorders>";
}

std::string WordTableGrid(const std::vector<int>& cellWidths, std::string_view lineEnd) {
    const std::string e(lineEnd);
    std::string grid = "<w:tblGrid>" + e;
    for (int width : cellWidths) {
        // A width of 5000 is the full text width. For example, 2500 gives 4153 twips and 1000
        // gives 1661.2, rounded to 1661. Because each column is rounded on its own, the sum can
        // differ slightly from WordTextWidthTwips.
        const long long twips = std::llround(width * (WordTextWidthTwips / 5000.0));
        grid += "<w:gridCol w:w=\"" + IntToStr(twips) + "\"/>" + e;
    }
    return grid + "</w:tblGrid>";
}

} // namespace korim
