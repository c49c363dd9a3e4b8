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
    BatchAddressSettings Addresses;
};

// The settings of a job file's text. A setting counts only when exactly one
// element of its name exists; a save folder that is not an existing folder
// (or a text that does not load) leaves the program folder.
BatchSettings ReadBatchSettings(const std::string& jobText, const std::string& appPath);

struct BatchJob {
    std::string ReportFName;
    int ReportFormat = 2; // 1: web page saved as MHT, 2: Word document
    int ReportClass = 2;  // kind-tab index; 2 (or outside 0..5): topic
    std::string ZT, JJ, XK, RW, JG;
};

struct BatchJobFile {
    bool Loaded = false; // false: the text is not XML and nothing runs
    std::vector<BatchJob> Jobs;
};

// Every Report element, in document order; missing or empty children take
// the defaults (numbers 2, texts empty).
BatchJobFile ReadBatchJobs(const std::string& jobText);

enum class BatchJobVerdict { Run, Skip, Refuse };

struct BatchJobCheck {
    BatchJobVerdict Verdict = BatchJobVerdict::Skip;
    std::string Reason;    // for the trace when not run
    std::string File;      // save folder + ReportFName when run
    std::string RptFormat; // "4" (format 1) or "5" (format 2) when run
};

// Skips jobs of another format, another kind or without a topic; refuses a
// file name that would leave the save folder.
BatchJobCheck CheckBatchJob(const BatchJob& job, const std::string& saveFolder);

// A file name that stays inside its folder: not empty, no path separator,
// no "..", not absolute.
bool IsPlainReportFileName(const std::string& name);

// How long one job may run: [Batch] JobTimeLimit of system.ini in seconds;
// an hour when missing or not above 0.
int64_t BatchJobLimitMs(const std::string& systemIniFile);

// The process's settings, read once at start-up in batch mode.
void LoadBatchSettings();
BatchSettings CurrentBatchSettings();

} // namespace korim
