/*
 * Builds the WordML fragments of a report and fills a loaded template by plain string replacement
 * over its whole current text. Placeholder helpers wrap a key as a paragraph, a run or a text
 * element. The fill methods turn service replies and counts into fragments, then replace every
 * occurrence of a placeholder, so a later fill also reaches placeholders that an earlier fill
 * inserted. The list form of ReplaceEverywhere instead scans once and never rescans what it
 * inserted.
 */
#include "wordreports/WordReportTemplate.h"

#include "common/files/Utf8Files.h"
#include "common/service/DbCodes.h"
#include "common/settings/Settings.h"
#include "common/text/TextHelpers.h"
#include "platform/Clock.h"
#include "platform/Text.h"
#include "reportmodel/FiveYearData.h"
#include "reportmodel/MyFunRptMain3Common.h"
#include "reportmodel/RptAnalyseGVar.h"
#include "reportmodel/SafeWordFragment.h"

#include <stdexcept>

namespace korim {

namespace {

// SkipReplyHeader uses this marker to find the header of a service reply, so the section and chart
// fills can cut behind it.
constexpr const char* ReplyHeaderMarker = "meta name=";
constexpr const char* PlainZeroCell = "<w:r><w:t><![CDATA[0]]></w:t></w:r>";

// A CDATA section ends at the first "]]>": one inside the text is split over
// two sections so the text stands whole.
std::string CData(std::string_view text) {
    // For example, "a]]>b" becomes "<![CDATA[a]]]]><![CDATA[>b]]>", which an XML reader joins back
    // into "a]]>b".
    return "<![CDATA[" + ReplaceAll(text, "]]>", "]]]]><![CDATA[>") + "]]>";
}

} // namespace

std::string SectionPlaceholder(std::string_view key) {
    return "<w:p><w:r><w:t>{#" + std::string(key) + "}</w:t></w:r></w:p>";
}

std::string RunPlaceholder(std::string_view key) {
    return "<w:r><w:t>{#" + std::string(key) + "}</w:t></w:r>";
}

std::string TextPlaceholder(std::string_view key) {
    return "<w:t>{#" + std::string(key) + "}</w:t>";
}

std::string WordCountCell(std::string_view query, std::string_view dbCode, std::string_view count) {
    std::string shown(count);
    // A count that is blank after trimming becomes "0" and takes the unlinked zero run; any other
    // count is shown untrimmed inside the link.
    if (Trim(shown).empty())
        shown = "0";
    if (shown == "0")
        return PlainZeroCell;
    // The encoded query holds no markup character: the whole link escapes as
    // its base does.
    const std::string destination =
        NormalizeXmlEntities(SearchPageLink(DbCodeToLinkCode(dbCode), query));
    return "<w:hlink w:dest=\"" + destination +
           "\">\r\n<w:r>\r\n<w:rPr><w:rStyle w:val=\"HyperlinkNew\"/></w:rPr>\r\n<w:t>" +
           CData(shown) + "</w:t>\r\n</w:r>\r\n</w:hlink>";
}

std::string WordDateLine() {
    return "<w:p><w:pPr><w:jc w:val=\"center\"/></w:pPr><w:r><w:t>" + DateToStr(Now()) +
           "</w:t></w:r></w:p>";
}

TWordReportTemplate::TWordReportTemplate(std::string text) : text_(std::move(text)) {}

TWordReportTemplate TWordReportTemplate::Load(const std::string& fileName) {
    std::string text = LoadUtf8File(fileName, false);
    if (Trim(text).empty())
        throw std::runtime_error("Word报告模板不存在或为空：" + fileName);
    return TWordReportTemplate(std::move(text));
}

void TWordReportTemplate::ReplaceText(std::string_view pattern, std::string_view value) {
    if (!pattern.empty())
        text_ = ReplaceAll(text_, pattern, value);
}

void TWordReportTemplate::FillPlaceholder(std::string_view pattern, std::string_view value) {
    // When the safe fragment comes out empty, the empty marker goes in instead, so a filled
    // placeholder never simply vanishes.
    const std::string safe = SafeWordFragment(value);
    ReplaceText(pattern, safe.empty() ? std::string_view(WordEmptyMarker) : safe);
}

void TWordReportTemplate::FillSectionContent(std::string_view key, std::string_view value) {
    // If nothing follows the header at "<w:p>", an empty string goes on, and FillPlaceholder turns
    // it into the empty marker.
    const std::string cut =
        TMyFunRptMain3Common::SkipReplyHeader(value, ReplyHeaderMarker, "<w:p>");
    FillPlaceholder(SectionPlaceholder(key),
                    cut.empty() ? std::string() : StripHighlightMarks(cut));
}

void TWordReportTemplate::FillChartContent(std::string_view key, std::string_view value) {
    FillPlaceholder(SectionPlaceholder(key),
                    TMyFunRptMain3Common::SkipReplyHeader(value, ReplyHeaderMarker, "<li>"));
}

void TWordReportTemplate::CountLinkCellWord(std::string_view cellKey, std::string_view query,
                                            std::string_view dbCode, std::string_view count) {
    FillPlaceholder(RunPlaceholder(cellKey), WordCountCell(query, dbCode, count));
}

void TWordReportTemplate::FillCountCells(int kindCode, const std::array<std::string, 9>& counts,
                                         const std::array<std::string, 9>& queries) {
    // For example, kind code 3 fills the marker with "<!--RptType3-->".
    FillPlaceholder(RptTypeMarker, "<!--RptType" + IntToStr(kindCode) + "-->");
    // Cell "t.N" takes counts[N-1], queries[N-1] and DocTypeDatabases[N-1], so all three must keep
    // the same order.
    for (int n = 1; n <= 9; ++n)
        CountLinkCellWord("t." + IntToStr(n), queries[n - 1], DocTypeDatabases[n - 1],
                          counts[n - 1]);
}

void TWordReportTemplate::ReplaceEverywhere(std::string_view from, std::string_view to) {
    if (!from.empty())
        text_ = ReplaceAll(text_, from, to, true);
}

void TWordReportTemplate::ReplaceEverywhere(const std::vector<Replacement>& replacements) {
    std::string result;
    result.reserve(text_.size());
    // The loop makes one pass over the text, and the position always moves past what it consumes,
    // so inserted text is never matched again.
    size_t at = 0;
    while (at < text_.size()) {
        const Replacement* longest = nullptr;
        for (const Replacement& r : replacements) {
            // Empty patterns are skipped, since they would match without moving the position. Only
            // strictly longer patterns can replace the current best, so between equal lengths the
            // one listed first wins.
            if (r.from.empty() || r.from.size() > text_.size() - at ||
                (longest && longest->from.size() >= r.from.size()))
                continue;
            if (SameText(std::string_view(text_).substr(at, r.from.size()), r.from))
                longest = &r;
        }
        if (!longest) {
            // Where no pattern matches, one character is copied and the scan moves on by one.
            result += text_[at++];
            continue;
        }
        // A match with no replacement is still consumed whole, so a shorter pattern inside it
        // cannot fire. With "x.com" and "x.com/api" both listed, "x.com/api" wins wherever the
        // text reads "x.com/api".
        result += longest->to ? *longest->to : text_.substr(at, longest->from.size());
        at += longest->from.size();
    }
    text_ = std::move(result);
}

} // namespace korim
