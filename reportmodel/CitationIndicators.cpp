/*
 * Counts a person's citation data and formats it for Word reports. "%"-joined name pieces are
 * counted into lists of name and count, and each list is then sorted largest first. From the
 * sorted counts of cited papers, SectionCitationIndicators derives eight indicator texts.
 * CitationIndicatorTableWord writes a placeholder table, and FillCitationIndicatorCells later
 * swaps each placeholder for its escaped value; both build the placeholder through IndicatorCell,
 * so the two always agree. Ranking tables are passed on to RankingTableWord with at most the
 * clamped number of rows.
 */
#include "reportmodel/CitationIndicators.h"

#include "common/service/Replies.h"
#include "common/text/TextHelpers.h"
#include "platform/Text.h"
#include "reportmodel/ReportFragments.h"
#include "reportmodel/TermItems.h"

#include <algorithm>
#include <utility>

namespace korim {

namespace {

// Element whose texts PaperTitleList collects from the stored paper reply.
constexpr const char* PaperTitleTag = "中文标题";

// Captions of the indicator table, "t5.1" first.
constexpr std::array<const char*, 8> IndicatorCaptions = {
    "作者",         "H指数",        "总被引次数",   "论文数",
    "篇均被引次数", "最高被引次数", "最低被引次数", "自引比例",
};

// Turns a 0-based position into a key: 0 gives "t5.1" and 7 gives "t5.8".
std::string IndicatorKey(size_t index) {
    return "t5." + IntToStr(static_cast<long long>(index) + 1);
}

// The same text is written by CitationIndicatorTableWord and searched for by
// FillCitationIndicatorCells, so any change here changes both at once.
std::string IndicatorCell(size_t index) {
    return "<w:t>{#" + IndicatorKey(index) + "}</w:t>";
}

constexpr int CellWidth = 2500; // two cells fill the table

// The caller passes ready run content, such as a "<w:t>" element, which is placed in one run of a
// centred paragraph.
std::string PlainCell(std::string_view runs) {
    return "<w:tc><w:tcPr><w:tcW w:w=\"" + IntToStr(CellWidth) +
           "\" w:type=\"pct\"/><w:vAlign w:val=\"center\"/>"
           "</w:tcPr><w:p><w:pPr><w:jc w:val=\"center\"/></w:pPr><w:r>" +
           std::string(runs) + "</w:r></w:p></w:tc>";
}

} // namespace

void CountCitationPieces(CitationList& list, std::string_view percentJoined) {
    // Each piece needs a linear search of the list, and a known name keeps the spelling it was
    // first counted with.
    for (const std::string& piece : Split(percentJoined, "%")) {
        const std::string name = Trim(piece);
        if (name.empty())
            continue;
        auto known = std::find_if(list.begin(), list.end(),
                                  [&](const CitationEntry& e) { return SameText(e.Name, name); });
        if (known == list.end())
            list.push_back({name, 1});
        else
            ++known->Count;
    }
}

// Quadratic in the list length; it works in place.
void SortCitationList(CitationList& list) {
    for (size_t i = 0; i < list.size(); ++i)
        for (size_t j = i + 1; j < list.size(); ++j)
            if (list[j].Count > list[i].Count)
                std::swap(list[i], list[j]);
}

std::vector<long long> CitationCounts(const CitationList& list) {
    std::vector<long long> counts;
    counts.reserve(list.size());
    for (const CitationEntry& entry : list)
        counts.push_back(entry.Count);
    return counts;
}

PersonCitationLists CountPersonCitations(std::string_view citedRecords,
                                         std::string_view citingRecords, const TStringList& titles,
                                         std::string_view citingAuthorPieces) {
    PersonCitationLists lists;
    // Every list is counted in full before it is sorted, because counting appends names in the
    // order they are first seen.
    CountCitationPieces(lists.citedPapers, FilterRecFieldByList(citedRecords, titles));
    CountCitationPieces(lists.citedAuthors, CollectRecFieldByList(citingRecords, titles));
    CountCitationPieces(lists.citingAuthors, citingAuthorPieces);
    SortCitationList(lists.citedPapers);
    SortCitationList(lists.citedAuthors);
    SortCitationList(lists.citingAuthors);
    return lists;
}

TStringList PaperTitleList(std::string_view paperReply) {
    TStringList titles;
    // Set before any Add so that the titles go in sorted.
    titles.SetSorted(true);
    const std::string joined = GetXmlTagValues(StripDbnameCountMeta(paperReply), PaperTitleTag);
    for (const std::string& title : Split(joined, "%")) {
        // Trimming comes before the check, so a title made only of spaces is dropped.
        const std::string collapsed = CollapseDoubleHyphen(Trim(title));
        if (!collapsed.empty())
            titles.Add(collapsed);
    }
    return titles;
}

// Counts 4, 4, 2, 1 give 2, since rank 3 holds only 2; counts 3, 3, 3 give 3; an empty list gives
// 0.
long long FirstHValue(const std::vector<long long>& sortedCounts) {
    for (size_t i = 0; i < sortedCounts.size(); ++i) {
        const long long rank = static_cast<long long>(i) + 1;
        if (sortedCounts[i] < rank)
            return rank - 1;
    }
    // Every paper holds at least its rank in citations: all of them count.
    return static_cast<long long>(sortedCounts.size());
}

// Counts 3, 2, 2 give 2, because rank 2 holds exactly 2; counts 0, 0 give max(-1, 0) = 0; a list
// of one count that does not equal 1 returns fallback.
long long PerPaperHValue(const std::vector<long long>& sortedCounts, long long fallback) {
    for (size_t i = 0; i < sortedCounts.size(); ++i)
        if (sortedCounts[i] == static_cast<long long>(i) + 1)
            return sortedCounts[i];
    for (size_t i = 1; i < sortedCounts.size(); ++i)
        if (sortedCounts[i] == sortedCounts[i - 1])
            return std::max(sortedCounts[i - 1] - 1, 0LL);
    return fallback;
}

long long LowestPositiveCount(const std::vector<long long>& sortedCounts) {
    // The counts run largest first, so the first positive value met from the back is the smallest:
    // 8, 3, 0 gives 3.
    for (auto it = sortedCounts.rbegin(); it != sortedCounts.rend(); ++it)
        if (*it > 0)
            return *it;
    return 0;
}

std::string OneDecimalRatio(long long dividend, long long divisor) {
    if (divisor == 0)
        return "0";
    const double ratio = static_cast<double>(dividend) / static_cast<double>(divisor);
    // For 10 / 3: 3.333 / 0.1 = 33.33 rounds to 33, and 33 * 0.1 prints as "3.3".
    return FloatToStr(static_cast<double>(DelphiRound(ratio / 0.1)) * 0.1);
}

CitationIndicatorValues SectionCitationIndicators(std::string_view person,
                                                  const CitationList& sortedCitedPapers,
                                                  long long paperCount, long long selfCitations) {
    const std::vector<long long> counts = CitationCounts(sortedCitedPapers);
    long long total = 0;
    for (long long count : counts)
        total += count;
    // The list is sorted, so its first count is the highest.
    const long long highest = counts.empty() ? 0 : counts.front();
    CitationIndicatorValues values;
    values[0] = std::string(person);
    values[1] = IntToStr(FirstHValue(counts));
    values[2] = IntToStr(total);
    values[3] = IntToStr(paperCount);
    // The average divides by paperCount, not by the list length; a paperCount of 0 gives "0".
    values[4] = OneDecimalRatio(total, paperCount);
    values[5] = IntToStr(highest);
    values[6] = IntToStr(LowestPositiveCount(counts));
    // With 3 self citations and a total of 40: 300 / 40 = 7.5, giving "7.5%". An empty list makes
    // highest 0, so the cell reads "0%".
    values[7] =
        (highest == 0 ? std::string("0") : OneDecimalRatio(selfCitations * 100, total)) + "%";
    return values;
}

std::string FillCitationIndicatorCells(std::string_view text,
                                       const CitationIndicatorValues& values) {
    std::string filled(text);
    // Each placeholder ends with "}", so one key cannot match the start of another.
    for (size_t i = 0; i < values.size(); ++i)
        filled = ReplaceAll(filled, IndicatorCell(i), "<w:t>" + EscapeMarkup(values[i]) + "</w:t>");
    return filled;
}

std::string CitationIndicatorTableWord() {
    // The separators are empty, so the table is written on one line; both grid columns use
    // CellWidth.
    std::string table =
        WordTableBorderedStart("") + "</w:tblPr>" + WordTableGrid({CellWidth, CellWidth}, "");
    for (size_t i = 0; i < IndicatorCaptions.size(); ++i)
        table += "<w:tr>" + PlainCell(std::string("<w:t>") + IndicatorCaptions[i] + "</w:t>") +
                 PlainCell(IndicatorCell(i)) + "</w:tr>";
    return table + "</w:tbl>";
}

std::string CitationRankTableWord(const CitationList& list, std::string_view nameHeading,
                                  std::string_view countHeading, int limit) {
    // A negative limit gives no rows, and any limit above RankingTableMaxRows is cut down to it.
    const size_t maxRows = static_cast<size_t>(std::clamp(limit, 0, RankingTableMaxRows));
    std::vector<RankingTableRow> rows;
    for (const CitationEntry& entry : list) {
        // The check comes before a row is added, so blank names do not use up the row limit.
        if (rows.size() >= maxRows)
            break;
        const std::string name = Trim(entry.Name);
        if (!name.empty())
            rows.push_back({PlainTextRuns(name), IntToStr(entry.Count)});
    }
    RankingTableLayout layout;
    layout.NameHeading = std::string(nameHeading);
    layout.CountHeading = std::string(countHeading);
    return RankingTableWord(layout, rows);
}

} // namespace korim
