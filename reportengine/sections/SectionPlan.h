#pragma once
// The section plans of the analysis reports as data: one row per section
// thread, started in row order, with the thread's request fields and the
// search expression it runs. The launcher starts a plan row by row, keeps the
// expressions it built for the gap filler's restarts, and the finished-count
// wait tells when the first wave is over.
#include "common/settings/SharedRecords.h"
#include "platform/SettingsRegistry.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace korim {

class TRptAnalyseGVar;
class TRptFunction;
class TThread;

// The section threads of the plans.
enum class PlanThread {
    Count,     // TThdRptSearchEh of type "MetaLive": one database's hit count
    Search,    // TThdRptSearchEh: a page of records
    Cluster,   // TThdRptCluster
    Thesaurus, // TThdRptSearchKey
    Person,    // TThdRptSearchPerson: the author records of the person report
};

// The expressions a plan row runs. The first nine are the per-database
// expressions in the order of the run state's DbQueries.
enum class PlanQuery {
    Journal,
    Thesis,
    Conference,
    Achievement,
    Patent,
    Standard,
    Law,
    ForeignJournal,
    ForeignConference,
    Media,
    InvalidPatent,
    EnterpriseProduct,
    ThesaurusTerm,
    TopicTrend,
    TopicExpert,
    JournalTopic,
    OrgProfile,
    FundJournal,
    ConferenceOrganizer,
    NationalProject,
    DisciplineProfile,  // the library classes of the report's discipline
    AuthorInfo,         // the author records of the report's person
    PersonProfile,      // the person's profile, qualified by the organisation
    FirstAuthorJournal, // journal papers with the person as first author
    ThesaurusCardTerm,  // "CN:" and the topic: the Word edition's thesaurus card
};
inline constexpr int DatabaseQueryCount = 9;

// Stands for the plan's own value of a field.
inline constexpr int PlanPageNo = -1;     // pageno: the plan's searchPageNo
inline constexpr int PlanDisplayNum = -2; // pagerecno: DisplayNum, the list rows

struct SectionPlanRow {
    const char* code;
    PlanThread thread;
    PlanQuery query;
    // Search-like threads.
    const char* type = "";
    const char* dbType = "";
    const char* fmtType = "";
    int pageno = 0;
    int pagerecno = 0;
    bool showup = false;
    // Cluster threads.
    const char* clusterKind = "";
    const char* rmsName = "";
    const char* sortBool = "";
    const char* resultNum = "";
    const char* cType = "";
    bool chart = false;
};

// --- rows ---
// A hit count of one database: type "MetaLive", fmtType "0", page 1 of 1 record.
constexpr SectionPlanRow CountRow(const char* code, const char* dbType, PlanQuery query) {
    SectionPlanRow row{code, PlanThread::Count, query};
    row.type = "MetaLive";
    row.dbType = dbType;
    row.fmtType = "0";
    row.pageno = 1;
    row.pagerecno = 1;
    return row;
}
// A page of DisplayNum records, type "1", from the plan's first page.
constexpr SectionPlanRow SearchRow(const char* code, const char* dbType, const char* fmtType,
                                   PlanQuery query) {
    SectionPlanRow row{code, PlanThread::Search, query};
    row.type = "1";
    row.dbType = dbType;
    row.fmtType = fmtType;
    row.pageno = PlanPageNo;
    row.pagerecno = PlanDisplayNum;
    return row;
}
// A search or thesaurus thread with every field given.
constexpr SectionPlanRow FullSearchRow(const char* code, PlanThread thread, const char* type,
                                       const char* dbType, const char* fmtType, int pageno,
                                       int pagerecno, bool showup, PlanQuery query) {
    SectionPlanRow row{code, thread, query};
    row.type = type;
    row.dbType = dbType;
    row.fmtType = fmtType;
    row.pageno = pageno;
    row.pagerecno = pagerecno;
    row.showup = showup;
    return row;
}
constexpr SectionPlanRow ClusterRow(const char* code, const char* clusterKind, const char* rmsName,
                                    const char* sortBool, const char* resultNum, const char* cType,
                                    PlanQuery query, bool chart = false) {
    SectionPlanRow row{code, PlanThread::Cluster, query};
    row.clusterKind = clusterKind;
    row.rmsName = rmsName;
    row.sortBool = sortBool;
    row.resultNum = resultNum;
    row.cType = cType;
    row.chart = chart;
    return row;
}

struct SectionPlan {
    std::span<const SectionPlanRow> rows;
    int searchPageNo = 0;
    // The nine per-database expressions go into DbQueries once this many rows
    // have started.
    size_t dbQueriesAfter = 0;
    // The watch-list request starts once this many rows have started.
    size_t watchAfter = 0;
};
// watchAfter of a plan that sends no watch-list request.
inline constexpr size_t NoWatchRequest = 0;

// --- editions ---
// Reports made as HTML pages and as Word documents share one plan; its record
// lists ask for the edition's format.
inline constexpr const char* HtmlListFormat = "1";
inline constexpr const char* WordListFormat = "11";

// One edition's change to the shared rows: its own row in place of the shared
// row of `code`, or started right after it.
struct PlanEdit {
    const char* code;
    SectionPlanRow row;
    bool replaces;
};
constexpr PlanEdit ReplaceRow(SectionPlanRow row) {
    return {row.code, row, true};
}
constexpr PlanEdit ReplaceRow(const char* code, SectionPlanRow row) {
    return {code, row, true};
}
constexpr PlanEdit AddAfter(const char* code, SectionPlanRow row) {
    return {code, row, false};
}

