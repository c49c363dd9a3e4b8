#pragma once
// The base of every section thread of a report run: one short-lived worker
// per section that fetches the section, stores it in its run's state, renders
// its section documents and is counted when it ends.
//
// - Launch is the builders' launch protocol: IncSearchThreads on the run
//   state (its pause on the platform clock spaces out the starts and so the
//   requests), then the thread starts with its end handler already bound and
//   is listed in the run's thread list under its code.
// - The thread holds the run that started it: whatever it stores, renders or
//   counts goes to that run, also when a newer run has started meanwhile.
// - Its end is counted exactly once, on the user-interface thread, by the
//   run's ReportProgressTick, whatever happened in its work (the run counts
//   an end whose handler could not run there, when the program is ending).
// - A stopped run gets nothing more: the thread ends at its next request
//   boundary, stores nothing and renders nothing.
// - A wait that gives up on the section stops the thread alone the same way
//   (GiveUp): the request it waits for ends at once, whatever its time-outs,
//   nothing more is asked and nothing more is told (no retry, no trouble of
//   the service, no failure line); the section stays missing.
// - An exception ends the work: nothing more is stored, a failure line names
//   the section, and the thread is still counted.
// - Its start begins a new attempt of the section in the run's record, and
//   it writes under that attempt only: as it stores, that the run has the
//   section's answer (so the documents it renders next draw it), unless one
//   of its requests had failed by then; as it ends, whether the section
//   failed (one of its requests gave up, or its work threw before anything
//   was stored) or was answered. Once a restart began another attempt,
//   nothing it writes counts, and it stores and renders nothing more.
// - Once it ended, the documents of other sections drawn from its codes are
//   drawn again, so every preview shows what the report shows.
#include "common/service/RequestFailures.h"
#include "platform/Thread.h"
#include "reportmodel/SectionRecords.h"

#include <atomic>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace korim {

class ReportRun;
class RequestTally;

class TSectionThread : public TThread {
public:
    // Starts a section thread of type T (whose constructor takes the run
    // first) by the launch protocol; the caller may drop the result.
    template <typename T, typename... Args>
    static std::shared_ptr<T> Launch(const std::shared_ptr<ReportRun>& run, Args&&... args) {
        PrepareLaunch(*run);
        std::shared_ptr<T> thread = CreateSuspended<T>(run, std::forward<Args>(args)...);
        StartListed(thread);
        return thread;
    }

    const std::string& Code() const { return code_; }

    // The report's wait gave up on the section: the thread ends now, as a
    // stopped run's threads do. Safe from any thread.
    void GiveUp();
    bool GivenUp() const { return givenUp_.load(); }
    ReportRun& Run() const { return *run_; }
    const std::shared_ptr<ReportRun>& RunPtr() const { return run_; }

protected:
    // unitName labels the failure line of the thread's kind.
    TSectionThread(std::shared_ptr<ReportRun> run, std::string code, std::string requestId,
                   const char* unitName);

    // The section's work, on the thread; runs only while the run is not stopped.
    virtual void Work() = 0;

    // True once the run is stopped or the section given up on: the work ends
    // at its next request.
    bool Stopped() const;
    // The run's format code, copied when the run started.
    const std::string& Format() const;

    // The storing rule of every section thread, in one holding of the run
    // state's lock: the request line is appended when the request list has no
    // line of the code yet (an empty one is not), and the content line takes
    // the place of the code's earlier content lines, so a restarted section
    // replaces what it stored before. Nothing once the run is stopped, nor
    // once a restart began another attempt of the section (or of code); false
    // then.
    bool Store(std::string_view code, std::string_view requestLine, std::string_view content);

    // The section documents of a stored code, by the run's format code: the
    // Word drivers for "5", the HTML drivers for "3", none otherwise. Nothing
    // once the run is stopped, after one of the thread's requests failed, nor
    // once a restart began another attempt.
    void RenderDocuments(std::string_view code);

    const std::string& RequestId() const { return requestId_; }

private:
    void Execute() final;
    // Once the thread ended: the documents of other sections that draw its
    // codes are drawn again (a restart's answer reaches the document-type
    // previews drawn without it).
    void RedrawDocumentsDrawingFromIt();
    static void PrepareLaunch(ReportRun& run);
    static void StartListed(const std::shared_ptr<TSectionThread>& thread);

    const std::shared_ptr<ReportRun> run_;
    const std::string code_;
    const std::string requestId_;
    const char* const unitName_;
    // The attempt of its section the thread was started for: set before it
    // starts, read on it.
    SectionAttempt attempt_;
    // The thread's requests, watched by the run's judgement of the service;
    // GiveUp stops them alone.
    const std::shared_ptr<RequestTally> requests_;
    std::atomic<bool> givenUp_{false};
    // Written and read on the thread only.
    bool stored_ = false;
    // The thread's own requests that failed, counted while it works: a value
    // stored after one of them is no answer the run has before the end.
    std::optional<RequestFailureTally> failedRequests_;
    // The codes stored besides the thread's own (a ten-year section's chart,
    // a ranking's second table): they fail or stand with the thread's answer.
    std::vector<std::string> storedBeside_;
};

// A request line "code=code##field##field..." of the fields given.
std::string SectionRequestLine(std::string_view code, std::string_view key,
                               std::initializer_list<std::string_view> fields);

} // namespace korim
