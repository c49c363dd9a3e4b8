#pragma once
// The report-run threads: one thread runs one report for one report tab. It
// shows a waiting page (or the report head) in the tab, opens the report log,
// prepares the run's expressions, calls the builder of the kind and format
// code, and ends the run: final page, tab state, busy state, preview links,
// completion hint, report-log close.
//
// Everything a run uses is its own ReportRun, made when the thread is made
// from the run's request (kind, format code, inputs, tab...), and a stop (the tab
// closed, "stop", the program closing) ends the run at its next step, poll or
// wait. A stopped run writes nothing more into its tab and does not mark it
// finished. Every way out of a run ends its busy state; a failure writes the
// tab's earlier state back and says why on the status sink.
//
// The run talks to the window only through the main window's operations, so
// it runs the same without a display (tests, batch mode).
#include "common/mainwindow/ReportRequest.h"
#include "platform/StringList.h"
#include "platform/Thread.h"

#include <array>
#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace korim {

class MainWindow;
class ReportRun;

// The progress a run shows when its first page and its finished report are
// shown; each showing pauses by it (MainWindow::RefreshWaitMs).
inline constexpr int RunStartPercent = 1;
inline constexpr int RunEndPercent = 99;

enum class ReportRunOutcome { Running, Finished, Failed, Stopped };

// The texts and steps in which the online and the offline run differ.
struct ReportRunVariant {
    // Waiting page of each kind code; nullptr: the report head instead.
    std::array<const char*, 6> WaitingPages;
    // Page shown when a Word report is ready, by kind code.
    std::array<const char*, 6> WordReadyPages;
    // Title of the report head; nullptr: the fund, else the organisation,
    // followed by "报告".
    const char* HeadTitle;
    // Head rows of organisation, person, topic, fund, discipline.
    std::array<const char*, 5> HeadLabels;
    // Keys of the report-log text, in the same order.
    std::array<const char*, 5> LogKeys;
    // The topic is widened by its English terms before its expansion.
    bool EnglishTopic;
    bool FillsProcessGrid;
    bool ShowsPreviewLinks;
    // The tab's state while the run runs.
    const char* GeneratingState;
};

class ReportRunThread : public TThread {
public:
    const std::shared_ptr<ReportRun>& Run() const { return run_; }
    // The run's request, as its run holds it.
    const ReportRequest& Request() const;
    // The run's format code (the combined and fund kinds make their analysis
    // formats in the detailed classic format).
    const std::string& Format() const { return Request().Format; }
    // Asks the run to stop (MainWindow::StopTabRun does the same).
    void Stop();
    ReportRunOutcome Outcome() const { return outcome_.load(); }

    // --- the run's own page ---
    // Empties the page and makes the text its one line.
    void ShowStatusPage(const std::string& text);
    // Empties the page and writes the report head: the title and the
    // request's inputs as given, shown as text (markup in them is escaped).
    void WriteReportHead(const std::string& title, const std::string& abstract);
    // Adds the data-source note and the end of the document.
    void WriteReportTail();
    const TStringList& PageList() const { return PageList_; }
    const std::string& LogText() const { return LogText_; }

protected:
    // The request's format code becomes the one the run is made in
    // (DispatchFormat).
    ReportRunThread(const ReportRunVariant& variant, ReportRequest request,
                    std::shared_ptr<MainWindow> window);
    // The run holds its tab, then the thread starts and frees itself at its
    // end. Throws std::runtime_error when the tab's run still runs.
    static void Launch(const std::shared_ptr<ReportRunThread>& thread);

    std::string LogText_;
    int LogId = 0;
    TStringList PageList_;

private:
    void Execute() override;
    // Steps up to the final page; false when the run was stopped.
    bool RunSteps();
    void PrepareExpressions();
    void Dispatch();
    bool EndPage();
    void EndFinished();
    // The run's failed look-ups as its gaps, when no frame recorded any.
    void RecordLookupGaps();
    // The grid rows of the sections the run got no data for.
    void MarkMissingSections();
    void EndFailed(const std::string& message);
    void TellNothingHad(const std::string& text);
    void EndStopped();
    // Ends the run's hold of its tab and then its busy state, once.
    void ReleaseTab();
    bool StopRequested() const;
    // Saves the page to the report file; a page that cannot be saved fails
    // the run.
    void SavePage();
    // Shows the report file in the tab; false when the run was stopped.
    bool ShowPage();
    void CheckReportWritten() const;
    std::string BuildLogText() const;
    // The inputs as given: the person with the brackets the builders lose.
    TFiveElement GivenInputs() const;
    MainWindow& Window() const;

    const ReportRunVariant& variant_;
    std::shared_ptr<ReportRun> run_;
    std::string firstPage_; // the page as the tab first showed it
    std::atomic<ReportRunOutcome> outcome_{ReportRunOutcome::Running};
    bool released_ = false;

    friend class TThread;
};

// The report-run thread of the report tabs.
class TCreatRpt : public ReportRunThread {
public:
    // Makes the run of the request and starts it in the request's tab.
    // window: null for the current main window. Throws std::runtime_error
    // when the tab's run still runs.
    static std::shared_ptr<TCreatRpt> Start(ReportRequest request,
                                            std::shared_ptr<MainWindow> window = nullptr);

private:
    TCreatRpt(ReportRequest request, std::shared_ptr<MainWindow> window);
    friend class TThread;
};

// The online run's waiting, head and log texts.
extern const ReportRunVariant OnlineRunVariant;

// The start of a report page up to its title heading, with the report style
// sheet: the title (escaped), then the rule that follows it ("<hr>" ...).
std::string ReportPageHead(std::string_view title, std::string_view rule);

} // namespace korim
