#pragma once
// Small report fragments: the count lines of the classic, similar-paper and
// novelty-search reports, captions of report kinds and databases, and plain
// text as WordML paragraphs. Results are program text (GBK).
#include "platform/Text.h" // EscapeMarkup

#include <string>
#include <string_view>
#include <vector>

namespace korim {

// prefix + heading + "(共计 " and the total N linked to the search page, then
// the unit ("篇" or "项"); when N > 0 and the format code (the report's) is not
// "1", also "，以下是前" and the number of entries shown, min(N, shown), with
// the unit. The link comes as UTF-8.
std::string CountLinePapers(std::string_view format, std::string_view prefix,
                            std::string_view heading, std::string_view linkUtf8, int total,
                            int shown);
std::string CountLineItems(std::string_view format, std::string_view prefix,
                           std::string_view heading, std::string_view linkUtf8, int total,
                           int shown);
std::string CountLineItems2(std::string_view format, std::string_view prefix,
                            std::string_view heading, std::string_view linkUtf8, int total,
                            int shown);

// Report kind code 0..5 ("组合报告" ... "学科"); "" for any other.
std::string ReportKindName(int kind);
// Caption of the nine document-type databases by index 0..8; "" for any other.
std::string DatabaseKindName(int index);

// The template with every match of the pattern replaced, literally, by the
// text's non-blank lines (split at CR LF, trimmed) as indented WordML
// paragraphs. Without a match, or with a pattern that is not valid, the
// template comes back unchanged.
std::string TextToWordParagraphs(std::string_view wordTemplate, std::string_view pattern,
                                 std::string_view text);

// "<![CDATA[" text "]]>"; a "]]>" inside is split over two sections so that it
// cannot end the section early.
std::string CDataSection(std::string_view text);

// The start of a full-width WordML table with thin blue borders on every
// side, up to and including "</w:tblBorders>"; every tag before that one is
// followed by lineEnd.
std::string WordTableBorderedStart(std::string_view lineEnd);

// The text width (twips) that table grids are laid out for: A4 less the
// margins of 3.17 cm Word gives a Chinese document.
inline constexpr int WordTextWidthTwips = 8306;

// The grid that follows a WordML table's "</w:tblPr>": one w:gridCol per cell
// of a row, each the cell's width (fiftieths of a percent of the table's full
// width) in twips of the text width; every tag but the last is followed by
// lineEnd. Readers lay a table out by its grid: without one LibreOffice shows
// only the first column.
std::string WordTableGrid(const std::vector<int>& cellWidths, std::string_view lineEnd);

} // namespace korim
