#pragma once
// Weighted terms inside the service's cluster and record answers: items of
// "^a", a term, "^b" and a count (digits, possibly none). They are collected
// into one list with summed counts, ranked by count and shown as a WordML
// ranking table.
#include <array>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace korim {

// One term of a co-operation list. The whole term is the key, so a term that
// holds "=" (such as "E=mc2") stays one term. The count is a decimal text as
// read (possibly empty: an item without digits).
struct ClusterTerm {
    std::string Term;
    std::string Count;
};

// Terms in the order they first appeared; terms compare ignoring ASCII case.
using TClusterTermList = std::vector<ClusterTerm>;

// Index of the entry whose term equals `term` ignoring ASCII case; -1 when none.
int IndexOfClusterTerm(const TClusterTermList& list, std::string_view term);

// One term item read from a text: the term (program text), its digits, and
// the term's length in UTF-16 units (a Chinese character counts as one).
struct TermItem {
    std::string Term;
    std::string Count;
    size_t Length = 0;
};
// Every item of the text, left to right, without overlapping; text between
// items is ignored.
std::vector<TermItem> ReadTermItems(std::string_view text);

// Adds items to the list: a new term is appended with its count text, a known
// term gets the sum of both counts. False when a count that has to be added is
// not a number: the list then holds what was added before that item.
[[nodiscard]] bool AddTermItems(TClusterTermList& list, std::vector<TermItem> items);

// Adds the items of one text to the list. Terms shorter than three characters
// (a Chinese character counts as one) are skipped. A new term is appended with
// its count text; a known term gets the sum of both counts. False when a count
// that has to be added is not a number (an empty one, for example): the list
// then holds what was added before that item.
[[nodiscard]] bool AddClusterTerms(TClusterTermList& list, std::string_view text);

// Orders the list by count, largest first (a selection sort that exchanges
// entries, so equal counts do not always keep their order). False when a
// count that has to be compared is not a number; the list is then partly sorted.
[[nodiscard]] bool SortClusterTerms(TClusterTermList& list);

// What differs between the WordML ranking tables that share one layout.
struct RankingTableLayout {
    std::string NameHeading;                     // second column, after "序号"
    std::string CountHeading;                    // third column
    std::array<int, 3> Widths{1517, 1967, 1517}; // w:tcW in pct, per column
    bool CentreNameHeading = false;              // the name heading is left-aligned otherwise
};

// One data row: the runs of the name cell's paragraph (already WordML) and
// the count text.
struct RankingTableRow {
    std::string NameRuns;
    std::string Count;
};

// The rows of a ranking table never go beyond this.
inline constexpr int RankingTableMaxRows = 20;

// The WordML ranking table: a heading row, then the first 20 rows at most,
// numbered from 1. A count that is blank after trimming shows "0".
std::string RankingTableWord(const RankingTableLayout& layout,
                             const std::vector<RankingTableRow>& rows);
// The runs of a name cell holding plain text (XML-escaped).
std::string PlainTextRuns(std::string_view text);

// The co-operation ranking table of the first 20 entries of a list, headed
// "合作机构" and "合作次数".
std::string ClusterTableWord(const TClusterTermList& list);

// The co-operation table of a search reply of REC records, whose field 12
// holds the co-operating organisations as term items. Organisations that
// occur inside `orgText` (the report's own organisation, or a part of its
// name) are left out. Empty when the table cannot be made: a record with
// fewer than thirteen fields, or a count that is not a number where it has to
// be added or compared. A reply that is not XML or holds no records gives the
// heading row alone.
std::string BuildOrgCluster(std::string_view reply, std::string_view orgText);

} // namespace korim
