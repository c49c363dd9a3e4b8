#pragma once
// One report run: everything that belongs to it, made when the report starts
// and held by shared ownership. The report thread and every thread it starts
// keep the run that started them, so a late thread of an earlier run stores,
// counts, marks and writes into its own run only, never into a newer one.
//
// The run's own objects (run state, expression builder, fragments and chart
// helpers) live inside the run. Their shared pointers share the run's
// ownership: whoever holds one of them holds the whole run.
#include "common/expr/RptFunction.h"
#include "common/mainwindow/ReportRunBase.h"
#include "platform/Guarded.h"
#include "platform/Thread.h"
#include "reportmodel/FiveYearData.h"
#include "reportmodel/MyFunFlash.h"
#include "reportmodel/MyFunRptMain3Common.h"
#include "reportmodel/RptAnalyseGVar.h"
#include "reportmodel/SectionRecords.h"

#include <array>
#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

namespace korim {

class TProcessGrid;
class TThread;

class ReportRun : public ReportRunBase, public std::enable_shared_from_this<ReportRun> {
public:
    // A new run: its run state is reset and reads the request's five inputs
    // (RunRequest); RptProgressBase is 0. It is not made current.
    static std::shared_ptr<ReportRun> Create(ReportRunStart start);

    // --- the run's own objects ---
    TRptAnalyseGVar& State() { return state_; }
    const TRptAnalyseGVar& State() const { return state_; }
    TRptFunction& Function() { return function_; }
    TMyFunRptMain3Common& Common() { return common_; }
    TMyFunFlash& Flash() { return flash_; }
    std::shared_ptr<TRptAnalyseGVar> StatePtr();
    std::shared_ptr<TRptFunction> FunctionPtr();
    std::shared_ptr<TMyFunRptMain3Common> CommonPtr();
    std::shared_ptr<TMyFunFlash> FlashPtr();

    // The five-year counts and searches of the classic generator's passes.
    FiveYearTables FiveYears;
    // Chinese-journal expression of the Word report's inputs, set by the Word
    // builders; the top-20 tables count within it.
    Guarded<std::string> CurJournalQuery;
    // --- what the run has of each section: one record per code ---
    // (SectionRecords.h). A section's thread begins an attempt as it starts
    // (a restart a new one) and writes under it: what it stored, whether one
    // of its requests had failed by then, how it ended, whether a wait gave
    // up on it. A thread of an earlier attempt writes nothing more. Safe from
    // any thread.
    SectionAttempt MarkSectionStarted(std::string_view code);
    void MarkSectionStored(const SectionAttempt& attempt, std::string_view code,
                           bool afterFailedRequest);
    void MarkSectionEnded(const SectionAttempt& attempt, std::string_view code, bool failed);
    void MarkSectionGivenUp(const SectionAttempt& attempt);
    // The same for the section's current attempt, from outside its thread.
    void MarkSectionStored(std::string_view code);
    void MarkSectionGivenUp(std::string_view code);
    // A section decided without its thread: its requests failed in a pass
    // that gave up on the service, or its count was taken from another
    // section's answer. A new attempt that has ended so.
    void MarkSectionFailed(std::string_view code);
    void MarkSectionAnswered(std::string_view code);
    // The one question every reader asks: had, missing, or nothing asked yet.
    // A section is had once its current attempt stored (before any of its
    // requests failed) or ended answered, also with no records; it is missing
    // when that attempt failed, was given up on, or has stored nothing yet.
    SectionHaving SectionHas(std::string_view code) const;
    bool SectionMissing(std::string_view code) const;
    // The current attempt ended failed / ended at all.
    bool SectionFailed(std::string_view code) const;
    bool SectionEnded(std::string_view code) const;
    // The section's current attempt (number 0: none began).
    SectionAttempt CurrentSectionAttempt(std::string_view code) const;
    // Whether what a thread of the attempt writes for code (content,
    // documents, record) still counts: not once a restart began another.
    bool SectionAttemptWrites(const SectionAttempt& attempt, std::string_view code) const;
    // The sections whose current attempt failed, in the order they failed.
    std::vector<std::string> FailedSections() const;
    // One view of the sections for one report write. While the hold lives,
    // what this thread asks of the sections (the questions above, and all
    // that asks them: the line of missing parts, the blocks, the cells, the
    // ranking columns) is answered from the records as they were when the
    // hold began, so a section that ends meanwhile is named and shown alike.
    // Other threads (a section drawing its documents) keep the live records.
    // A hold taken while the thread holds one keeps the first view.
    class SectionsHold {
    public:
        SectionsHold(const SectionsHold&) = delete;
        SectionsHold& operator=(const SectionsHold&) = delete;
        ~SectionsHold();

