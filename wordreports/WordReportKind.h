#pragma once
// The data of a Word analysis report: its template, its section plan and gap
// filler, where its launch stores the queries others read, and its key list:
// for every placeholder key of the template, in writing order, the value that
// fills it, how it is filled and how the progress panes move after it.
#include "common/settings/ReportCodes.h"
#include "common/settings/SharedRecords.h"
#include "reportengine/sections/SectionPlan.h"
#include "reportengine/sections/SectionRefill.h"
#include "reportmodel/SectionDocuments.h"
#include "reportmodel/SharedSectionFills.h"

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace korim {

class ReportRun;
class TRptFunction;
class TRptAnalyseGVar;
class TWordReportTemplate;

enum class WordFill {
    Content, // the value cut behind its reply header at "<w:p>"
    Chart,   // the value is chart XML, filled as its picture paragraph
    Cells,   // the report-kind marker and the nine count cells
    Plain,   // the value as it is, in place of the key's paragraph
    Own,     // the row's own fill does all of it
};

// How the overall progress bar moves after a key.
enum class OverallStep {
    None,
    Always,  // one more percent
    Below98, // one more percent while it stands below 98
    Cap99,   // back to 99 when it stands above 98
};

struct KeyProgress {
    int status = 0; // the write-progress bar's value after the key; 0: unchanged
    OverallStep overall = OverallStep::None;
};

// A question about the run state.
using RunCheck = std::function<bool(const TRptAnalyseGVar& run)>;

struct WordKeyRow {
    std::string key;
    WordFill fill = WordFill::Content;
    // The value (chart rows: the chart XML, or the term reply); none: the
    // stored value of the key.
    RunText value{};
    // Applied to the value first (a term reply: before its terms are read).
    ContentChange change = nullptr;
    // Chart rows: the value is a term reply whose terms make the chart XML.
    bool termChart = false;
    // Chart rows: applied to the chart XML.
    ContentChange chartChange = nullptr;
    ChartRecipe chart{};
    // Chart rows made from other parts of the run (MadeChartKey): true when
    // those parts could not be had; the chart is then missing.
    RunCheck partsMissing{};
    // Chart rows made from other parts without such a check: chart XML ""
    // means that none of them could be had.
    bool missingWhenEmpty = false;
    KeyProgress progress{};
    // Runs after the key was filled.
    std::function<void(ReportRun&)> after{};
    // Own rows: fills the page from the run state.
    std::function<void(TWordReportTemplate&, const TRptAnalyseGVar&)> own{};
    // A top-output table: the rankings it merges. A database whose ranking
    // could not be had makes the key a part of the report without data.
    RunRankings rankings = nullptr;
};

// --- key rows ---
WordKeyRow TextKey(std::string key, KeyProgress progress = {}, ContentChange change = nullptr);
WordKeyRow MadeKey(std::string key, RunText value, KeyProgress progress = {});
// The top-output table of the run's rankings (OrgRankings or PersonRankings).
WordKeyRow RankingKey(std::string key, RunRankings rankings, RunTopOutputTable table,
                      KeyProgress progress = {});
WordKeyRow StoredChartKey(std::string key, ChartRecipe chart, KeyProgress progress = {});
WordKeyRow TermChartKey(std::string key, ChartRecipe chart, KeyProgress progress = {},
                        ContentChange change = nullptr, ContentChange chartChange = nullptr);
// A chart made from other parts of the run. It is missing when
// `partsMissing` says those parts could not be had, or, without it, when
// `xml` gives "" (none of them could be had). Otherwise chart XML without an
// item reads "空", and no picture is asked for.
WordKeyRow MadeChartKey(std::string key, RunText xml, ChartRecipe chart, KeyProgress progress = {},
                        RunCheck partsMissing = nullptr);
WordKeyRow CountCellsKey();
// The value put in place of the key's paragraph as it is, not cut at a reply header.
WordKeyRow PlainKey(std::string key, RunText value, KeyProgress progress = {});
WordKeyRow OwnKey(std::string key,
                  std::function<void(TWordReportTemplate&, const TRptAnalyseGVar&)> fill,
                  KeyProgress progress = {});
// The chart recipe of a Word chart: measured as `geometry` with the narrow
// flag, drawn as `type` with the series caption and ids.
ChartRecipe WordChart(std::string_view geometry, std::string_view type, std::string_view caption,
                      std::string_view ids, bool narrow);
// The same, measured narrow (the topic and discipline reports measure every
// chart so).
ChartRecipe NarrowWordChart(std::string_view geometry, std::string_view type,
                            std::string_view caption, std::string_view ids);
// The head every report has (prefix "k", "o", ...): x0.1 the date line, x0.2
// the data-source note, x0.3 the title block.
std::vector<WordKeyRow> WordHeadKeys(std::string_view prefix, int firstStatus = 0);

// The query a plan row runs, from the expression built for it by the run's
// expression builder. code is the row's section ("" for the per-database
// queries the launch stores).
using WordQueryRule = std::string (*)(TRptFunction& function, std::string_view code,
                                      PlanQuery query, std::string built,
                                      const TFiveElement& inputs);

struct WordReportKind {
    ReportKind kind;
    const char* prefix; // the code letter of its sections: "k", "o", ...
    const char* templateName;
    // Names the debug dumps: "jpwGHListSearch" / "jpwgHListRst" + it + ".text".
    const char* dumpWord;
    const SectionPlan& plan;
    const RefillPlan& refill;
    WordQueryRule queryRule;
    // The top-list tables count within this query, stored once this many rows
    // have started.
    size_t topListAfter;
    PlanQuery topListQuery;
    // The gap filler's first restarts join the launch's last batch; otherwise
    // they begin a batch of their own.
    bool refillJoinsLastBatch;
    // The key list moves the write-progress bar (shown while writing).
    bool writeStatus;
    std::vector<WordKeyRow> keys;
    // Runs on the filled document before it is saved.
    std::function<void(TWordReportTemplate&)> finish{};
    // Rows that start no thread when their query is empty; they still cost
    // the launch its pause, and their section is not missing.
    std::vector<std::string> startOnlyWithQuery{};
    // The overall progress bar stands at 100 once the file is saved.
    bool fullProgressAtEnd = true;
    // The gap filler writes an empty count beside a filled record list of its
    // group as that list's total instead of asking again.
    bool refillStoresCounts = false;
    // Sections restarted before the gap-filling plan runs, judged on the
    // values stored by the launch.
    std::function<std::vector<std::string>(const TRptAnalyseGVar&)> refillFirst{};
    // A row whose thread stores its results under other codes counts as
    // answered when this code is stored; none: its own code.
    std::function<std::string(std::string_view code)> storedUnder{};
};

} // namespace korim
