#pragma once
// The batch job file: its settings (save folder, service addresses) and its
// report jobs, read and checked without any window, so the runner only acts
// on what these functions decided.
#include "wordreports/WordBatchAddresses.h"

#include <cstdint>
#include <string>
#include <vector>

namespace korim {

struct BatchSettings {
    std::string SaveFolder; // ends with "/"; the program folder unless the job names one
    // Why the program folder takes the reports in place of the job file's
    // `Savepath` (none or several given, not an existing folder, control
    // characters in its name); "" when the job file's folder takes them.
    std::string SaveFolderFallback;
    BatchAddressSettings Addresses;
};

// The settings of a job file's text. A setting counts only when exactly one
// element of its name exists; a save folder that is missing, given more than
// once or not an existing folder (or a text that does not load) means the
// program folder.
BatchSettings ReadBatchSettings(const std::string& jobText, const std::string& appPath);

// The one line that tells where the reports go, and why there when it is the
// program folder in place of the job file's.
std::string SaveFolderLine(const BatchSettings& settings);

struct BatchJob {
    std::string ReportFName;
    // The name as the job file gives it, shown with "\xNN" for each C1
    // control character (U+0080 to U+009F), when it has one: program text
    // cannot hold those, and the name is refused like one with another
    // control character. "" when it has none.
    std::string ShownC1Name;
    int ReportFormat = 2; // 1: web page saved as MHT, 2: Word document
    int ReportClass = 2;  // kind-tab index; 2 (or outside 0..5): topic
    std::string ZT, JJ, XK, RW, JG;
};

struct BatchJobFile {
    bool Loaded = false; // false: the text is not XML and nothing runs
    std::string Problem; // why it is not, when it is known
    std::vector<BatchJob> Jobs;
};

// Every Report element, in document order; missing or empty children take
// the defaults (numbers 2, texts empty). A text that refers to a character
// XML allows nowhere ("&#0;", which would cut a name short) is no job file.
BatchJobFile ReadBatchJobs(const std::string& jobText);

enum class BatchJobVerdict { Run, Skip, Refuse };

struct BatchJobCheck {
    BatchJobVerdict Verdict = BatchJobVerdict::Skip;
    std::string Reason;    // for the trace when not run
    std::string File;      // save folder + ReportFName when run
    std::string RptFormat; // "4" (format 1) or "5" (format 2) when run
};

// Skips jobs of another format, another kind or without a topic; refuses a
// file name that would leave the save folder (ReportFileNameProblem) and a
// report whose folder cannot be written (ReportFolderProblem).
BatchJobCheck CheckBatchJob(const BatchJob& job, const std::string& saveFolder);

// Why the name cannot be a report file of the folder, for the user; "" when it
// can. The name is relative to the folder and may name sub-folders ("/" or
// "\" between them); it must stay inside the folder: no absolute path, no
// drive, no ".." component, no symbolic link that leads out, not the folder
// itself or a folder in it. It holds no control character (a NUL would cut
// it, a line break split the lines that name it) and fits the file system's
// limit of a name's length (the folder's, else 255 bytes, less the room the
// writer's temporary file needs) and of a path's.
std::string ReportFileNameProblem(const std::string& name, const std::string& folder);

// The report file of a name that passed ReportFileNameProblem: the folder and
// the name with "/" between its sub-folders.
std::string ReportFilePath(const std::string& name, const std::string& folder);

// Why the report file cannot be written in its folder, which the runner makes
// when it is missing: the nearest folder on its way that exists is no folder
// or cannot be written. "" when it can.
std::string ReportFolderProblem(const std::string& file);

// How long one job may run: [Batch] JobTimeLimit of system.ini in seconds;
// an hour when missing or not above 0.
int64_t BatchJobLimitMs(const std::string& systemIniFile);

// How long saving a job's page as an archive may take once the job has run
// spentMs of its limit (the job's own watch is off meanwhile): as long as a
// page may go without progress (PageStallLimitMs), and never past the job's
// limit; 0 once that is reached.
int64_t ArchiveSaveLimitMs(int64_t jobLimitMs, uint64_t spentMs);

// The process's settings, read once at start-up in batch mode.
void LoadBatchSettings();
BatchSettings CurrentBatchSettings();

} // namespace korim
