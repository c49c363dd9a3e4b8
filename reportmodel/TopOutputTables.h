#pragma once
// The top-20 tables of the organisations or persons that published most on a
// report's subject ("推荐机构", "推荐人物"). Six databases' rankings are merged
// into one weighted ranking whose first 20 entries are shown with one column
// per database, in HTML or in WordML. Every name links to the service's search
// page with a query of the report's elements and the name.
#include "common/settings/SharedRecords.h"
#include "platform/StringList.h"

#include <array>
#include <string>
#include <string_view>
#include <vector>

namespace korim {

class ReportRun;

// One database's ranking: line i of Counts belongs to line i of Names.
// Missing: the ranking could not be had (its request failed, or was never
// sent because the search it depends on failed); the lists then hold
// whatever was had, and a column shown from them reads NoDataText.
struct RankingLists {
    TStringList Names;
    TStringList Counts;
    bool Missing = false;
};

// The six databases in column order: research achievements, standards,
// patents, theses, Chinese journals, conferences.
using TopOutputLists = std::array<RankingLists, 6>;
// The column databases' cluster codes, in column order.
inline constexpr std::array<const char*, 6> TopOutputDatabases = {"304", "306", "305",
                                                                  "302", "301", "303"};
// Weights of the columns in the merged ranking.
inline constexpr std::array<int, 6> TopOutputWeights = {12, 2, 4, 3, 1, 1};

// Copies the six column databases out of a run's ranking lists (indexed as
// RankingDatabases, like `missing`: the databases whose ranking could not be
// had). Copy under the run's lock, build the table outside it: the Word
// tables send requests.
TopOutputLists TopOutputColumns(const std::array<TStringList, 8>& names,
                                const std::array<TStringList, 8>& counts,
                                const std::array<bool, 8>& missing = {});
// A table of these lists lacks a part: a column's ranking could not be had.
bool HasMissingColumn(const TopOutputLists& lists);

// Adds one database's ranking into the merged lists: empty names are skipped;
// a count that is not a number adds 0; a name already merged (ignoring ASCII
// case) adds to its total, a new one is appended.
void AccumulateWeighted(const TStringList& names, const TStringList& counts,
                        TStringList& mergedNames, TStringList& mergedTotals, int weight);

struct RankedName {
    std::string Name; // as first merged
    long long Total = 0;
};
// The merged, weighted ranking, largest total first (an exchange sort, so
// equal totals do not always keep their first-seen order), cut to 20.
std::vector<RankedName> RankTopOutput(const TopOutputLists& lists);

// The link queries of the four tables.
enum class TopLinkRule {
    HtmlOrganisations, // topic, discipline, fund joined by "*"
    HtmlPersons,       // organisation, topic, discipline by "*"; the fund by " AND "
    WordOrganisations, // topic, discipline, fund by "*"
    WordPersons,       // organisation, topic, discipline, fund by " AND ", "+" as " OR "
};
// The query that links a name: the elements' part, then the name without its
// parentheses. An element holding "+" is grouped in parentheses.
std::string TopOutputLinkQuery(TopLinkRule rule, const TFiveElement& elements,
                               std::string_view name);

// HTML tables, headed "机构（人物）名称" and the six database titles; each
// column shows the database's own count of the name ("0" when it is not in
// that database's list, NoDataText in every row when the list is Missing).
std::string TopOutputTableHtml(const TopOutputLists& lists, const TFiveElement& elements);
// The same with the persons' link query.
std::string TopOutputTableHtmlAnd(const TopOutputLists& lists, const TFiveElement& elements);

// WordML tables of organisations ("机构名称") and persons ("人物名称"). Each
// shown name's six counts come from one count-summary request of the name
// within the run's CurJournalQuery; a short reply shows zeros, a failed one
// NoDataText in each count (and is told: RequestCountSummary). A Missing
// ranking changes nothing here: its lists are merged as they stand (a failed
// request left them empty) and its column, as every other, shows what the
// count requests give. They step the run's window's progress panes
// rzStatus and RzProgressStatus (never beyond 100 %) through ChangeProgress,
// so the steps follow the report's own in order, and send their requests one
// after the other, none more once the run is stopped.
std::string TopOutputTableWord(ReportRun& run, const TopOutputLists& lists,
                               const TFiveElement& elements);
std::string TopAuthorTableWord(ReportRun& run, const TopOutputLists& lists,
                               const TFiveElement& elements);

// The six values of a count-summary reply: its first six comma-separated
// items, trimmed; six "0" when it has fewer.
std::array<std::string, 6> CountSummaryValues(std::string_view reply);

} // namespace korim
