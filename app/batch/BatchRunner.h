#pragma once
// The batch runner: one topic report per job of the job file, made through
// the window's own make handler, saved under the job's name, one job after
// another, and then the end of the process with a status that says whether
// any job failed.
#include <string>

class QObject;

namespace korim {

struct StatusLine;
class ReportLauncher;
class ReportTabs;
class WebBrowser;

// What a batch run needs of the window: a new report tab for each job, the
// launcher that makes the job's report on it, the tab's run and report file and the
// shared report browser that shows and saves it, and the working files the
// run's end clears away.
class BatchRunnerHost {
public:
    // The run's timer is its child: the run ends with it.
    virtual QObject* RunOwner() = 0;
    virtual void ANewtabExecute() = 0;
    // Lets go of a report tab a job has done with: its page, run and lists.
    virtual void ReleaseTab(const std::string& tag) = 0;
    // The current report tab's tag ("" for the fixed tab).
    virtual std::string CurrentTabTag() const = 0;
    virtual std::string TabFile(const std::string& tag) const = 0;
    virtual WebBrowser* WbMain() const = 0;
    // Deletes the window's report pages and working files, as its close does.
    virtual void DeleteWorkingFiles() = 0;
    // The report page's inputs and make handler.
    virtual ReportLauncher& BatchLauncher() = 0;

protected:
    ~BatchRunnerHost() = default;
};

// The exit statuses of a batch run besides 0 (every report written whole):
// some job was refused, failed or overran its time (whatever the others did);
// no job failed, but a report was kept without some of its sections, look-ups
// or charts.
inline constexpr int BatchJobFailedStatus = 1;
inline constexpr int BatchReportIncompleteStatus = 2;

// Starts the runner on the window and returns; the jobs run from the event loop
// and the last step calls ExitProcess with one of the statuses above. Runs
// once per process; later calls return at once.
void RunBatchJobs(BatchRunnerHost& form);

// Writes a status line on standard error as batch mode prints it: a failure
// after "! ", any other line as it is.
void PrintBatchStatusLine(const StatusLine& line);

// For tests: lets RunBatchJobs run again.
void ResetBatchOnce();

} // namespace korim