// Where an edition's launch takes its steps (see SectionPlan), named by the
// code of the row each follows.
struct PlanSteps {
    int searchPageNo = 0;
    const char* dbQueriesAfter = nullptr;
    const char* watchAfter = nullptr; // none: no watch-list request
};

// One edition's plan: the shared rows with its edits, rows added after the
// same code in the order of the edits. Made once; a code that an edit or a
// step names but the rows lack is a fault of the tables (std::logic_error).
class EditionPlan {
public:
    EditionPlan(std::vector<SectionPlanRow> shared, std::span<const PlanEdit> edits,
                PlanSteps steps);
    EditionPlan(const EditionPlan&) = delete;
    EditionPlan& operator=(const EditionPlan&) = delete;

    const SectionPlan& Plan() const { return plan_; }

private:
    std::vector<SectionPlanRow> rows_;
    SectionPlan plan_;
};

// The row of a code (ignoring ASCII case), or nullptr.
const SectionPlanRow* FindPlanRow(const SectionPlan& plan, std::string_view code);

// The expression of a query for the report's elements.
std::string BuildPlanQuery(TRptFunction& function, const TFiveElement& inputs, PlanQuery query);

// "the clock's milliseconds" followed by a random number below 1000000, both
// decimal: the label of a section thread's trace lines.
std::string NewRequestId();

// Starts the thread of a row with its expression and request id (by the
// section threads' launch protocol) and returns it.
using SectionStarter = std::function<std::shared_ptr<TThread>(
    const SectionPlanRow& row, const std::string& query, const std::string& requestId)>;

// Starts a plan's rows and restarts single sections of it later.
class TSectionLauncher {
public:
    // inputs: the report's inputs (its run's request); they outlive the
    // launcher.
    TSectionLauncher(const SectionPlan& plan, TRptFunction& function, const TFiveElement& inputs,
                     SectionStarter starter);

    // Starts every row in plan order, building each expression once. Once
    // dbQueriesAfter rows have started, the nine per-database expressions are
    // copied into the state's DbQueries; once watchAfter rows have, watch()
    // runs. Ends early, returning false, as soon as stopped() holds.
    bool LaunchAll(TRptAnalyseGVar& state, const std::function<void()>& watch,
                   const std::function<bool()>& stopped);

    // Starts the row of a code again with its first expression and a new
    // request id; nullptr for a code without a row.
    std::shared_ptr<TThread> Restart(std::string_view code);

    // The expression of a query, built on first use.
    std::string Query(PlanQuery query);

    const SectionPlan& Plan() const { return plan_; }

private:
    std::shared_ptr<TThread> Start(const SectionPlanRow& row);

    const SectionPlan& plan_;
    TRptFunction& function_;
    const TFiveElement& inputs_;
    SectionStarter starter_;
    std::map<PlanQuery, std::string> queries_;
};

// The wait for a wave of sections (the first wave; a Word batch): read the
// finished count; stop once it is at least sections, after maxCountedPolls
// polls in which it was above countedAbove, or, while it is no more than
// countedAbove, once manyRunningBoundMs of the wait's pauses have passed;
// otherwise pause pollMs (cut short at that bound) and read again.
//
// Two uses:
// - a wave's own wait (FinishedWaitFor): countedAbove is sections - 3, so the
//   polls are counted once no more than two sections run, and the wave is
//   given up on after LastSectionsWaitMs from then; while three or more run
//   it is given up on LastSectionsWaitMs after its wait began (its last
//   start): held sections cost one wait, not their requests' limits;
// - TSectionWaits::WaitAtMost: countedAbove is -1, so every poll counts and
//   maxCountedPolls alone bounds the wait, whatever runs (manyRunningBoundMs
//   plays no part).
inline constexpr int64_t FinishedWaitPollMs = 5000;
struct FinishedWaitRule {
    int sections = 0;
    // A poll counts once more than this many have finished: sections - 3 for
    // a wave's own wait, -1 (every poll) for WaitAtMost.
    int countedAbove = 0;
    int maxCountedPolls = 60;
    int64_t pollMs = FinishedWaitPollMs;
    int64_t manyRunningBoundMs = -1; // negative: no bound
};
// How long that wait goes on once no more than two sections are missing,
// in clock time (five minutes: 60 polls). A test whose fast clock turns a
// loaded machine's real delays into minutes may lengthen it.
extern AtomicSetting<int64_t> LastSectionsWaitMs;
// The wait for a wave of that many sections in polls of pollMs: its counted
// polls last LastSectionsWaitMs, in whole polls, at least one, and so does its
// wait while three or more run (to the millisecond).
FinishedWaitRule FinishedWaitFor(int sections, int64_t pollMs = FinishedWaitPollMs);

// The rule of a wave's wait that begins sinceMs after the wave's last start:
// while three or more run it has only what is left of its bound (nothing
// left: it gives up at its first look); a rule without that bound keeps none.
FinishedWaitRule FinishedWaitSinceLastStart(FinishedWaitRule rule, int64_t sinceMs);

// pause(ms) returns false when the run was stopped meanwhile; then the wait
// ends and returns false.
bool WaitFinishedSections(const FinishedWaitRule& rule, const std::function<int()>& finished,
                          const std::function<bool(int64_t ms)>& pause);

} // namespace korim
