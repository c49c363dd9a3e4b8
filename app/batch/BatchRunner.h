#pragma once
// The batch runner: one topic report per job of the job file, made through
// the window's own make handler, saved under the job's name, one job after
// another, and then the end of the process with a status that says whether
// any job failed.
namespace korim {

class TMainForm;

// The exit statuses of a batch run besides 0 (every report written whole):
// some job was refused, failed or overran its time (whatever the others did);
// no job failed, but a report was kept without some of its sections, look-ups
// or charts.
inline constexpr int BatchJobFailedStatus = 1;
inline constexpr int BatchReportIncompleteStatus = 2;

// Starts the runner on the form and returns; the jobs run from the event loop
// and the last step calls ExitProcess with one of the statuses above. Runs
// once per process; later calls return at once.
void RunBatchJobs(TMainForm& form);

// For tests: lets RunBatchJobs run again.
void ResetBatchOnce();

} // namespace korim
