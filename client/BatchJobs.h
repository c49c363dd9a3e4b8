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
    // Why the save folder the job file names cannot take the reports (it does
    // not exist, is no folder, cannot be written, or its name holds control
    // characters); "" when it can. No job runs then.
    std::string SaveFolderProblem;
    BatchAddressSettings Addresses;
};

// The settings of a job file's text. A setting counts only when exactly one
// element of its name exists; without such a save folder (or with a text
// that does not load) the program folder takes the reports. A save folder
// named but unusable is never replaced by the program folder: its problem is
// given instead.
BatchSettings ReadBatchSettings(const std::string& jobText, const std::string& appPath);

struct BatchJob {
    std::string ReportFName;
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
// file name that cannot be written in the save folder (ReportFileNameProblem).
BatchJobCheck CheckBatchJob(const BatchJob& job, const std::string& saveFolder);

// Why the name cannot be a report file of the folder, for the user; "" when it
// can: it must stay inside the folder (not empty, not "." or "..", no path
// separator or drive, no ".."), hold no control character (a NUL would cut
// it, a line break split the lines that name it) and fit the file system's
// limit of a name's length (the folder's, else 255 bytes, less the room the
// writer's temporary file needs) and of a path's.
std::string ReportFileNameProblem(const std::string& name, const std::string& folder);

// How long one job may run: [Batch] JobTimeLimit of system.ini in seconds;
// an hour when missing or not above 0.
int64_t BatchJobLimitMs(const std::string& systemIniFile);

// The process's settings, read once at start-up in batch mode.
void LoadBatchSettings();
BatchSettings CurrentBatchSettings();

} // namespace korim
