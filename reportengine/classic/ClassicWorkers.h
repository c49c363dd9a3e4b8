#pragma once
// The nine database workers of one pass of the classic generators, and the
// run's result lists they fill.
//
// A pass is one object (ClassicPass): its elements, its label texts, its
// query and total slots and its four lists per database. The workers of a
// pass hold that pass and nothing of another, so a worker can never write
// into the slots or lists of a later pass. One worker class serves both
// generators in both variants; ClassicWorkerRules says where they differ.
#include "common/settings/SharedRecords.h"
#include "platform/SettingsRegistry.h"
#include "platform/StringList.h"
#include "platform/Thread.h"
#include "reportengine/classic/ClassicHelpers.h"
#include "reportengine/classic/ThdSubInit.h"
#include "reportmodel/TopOutputTables.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace korim {

class ReportRun;

// The run's result lists: 29 lists, of which 2 to 25 hold, per cluster
// database, the names and counts of its most productive organisations and
// persons. Without lists (before InitFunctionRec) the workers skip their
// cluster step.
class TRptFunctionRec {
public:
    static constexpr int ListCount = 29;

    bool HasLists() const { return lists_.has_value(); }
    // Creates the lists, or empties them when they exist.
    void InitFunctionRec();
    // List 1 to 29; std::out_of_range without lists or for another number.
    TStringList& List(int number);
    // The organisation and person rankings in the column order of the top
    // output tables (empty without lists).
    TopOutputLists Organisations() const;
    TopOutputLists Persons() const;
    // The ranking of the database whose four lists start at list firstList
    // could not be had: its columns are Missing until the lists are made
    // anew. Safe from any thread.
    void MarkRankingMissing(int firstList);

private:
    TopOutputLists Columns(int offset) const;
    std::optional<std::array<TStringList, ListCount>> lists_;
    std::array<std::atomic<bool>, ListCount + 1> rankingMissing_{};
};

// Which generator a worker writes for and in which variant.
enum class ClassicGenerator { Combined, SingleElement };
enum class ClassicVariant { Simple, Detailed };

// Database numbers 1 to 9 in database order; totals in report order.
inline constexpr int ClassicDatabaseCount = 9;

// One pass of a classic generator.
struct ClassicPass {
    ClassicGenerator Generator = ClassicGenerator::Combined;
    ClassicVariant Variant = ClassicVariant::Detailed;
    std::string Format; // format code of the pass
    TFiveElement Elements;
    std::string Subject; // "主题", "学科" or ""
    std::string Label;   // the pass label of the block titles
    // Start of every detail block label: the combined report's detailed
    // prefix, its detail number and the placeholder "9999"; the single
    // reports' section number and ".1". The merge renumbers it.
    std::string LabelBase;
    // Written by worker k only, read once every worker has ended.
    std::array<std::string, ClassicDatabaseCount> Queries;   // database order
    std::array<std::int32_t, ClassicDatabaseCount> Totals{}; // report order
    // The databases whose overview could not be had: their total or their
    // five-year counts failed. A failed ranking is none of the overview's.
    std::array<bool, ClassicDatabaseCount> Failed{}; // database order
    // The databases whose total the service did not give: no 0 is shown.
    std::array<bool, ClassicDatabaseCount> TotalMissing{}; // database order
    TThdSubInit Lists;
};

// The report-order slot of each database number's total.
int ClassicTotalSlot(int database);
// The caption of a database number ("期刊论文", ...).
const char* ClassicDatabaseCaption(int database);

class TClassicDatabaseWorker : public TThread {
public:
    int Database() const { return database_; }

protected:
    TClassicDatabaseWorker(std::shared_ptr<ReportRun> run, std::shared_ptr<ClassicPass> pass,
                           std::shared_ptr<TRptFunctionRec> results, int database,
                           ClassicListWriter writer);

private:
    void Execute() override;
    void CollectDatabase();
    // Detail blocks of the detailed variants.
    void WriteDatabaseDetail(const std::string& expression, const std::string& reply, int total);
    // Rankings and five-year data of the simple variants.
    void CollectDatabaseData(const std::string& expression, int total);
    // The cluster step: both ranking tables, NoDataHtmlContent for each when
    // the ranking could not be had. Only for a database that AsksRanking.
    std::pair<std::string, std::string> RankingTables(const std::string& expression);
    // The five-year listing (FiveYearListingFor), its failed requests the
    // overview's.
    std::string CountedFiveYearListing(const std::string& expression);
    // Whether the pass asks this database's ranking (once its total is
    // known): the one rule for the cluster step of both variants.
    bool AsksRanking() const;

    std::shared_ptr<ReportRun> run_;
    std::shared_ptr<ClassicPass> pass_;
    std::shared_ptr<TRptFunctionRec> results_;
    const int database_;
    const ClassicListWriter writer_;
    // Requests of this worker's thread that failed, each counted where its
    // step asks: the overview's (the expression's own look-ups, the total
    // and the five-year counts) and the cluster step's (RankingTables).
    uint64_t overviewFailures_ = 0;
    uint64_t rankingFailures_ = 0;

    friend class TThread;
};

// How long (clock time) a pass waits for the workers it started to be gone
// once it has seen them end or the run stop (ten seconds). A stopped worker
// ends its request within moments; the wait outlasts a search waiting for the
// service's search lock and stays well inside the window close's wait for the
// report threads. A test whose fast clock turns a loaded machine's real
// delays into minutes may lengthen it.
extern AtomicSetting<int64_t> ClassicWorkersEndWaitMs;
// Within that wait the workers are looked at every so many ms of clock time.
inline constexpr int64_t ClassicWorkersEndPollMs = 20;

// Starts the nine workers of a pass (each one's end handler bound before it
// starts), waits until all nine have ended or the run is stopped, polling
// every 5000 ms of clock time. False when the run was stopped. Either way it
// returns once every worker it started is gone (its thread joined), or after
// ClassicWorkersEndWaitMs, so that whatever waits for the report thread (the
// window's close, the end of the program) outlives the workers.
bool RunClassicWorkers(const ClassicPage& page, const std::shared_ptr<ClassicPass>& pass,
                       const std::shared_ptr<TRptFunctionRec>& results);

} // namespace korim
