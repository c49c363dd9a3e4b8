/*
 * Reads "^a term ^b count" items from a service reply, merges them into a TClusterTermList keyed
 * by case-insensitive term with summed counts, ranks that list by count and renders it as a WordML
 * ranking table. BuildOrgCluster drives the path: it loads the reply as XML, feeds field 12 of
 * each REC record through AddClusterTerms, sorts with SortClusterTerms, drops the report's own
 * organisation and hands the list to ClusterTableWord, which fills RankingTableWord's rows. Counts
 * stay text throughout; ReadCount parses them only where they must be added or compared.
 */
#include "reportmodel/TermItems.h"

#include "common/mainwindow/MainWindow.h"
#include "common/text/TextHelpers.h"
#include "platform/Regex.h"
#include "platform/Text.h"
#include "platform/Xml.h"
#include "reportmodel/ReportFragments.h"

#include <climits>
#include <cstddef>
#include <optional>

namespace korim {

namespace {

// Shown in the main window's info memo when BuildOrgCluster cannot make the table.
constexpr const char* ClusterErrorText = "生成聚类数据出错,请重试！";

// Read on the UTF-8 form of a text, where "^" never sits inside a character.
const Regex& TermItemPattern() {
    // Group 1 is the term, everything up to the next "^"; group 2 is the digits after "^b",
    // possibly none. "^aABC^b7" gives "ABC" and "7"; "^aAB^b" gives "AB" and an empty count.
    static const Regex pattern = Regex::Compile("\\^a([^\\^]*)\\^b(\\d*)");
    return pattern;
}

// Characters of a UTF-8 text as UTF-16 units: a character beyond the basic
// plane takes two.
size_t Utf16Length(std::string_view utf8) {
    // Counts only bytes that start a character, skipping 10xxxxxx continuation bytes; a four-byte
    // lead (0xF0 and up) adds two. "aé" gives 2, and a single character outside the basic plane
    // also gives 2.
    size_t units = 0;
    for (unsigned char c : utf8) {
        if ((c & 0xC0) != 0x80)
            units += c >= 0xF0 ? 2 : 1;
    }
    return units;
}

// A count as the ranking reads it: a 32-bit integer, or nothing.
std::optional<long long> ReadCount(std::string_view text) {
    // INT_MIN doubles as the failure default, so a second parse with default 0 tells a real
    // "-2147483648" (still INT_MIN) from text that does not parse (0); only the latter gives
    // nothing.
    const int value = StrToIntDef(text, INT_MIN);
    if (value == INT_MIN && StrToIntDef(text, 0) != INT_MIN)
        return std::nullopt;
    return value;
}

// A bordered table with zero left and right cell margins and a grid of the three widths; the
// caller closes it with </w:tbl>.
std::string TableHead(const std::array<int, 3>& widths) {
    return WordTableBorderedStart("\r\n") +
           "\r\n<w:tblCellMar>\r\n<w:left w:w=\"0\" w:type=\"dxa\"/>\r\n"
           "<w:right w:w=\"0\" w:type=\"dxa\"/>\r\n</w:tblCellMar>\r\n"
           "<w:tblLook w:val=\"04A0\"/>\r\n</w:tblPr>\r\n" +
           WordTableGrid({widths.begin(), widths.end()}, "\r\n") + "\r\n";
}

// The cell's single paragraph holds `runs`; `indent` becomes the attributes of w:ind and `align`
// the value of w:jc.
std::string Cell(int width, bool shaded, std::string_view indent, std::string_view align,
                 std::string_view runs) {
    std::string cell =
        "<w:tc>\r\n<w:tcPr>\r\n<w:tcW w:w=\"" + IntToStr(width) + "\" w:type=\"pct\"/>\r\n";
    if (shaded)
        cell += "<w:shd w:val=\"clear\" w:color=\"auto\" w:fill=\"D3DFEE\"/>\r\n";
    cell += "<w:vAlign w:val=\"center\"/>\r\n</w:tcPr>\r\n<w:p>\r\n<w:pPr>\r\n<w:ind ";
    cell += indent;
    cell += "/>\r\n<w:jc w:val=\"";
    cell += align;
    cell += "\"/>\r\n</w:pPr>\r\n";
    cell += runs;
    return cell + "\r\n</w:p>\r\n</w:tc>\r\n";
}

constexpr std::string_view NoFirstLine = "w:first-line-chars=\"0\"";

} // namespace

// A linear scan that returns the first match; AddTermItems keeps each term once, so the first
// match is the only one.
int IndexOfClusterTerm(const TClusterTermList& list, std::string_view term) {
    for (size_t i = 0; i < list.size(); ++i) {
        if (SameText(list[i].Term, term))
            return static_cast<int>(i);
    }
    return -1;
}

std::vector<TermItem> ReadTermItems(std::string_view text) {
    std::vector<TermItem> items;
    // Matching runs on the UTF-8 bytes; the term is decoded back, and Length is counted from the
    // same bytes, in UTF-16 units.
    for (const RegexMatch& match : TermItemPattern().FindAll(Utf8Encode(text)))
        items.push_back({Utf8Decode(match.Group(1)), match.Group(2), Utf16Length(match.Group(1))});
    return items;
}

bool AddClusterTerms(TClusterTermList& list, std::string_view text) {
    std::vector<TermItem> items = ReadTermItems(text);
    // Short terms are dropped before merging, so their counts are never parsed and a short term
    // with a bad count cannot fail the add.
    std::erase_if(items, [](const TermItem& item) { return item.Length < 3; });
    return AddTermItems(list, std::move(items));
}

bool AddTermItems(TClusterTermList& list, std::vector<TermItem> items) {
    for (TermItem& item : items) {
        const int found = IndexOfClusterTerm(list, item.Term);
        if (found < 0) {
            // A new term keeps its count text unparsed, even when it is empty or not a number.
            list.push_back({std::move(item.Term), std::move(item.Count)});
            continue;
        }
        // Both counts are parsed only for a repeated term: "5" and "7" store "12".
        const std::optional<long long> added = ReadCount(item.Count);
        const std::optional<long long> old = ReadCount(list[found].Count);
        if (!added || !old)
            return false;
        list[found].Count = IntToStr(*added + *old);
    }
    return true;
}

bool SortClusterTerms(TClusterTermList& list) {
    for (size_t i = 0; i < list.size(); ++i) {
        size_t candidate = i;
        // Both counts are read again on every comparison; a list of one entry has no comparison,
        // so its count is never read and cannot fail the sort.
        for (size_t later = i + 1; later < list.size(); ++later) {
            const std::optional<long long> laterCount = ReadCount(list[later].Count);
            const std::optional<long long> candidateCount = ReadCount(list[candidate].Count);
            if (!laterCount || !candidateCount)
                return false;
            if (*laterCount > *candidateCount)
                candidate = later;
        }
        if (candidate != i)
            std::swap(list[i], list[candidate]);
    }
    return true;
}

std::string PlainTextRuns(std::string_view text) {
    return "<w:r>\r\n<w:t>" + EscapeMarkup(text) + "</w:t>\r\n</w:r>";
}

std::string RankingTableWord(const RankingTableLayout& layout,
                             const std::vector<RankingTableRow>& rows) {
    const auto& w = layout.Widths;
    std::string table = TableHead(w);
    table += "<w:tr>\r\n";
    table += Cell(w[0], true, NoFirstLine, "center", PlainTextRuns("序号"));
    table += Cell(w[1], true, NoFirstLine, layout.CentreNameHeading ? "center" : "left",
                  PlainTextRuns(layout.NameHeading));
    table += Cell(w[2], true, NoFirstLine, "center", PlainTextRuns(layout.CountHeading));
    table += "</w:tr>\r\n";
    // Rows stop at RankingTableMaxRows whatever the caller passes; row numbers are i + 1.
    for (size_t i = 0; i < rows.size() && i < static_cast<size_t>(RankingTableMaxRows); ++i) {
        const std::string count = Trim(rows[i].Count).empty() ? "0" : rows[i].Count;
        table += "<w:tr>\r\n<w:trPr>\r\n<w:cantSplit/>\r\n<w:jc w:val=\"center\"/>\r\n"
                 "</w:trPr>\r\n";
        table += Cell(w[0], false, NoFirstLine, "center",
                      PlainTextRuns(IntToStr(static_cast<long long>(i + 1))));
        table += Cell(w[1], false, NoFirstLine, "left", rows[i].NameRuns);
        // The count is right-aligned, with a first-line indent of 420 and four trailing spaces
        // held in a CDATA section.
        table += Cell(w[2], false, "w:first-line=\"420\"", "right",
                      "<w:r>\r\n<w:t>" + EscapeMarkup(count) + "<![CDATA[    ]]></w:t>\r\n</w:r>");
        table += "</w:tr>\r\n";
    }
    return table + "</w:tbl>";
}

std::string ClusterTableWord(const TClusterTermList& list) {
    RankingTableLayout layout;
    layout.NameHeading = "合作机构";
    layout.CountHeading = "合作次数";
    std::vector<RankingTableRow> rows;
    // Names are escaped through PlainTextRuns; counts pass as text.
    for (size_t i = 0; i < list.size() && i < static_cast<size_t>(RankingTableMaxRows); ++i)
        rows.push_back({PlainTextRuns(list[i].Term), list[i].Count});
    return RankingTableWord(layout, rows);
}

std::string BuildOrgCluster(std::string_view reply, std::string_view orgText) {
    // Full-width asterisks are removed; the part that TextBetweenNth picks between the Quillorbent
    // tags is wrapped in the tag again, so the Quillorbent/Searchset/REC path starts at the root.
    const std::string cleaned = ReplaceAll(reply, "＊", "");
    const std::string wrapped = "<Quillorbent>" +
                                TextBetweenNth("<Quillorbent>", "</Quillorbent>", cleaned, 1, 1) +
                                "</Quillorbent>";
    // A reply that does not load selects no records: the heading row alone.
    XmlDocument doc;
    doc.LoadXml(wrapped);
    TClusterTermList list;
    bool ok = true;
    for (const XmlNode& record : doc.SelectNodes("Quillorbent/Searchset/REC")) {
        // Child 12 is the thirteenth child; a record without it stops the build, as a bad count
        // does.
        const XmlNode field = record.Child(12);
        if (field.IsNull() || !AddClusterTerms(list, Trim(field.Text()))) {
            ok = false;
            break;
        }
    }
    // Sorting is skipped once adding has failed; either failure leaves only the info line and an
    // empty result.
    if (ok)
        ok = SortClusterTerms(list);
    if (!ok) {
        const auto window = CurrentMainWindow();
        window->AddInfoLine(window->InfoMemo, ClusterErrorText);
        return {};
    }
    if (!orgText.empty()) {
        // Walks backwards, so erasing entry i does not shift entries still to be visited. Terms
        // found inside orgText (Pos above zero) are removed, and the ranking order is kept.
        for (size_t i = list.size(); i-- > 0;) {
            if (Pos(list[i].Term, orgText) > 0)
                list.erase(list.begin() + static_cast<std::ptrdiff_t>(i));
        }
    }
    return ClusterTableWord(list);
}

} // namespace korim
