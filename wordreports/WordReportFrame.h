#pragma once
// The frame of the Word analysis builders (format "5"): start one section
// thread per row of the report's plan, in batches of ThreadBatchSize, and
// wait for every full batch to end, no longer than LastSectionsWaitMs from
// its start; restart the sections that contradict each other; sort the run's
// lists; fill the report's WordML template key by key into the Word report
// file.
//
// A row that starts only with a query starts no thread when the inputs give
// it none. The launch's last batch, which is not full, is not waited for at
// once: each wait of the gap filling waits for the restarted sections (all
// those waits together no longer than LastSectionsWaitMs), then for that
// batch as the analysis reports wait for their first wave: while three or
// more of it run, until LastSectionsWaitMs after the launch's last start;
// once no more than two run, for LastSectionsWaitMs from then. A section
// still running when a wait gives up is stopped and missing (TSectionWaits).
//
// Before the template is filled the frame finds, of the sections the run
// asked for (those whose query is not blank), the ones without data: their
// requests failed, or the wait gave up on them. A run all of whose asked
// sections are without data writes no report (RefuseReportWithoutData). A
// section without data reads "未取得数据", and so does a chart whose picture
// could not be had; neither chart is drawn, both count as failed charts. A
// key whose own requests fail while it is filled (the counts of a top list),
// and a top list without a database's ranking, are without data too. A
// section the service answered without records, or that stored nothing while
// nothing failed, is complete and gets the empty marker; it is counted apart.
// Once the file is written the sections without data and the failed term
// look-ups are told: the failure line, the run's missing codes and its count
// of sections without result.
//
// Everything belongs to the run the frame was made for; once the run is
// stopped the frame starts nothing more, ends its waits and writes no report
// file.
#include "common/settings/SharedRecords.h"
#include "reportengine/sections/SectionWaits.h"
#include "wordreports/WordReportKind.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace korim {

// How often the wait for a full batch of section threads looks whether all
// of them ended.
inline constexpr int64_t WordBatchPollMs = 500;

class ReportRun;
class TSectionLauncher;
class TStringList;
class TThread;
class TWordReportTemplate;

class TWordReportFrame {
public:
    // wordReportFile: the file the report is written to.
    TWordReportFrame(std::shared_ptr<ReportRun> run, const WordReportKind& kind,
                     std::string wordReportFile);
    ~TWordReportFrame();

    // The entry of the report-run thread: launch (expressions from the run
    // request's inputs), gap filling, sort, dumps, Word report file. Throws
    // when the template cannot be read or the report file cannot be
    // written. Returns without a report file when the run was stopped.
    void MakeReport();
    // Restarts by the report's gap-filling plan; returns once every
    // restarted section and the launch's last batch have ended or were given
    // up on (false: stopped).
    bool RefillEmptySections();
    // Fills the template into the Word report file (replacing it), reading
    // the run's sections once (ReportRun::HoldSections); false when the run
    // was stopped meanwhile (no file is written then).
    bool WriteReport();

    // The sections of the plan without data when the template was filled
    // (their requests failed), in plan order, and the failed term look-ups
    // ("术语:" and the term).
    const std::vector<std::string>& MissingSections() const { return missing_; }
    // The query of a plan query as the report runs it.
    std::string Query(PlanQuery query);

private:
    TSectionLauncher& Launcher();
    bool Launch();
    // The query a row runs, from the expression built for it.
    std::string RowQuery(const SectionPlanRow& row, const std::string& built);
    bool StartsOnlyWithQuery(std::string_view code) const;
    // Starts the row of a code by the launch protocol into the current batch;
    // once the batch is full, waits for it until it ends or is given up on
    // (false: stopped).
    bool StartInBatch(const std::string& code, bool restart);
    // Each wait of the gap filling: the restarted sections, then the launch's
    // last batch, each until it ends or is given up on (false: stopped).
    bool WaitForRestartsAndLastBatch();
    bool WaitForLastBatch();
    void StartWatchRequest();
    // Fills a key; one whose value could not be had shows NoDataWordContent
    // and, when its own requests failed while filling, joins missing_.
    void FillKey(TWordReportTemplate& page, const WordKeyRow& row);
    void FillKeyValue(TWordReportTemplate& page, const WordKeyRow& row);
    void MoveProgress(const KeyProgress& progress);
    // The sections without data before the template is filled; told (run,
    // status sink) once it is filled, with the keys that failed meanwhile.
    void FindMissingSections();
    void TellMissingSections();
    bool HasNoData(std::string_view code) const;
    void WriteDumps();

    const std::shared_ptr<ReportRun> run_;
    const WordReportKind& kind_;
    const std::string wordReportFile_;
    std::unique_ptr<TSectionLauncher> launcher_;
    std::vector<std::shared_ptr<TThread>> batch_;
    // Clock time of the current batch's first start, and of the launch's
    // last start (the last batch's wait counts from it).
    uint64_t batchStartedAt_ = 0;
    uint64_t lastLaunchStartAt_ = 0;
    // Waited for before the template is filled: the restarted sections, and
    // the launch's last batch until the wait gives up on it.
    std::vector<std::shared_ptr<TThread>> pending_;
    std::vector<std::shared_ptr<TThread>> lastBatch_;
    TSectionWaits waits_;
    std::vector<std::string> missing_;
    // The sections of the plan the run asked for (SectionsAsked).
    std::vector<std::string> asked_;
    // Sections the service answered without records.
    int emptySections_ = 0;
    // Rows that started no thread for want of a query.
    std::vector<std::string> skipped_;
};

} // namespace korim