    private:
        friend class ReportRun;
        explicit SectionsHold(ReportRun* run) : run_(run) {}
        // Null for a hold inside another: it releases nothing.
        ReportRun* const run_;
    };
    [[nodiscard]] SectionsHold HoldSections();
    // The section whose clustering fills a ranking database's lists
    // (database: its index in RankingDatabases), noted as it is made.
    void NoteRankingSection(int database, std::string_view code);
    // Per ranking database: the section noted for it is missing
    // (SectionMissing), so the top-output tables cannot show its column. A
    // database no section ranks misses nothing.
    std::array<bool, RankingDatabases.size()> RankingsMissing() const;
    // A chart picture of the report that is missing or is no picture, under
    // the code of its placeholder or block; once per code.
    void MarkChartFailed(std::string_view code);
    // Held while a section document drawn from other sections' answers is
    // drawn and offered (SectionDone).
    TCriticalSection SourcedDocumentLock;

    // --- what the written report lacks, recorded by its frame ---
    // Sections of the Word report without a result when it was written:
    // those whose requests failed and those the service answered without
    // records; the completion hint tells both.
    std::atomic<int> SectionsWithoutResult{0};
    // The codes of the sections without data: failed sections and failed
    // term look-ups (FailedLookupCodes), never a valid empty answer. The
    // process grid, the completion hint and the batch runner read them once
    // the run ended.
    Guarded<std::vector<std::string>> MissingCodes;
    // The charts that could not be drawn (MarkChartFailed and those the
    // frame found in the filled report).
    Guarded<std::vector<std::string>> FailedCharts;
    // Set once a frame recorded the lists above (and told the hint).
    std::atomic<bool> GapsRecorded{false};
    // Set by a frame when every section the run asked for failed: the text
    // the user is told (no data could be had, and the service's reason). No
    // report was written; MissingCodes holds what failed.
    Guarded<std::string> NothingHad;
    // The failed look-ups of the run's expression builder as codes
    // ("术语:" and the term).
    std::vector<std::string> FailedLookupCodes() const;
    // The three citation documents of the person report (p11.1, p11.2, p11.3),
    // named by the Word driver when t5.1_J arrives.
    Guarded<std::string> CitedPapersDocFile;
    Guarded<std::string> CitedAuthorsDocFile;
    Guarded<std::string> CitingAuthorsDocFile;

    // --- process grid ---
    // The grid the run fills and marks: its window's process grid.
    TProcessGrid& Grid() const;
    // On the user-interface thread (the caller waits): the grid becomes this
    // run's, filled from the section table of the run's kind and format code.
    void FillProcessGrid();

    // --- section ends ---
    // ReportProgressTick of the run, on the user-interface thread: while this
    // run is the current one, not stopped and its section progress not ended,
    // moves the window's status-bar progress; then counts the ended section
    // thread into the run state (a listed sender once only).
    void ReportProgressTick(TThread* sender);
    // From the return on, section ends are counted without moving the bar; a
    // tick already under way on the user-interface thread has moved it. A
    // builder calls it before its own steps of the bar, which a section that
    // ends late (one its wait gave up on) must not cut into.
    void EndSectionProgress();

private:
    struct Token {};

public:
    // For Create only: shared ownership needs a constructor make_shared can call.
    ReportRun(Token, ReportRunStart start);

private:
    TRptAnalyseGVar state_;
    TRptFunction function_;
    TMyFunRptMain3Common common_;
    TMyFunFlash flash_;
    SectionRecords sections_;
    // The held views of report writes (HoldSections), by the thread holding each.
    mutable std::mutex heldMutex_;
    std::vector<std::pair<std::thread::id, std::shared_ptr<const SectionRecords>>> held_;
    // What this thread reads: its held view, else the live records.
    const SectionRecords& Sections() const;
    Guarded<std::array<std::string, RankingDatabases.size()>> rankingSections_;
    // Read and set on the user-interface thread (or without one).
    std::atomic<bool> sectionProgressEnded_{false};
};

// The run that the report-run thread made current: the process-wide names of
// the running report (RptAnalyseGVar, RptFunction, MyFunRptMain3Common,
// MyFunFlash) are its objects. Threads of a run never use it: they keep the
// run that started them. Setting a run also publishes its expression builder
// as RptFunction; setting none leaves RptFunction as it is.
std::shared_ptr<ReportRun> CurrentReportRun();
void SetCurrentReportRun(std::shared_ptr<ReportRun> run);

// The run state and the instances of the current report run
// (CurrentReportRun), or null. Section threads must not use them: they keep
// the run that started them.
std::shared_ptr<TRptAnalyseGVar> RptAnalyseGVar();
std::shared_ptr<TMyFunRptMain3Common> MyFunRptMain3Common();
std::shared_ptr<TMyFunFlash> MyFunFlash();

// The run that owns a run state; null for a run state of its own.
ReportRun* OwningRun(const TRptAnalyseGVar& state);
// The same where a run state must belong to a report run: std::logic_error
// for one of its own.
ReportRun& RunOf(const TRptAnalyseGVar& state);

} // namespace korim
