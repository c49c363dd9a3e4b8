#pragma once
// The batch runner: one topic report per job of the job file, made through
// the window's own make handler, saved under the job's name, one job after
// another, and then the end of the process with a status that says whether
// any job failed.
namespace korim {

class TMainForm;

// Starts the runner on the form and returns; the jobs run from the event loop
// and the last step calls ExitProcess (0: no job failed or was refused, 1:
// some did). Runs once per process; later calls return at once.
void RunBatchJobs(TMainForm& form);

// For tests: lets RunBatchJobs run again.
void ResetBatchOnce();

} // namespace korim
