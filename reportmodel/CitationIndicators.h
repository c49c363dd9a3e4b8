#pragma once
// Citation counting of a person's papers: the counted lists of cited papers,
// cited and citing authors, the eight indicators shown in the cells "t5.1" to
// "t5.8" of the Word reports, and the WordML ranking tables of those lists.
//
// Pure functions on program text: no state, any thread.
#include "platform/StringList.h"

#include <array>
#include <string>
#include <string_view>
#include <vector>

namespace korim {

// One counted name: a paper title or an author.
struct CitationEntry {
    std::string Name;
    long long Count = 0;
};
// Names in the order they were first counted; names compare ignoring ASCII case.
using CitationList = std::vector<CitationEntry>;

// Counts every piece of a "%"-joined text: trimmed, a piece that is blank
// counts nowhere; a new name enters with 1, a known one adds 1.
void CountCitationPieces(CitationList& list, std::string_view percentJoined);
// Largest count first: each position in turn is compared with every later
// entry, and a later entry with a larger count is exchanged into it at once
// (so equal counts do not always keep their order).
void SortCitationList(CitationList& list);
// The counts of a list, in its order.
std::vector<long long> CitationCounts(const CitationList& list);

// A person's three counted lists, each sorted (SortCitationList).
struct PersonCitationLists {
    CitationList citedPapers;   // the person's titles among the cited records
    CitationList citedAuthors;  // the authors of the citing records of those titles
    CitationList citingAuthors; // the "%"-joined author pieces given
};
// Counts the person's titles among the cited records (FilterRecFieldByList),
// the authors of the citing records (CollectRecFieldByList) and the author
// pieces the report collects its own way.
PersonCitationLists CountPersonCitations(std::string_view citedRecords,
                                         std::string_view citingRecords, const TStringList& titles,
                                         std::string_view citingAuthorPieces);

// The distinct titles of a person's papers from the stored paper search: the
// texts of every "中文标题" element behind the reply's count header, with "--"
// made "-"; sorted, duplicates (ignoring ASCII case) and blank titles dropped.
TStringList PaperTitleList(std::string_view paperReply);

// --- indicators; counts are sorted largest first ---

// The h-value of ranked counts: i - 1 for the first rank i (from 1) whose
// count is below i. When every rank holds at least its number, all ranks
// count: the value is the number of counts (5, 4, 1 give 2; 9, 7, 7 give 3).
long long FirstHValue(const std::vector<long long>& sortedCounts);
// The per-paper h-value of the Word person report: the first rank i whose
// count is exactly i gives i; otherwise the first of two equal neighbouring
// counts, less 1 (0 stays 0); otherwise `fallback` (9, 7, 7 give 6).
long long PerPaperHValue(const std::vector<long long>& sortedCounts, long long fallback);
// The lowest count above 0 (the last one of the ranking); 0 when none is.
long long LowestPositiveCount(const std::vector<long long>& sortedCounts);
// A ratio rounded to one decimal (halves to even) in general format: "3.3",
// "2" for 2.0; "0" when the divisor is 0.
std::string OneDecimalRatio(long long dividend, long long divisor);

// The eight values, "t5.1" first.
using CitationIndicatorValues = std::array<std::string, 8>;

// The indicators of the section documents, over the cited-paper list A:
// t5.1 the person; t5.2 FirstHValue of A; t5.3 the sum of A; t5.4 the number
// of papers; t5.5 t5.3 / t5.4; t5.6 A's highest count; t5.7 its lowest
// positive count; t5.8 selfCitations * 100 / t5.3 with "%" ("0%" when t5.6 is
// 0).
CitationIndicatorValues SectionCitationIndicators(std::string_view person,
                                                  const CitationList& sortedCitedPapers,
                                                  long long paperCount, long long selfCitations);

// Replaces every cell "<w:t>{#t5.N}</w:t>" of the text by "<w:t>", the value
// (XML-escaped) and "</w:t>".
std::string FillCitationIndicatorCells(std::string_view text,
                                       const CitationIndicatorValues& values);
// A WordML table of the eight indicators, each row a caption and its cell, so
// that FillCitationIndicatorCells can fill it.
std::string CitationIndicatorTableWord();

// The WordML ranking table of a counted list under "序号" and the two
// headings: names trimmed, blank names skipped without using a row number, at
// most min(limit, 20) rows. Names and counts are XML-escaped.
std::string CitationRankTableWord(const CitationList& list, std::string_view nameHeading,
                                  std::string_view countHeading, int limit);

} // namespace korim
