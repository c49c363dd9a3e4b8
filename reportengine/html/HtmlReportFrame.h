#pragma once
// The frame of the HTML analysis builders (formats "3" and "4"): start one section
// thread per row of the report's plan, wait for the first wave, restart the
// sections that contradict each other and wait for them (no longer than
// LastSectionsWaitMs in all: what still runs then is missing), sort the run's
// lists and fill the report's template block by block into the report file.
//
// Everything belongs to the run the frame was made for: its threads, its
// state, its window's progress bar. Once the run is stopped the frame starts
// nothing more, ends its waits and writes no report file.
#include "common/settings/SharedRecords.h"
#include "reportengine/html/HtmlReportTables.h"
#include "reportengine/sections/SectionWaits.h"

#include <memory>
#include <string>
#include <vector>

namespace korim {

class ReportRun;
class TRptAnalyseGVar;
class TStringList;
class TThread;

class THtmlReportFrame {
public:
    THtmlReportFrame(std::shared_ptr<ReportRun> run, const HtmlReportKind& kind);
    ~THtmlReportFrame();

    // The entry of the report-run thread: launch (expressions from the run
    // request's inputs), watch request, wait, gap filler, sort, report file,
    // dumps. Throws when the template cannot be read or the report file
    // cannot be written. Returns without a report file when the run was
    // stopped.
    void MakeReport(const std::string& outputFile);
    // The gap filler over the report's refill plan; the restarted sections
    // are waited for apart from the first wave, all its waits together no
    // longer than LastSectionsWaitMs (TSectionWaits).
    void RefillEmptySections();
    // Fills the template into the report file (replacing it), reading the
    // run's sections once (ReportRun::HoldSections). Blocks left empty and
    // chart pictures that could not be made are told once the report is
    // done.
    void WriteReport(const std::string& outputFile);

    // The template's folder: the window's ModelPath, else the program
    // folder's "projmodel/".
    std::string ModelFolder() const;

private:
    TSectionLauncher& Launcher();
    void StartWatchRequest();
    bool WaitForFirstWave();
    bool WaitForRestarted();
    void StepProgress();
    // The plan's sections that have a query from the run's inputs
    // (SectionsAsked).
    std::vector<std::string> AskedSections();
    void WriteDumps();
    void TellFillGaps();

    const std::shared_ptr<ReportRun> run_;
    const HtmlReportKind& kind_;
    std::unique_ptr<TSectionLauncher> launcher_;
    std::vector<std::shared_ptr<TThread>> restarted_;
    TSectionWaits waits_;
    HtmlFillGaps gaps_; // what the last WriteReport left undone
    // The sections the last WriteReport had no data of, the blocks it
    // showed as missing, and its top-output tables a column of which could
    // not be had.
    std::vector<std::string> missing_;
};

} // namespace korim
