#pragma once
// The main window as report code sees it: the fields it reads, the process grid
// and the progress panes as data, and the operations report threads call.
//
// The display side (the Qt main window) implements MainWindowUi and draws the
// models; the core calls it only on the user-interface thread, through the
// platform's UI dispatcher. Without a dispatcher (the program is ending) the
// calls that need the display side do nothing.
#include "common/mainwindow/ProcessGrid.h"
#include "common/mainwindow/ProgressPane.h"
#include "common/settings/ReportCodes.h"
#include "platform/Guarded.h"
#include "platform/StatusSink.h"
#include "platform/StringList.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace korim {

class ReportRunBase;
class ServiceRecovery;
class TThread;

// What the core asks of the display side. Every call comes on the UI thread.
class MainWindowUi {
public:
    virtual ~MainWindowUi() = default;
    // Whether the report tab with this tag is the active tab.
    virtual bool IsReportTabActive(const std::string& tabTag) = 0;
    // Shows the report file in the report browser.
    virtual void LoadReportFile(const std::string& tabTag, const std::string& fileName) = 0;
    // Writes one text into the live report document.
    virtual void WriteLiveDocument(const std::string& text) = 0;
    // Shows the corner pop-up notification and starts the timer that closes it.
    virtual void ShowPopupMessage(const std::string& text) = 0;
    virtual void BringProcessGridToFront() = 0;
    // The organisation's Word sections have long titles: column 0 takes the
    // grid's width less the other columns and the scroll bar.
    virtual void FitProcessGridTitleColumn() = 0;
    // The models changed; redraw them.
    virtual void ProcessGridChanged() = 0;
    virtual void ProgressChanged() = 0;
    // Shows the completion hint line; the display side fits it to its panel.
    virtual void ShowCompletionHint(const std::string&) {}
    // The same line for a run that wrote no report: without the file links.
    virtual void ShowFailureHint(const std::string&) {}
    // The launch buttons go off (busy) or come back (no report runs any more).
    virtual void EnableLaunchButtons(bool) {}
    // A run cannot reach the service: the status bar says so and its light
    // turns from green; "" when the service answers again or a new run starts.
    virtual void ShowServiceTrouble(const std::string&) {}
};

// Where the process grid's sections come from: the section table of a report
// kind and format code ("3" HTML, "5" Word) as "code=number title" lines, or
// null when the kind has none. The report model installs it when it builds its
// tables; until then no kind has a table.
using SectionTableLookup =
    std::function<const TStringList*(ReportKind kind, const std::string& format)>;
void SetSectionTableLookup(SectionTableLookup lookup);
// Whether a run of the kind in that format code lists its sections in the
// process grid (the kind has a section table for it).
bool ListsSections(ReportKind kind, const std::string& format);

// States of a report tab in TabStateList.
inline constexpr const char* TabStateEmpty = "0";
inline constexpr const char* TabStateGenerating = "1";
inline constexpr const char* TabStateHtmlFinished = "2";
inline constexpr const char* TabStateSaved = "3";
inline constexpr const char* TabStateWordFinished = "4"; // also: stopped, tab closed
// An offline run is being generated in the tab.
inline constexpr const char* TabStateOfflineGenerating = "5";

// Stands for a memo of the main window; report code passes one to AddInfoLine,
// and its line goes out as a status line of the memo's kind.
struct TMemo {
    StatusKind kind;
};

// Indices of the busy flags, one per kind of work.
enum ReportBusyIndex {
    BusyOrganisation = 0,
    BusyPerson = 1, // also the offline report
    BusyTopic = 2,  // also batch jobs
    BusyFund = 3,
    BusyDiscipline = 4,
    BusyComprehensive = 5,
    BusySimilarPaper = 6,
    BusyNovelty = 7,
    ReportBusyCount = 8
};

class MainWindow {
public:
    MainWindow();
    ~MainWindow();
    MainWindow(const MainWindow&) = delete;
    MainWindow& operator=(const MainWindow&) = delete;

    // The display side, or nullptr (a window nobody sees: its requests are
    // dropped). Set and cleared on the UI thread.
    void SetUi(MainWindowUi* ui);

    // --- fields ---
    // The kind and format code the user chose last; a run reads its request's
    // own, and copies WinTmpPath when it starts.
    std::atomic<ReportKind> RptKind{ReportKind::Combined};
    Guarded<std::string> RptFormat;
    Guarded<std::string> WinTmpPath; // section documents and previews, trailing "/"
    Guarded<std::string> ModelPath;  // report templates: program folder + "projmodel/"

    // --- controls as data ---
    TProcessGrid AdvStringGrid1; // UI thread only
    // The two progress panes change on the UI thread only (ChangeProgress);
    // any thread may read them.
    TProgressPane RzProgressStatus; // status-bar progress
    TProgressPane rzStatus;         // progress of the Word top-20 tables
    TMemo InfoMemo{StatusKind::Info};
    TMemo ExpressMemo{StatusKind::Expression};
    std::array<std::atomic<bool>, ReportBusyCount> ReportBusyFlags{};

    // --- operations ---
    // A line for the information memo: an Info line of the status sink
    // (platform/StatusSink.h), which the window, the batch log and tests read.
    void AddInfoLine(TMemo& memo, std::string_view text);
    // True while any busy flag is set.
    bool IsReportBusy() const;
    // SplitToList of the text helpers (TextHelpers.h).
    static TStringList SplitToList(std::string_view text, std::string_view separator);
    void ShowPopupMessage(const std::string& text);

    // Process grid, carried out on the UI thread; the caller waits.
    // FillProcessGrid: the grid becomes the run's; the section table of the
    // run's kind and format code, when there is one, goes into the run's
    // PreviewFileList and adds one waiting row per section.
    void FillProcessGrid(TProcessGrid& grid, ReportRunBase& run);
    // The header texts; the grid belongs to no run; blank rows go.
    void ResetProcessGrid(TProcessGrid& grid);
    void ShowPreviewLinks();
    // The same at the end of a run: only while the grid shows the run's
    // sections and the run was not stopped.
    void ShowPreviewLinks(const ReportRunBase& run);
    // At the end of a run, before its preview links: the rows given (1 is the
    // first section) show their section got no data, whether a preview was
    // made or not; only while the grid shows the run's sections and the run
    // was not stopped.
    void MarkSectionsFailed(const ReportRunBase& run, const std::vector<int>& rows);

    // End handler of the classic generator's nine database workers of a run
    // (UI thread): moves the progress in ninths from the run's base towards
    // 90 % while the run is not stopped, and counts the worker.
    void ClassicWorkerTerminate(ReportRunBase& run, TThread& sender);

    // Section writers of the classic generator, on the calling report thread;
    // they look at and step RzProgressStatus by ChangeProgressAndWait.
    // Kinds: "h2", "h3", "h4", "search", "content" (or any other), "contentshow",
    // in any case. Without a page list the texts go to the live report document.
    void WriteSection(const ReportRunBase& run, const std::string& format, const std::string& title,
                      const std::string& content, const std::string& kind, TStringList* pageList,
                      const std::string& reportFile, const std::string& tabTag,
                      const std::string& headingNote);
    void WriteSectionToList(const std::string& format, const std::string& title,
                            const std::string& content, const std::string& kind,
                            TStringList* progressList, const std::string& reportFile,
                            const std::string& tabTag, TStringList& targetList);
    void WriteSectionTitle(const std::string& title, const std::string& kind, TStringList* pageList,
                           const std::string& reportFile, const std::string& tabTag,
                           const std::string& headingNote);
    void WriteSectionTitleToList(const std::string& title, const std::string& kind,
                                 TStringList& targetList);

    // When the tab is the active one: waits on the calling thread (the pause
    // below), then loads the file into the report browser if the tab is still
    // the active one. Given the run that asks, the pause takes its format code
    // and ends with nothing loaded when the run is stopped meanwhile.
    void RefreshReportView(const std::string& tabTag, const std::string& reportFile,
                           const ReportRunBase* run = nullptr);
    // The pause of RefreshReportView at a progress percent and format code.
    static uint64_t RefreshWaitMs(int percent, const std::string& format);

    // A step of a report thread carried out on the window's thread, which the
    // caller waits for within a bound: PageStallLimitMs of clock time, never
    // shortened by a sped-up clock. A step the window's thread has not begun
    // by then is given up (it never runs later) and told as `step` and how
    // long the window did not answer. Until the window's thread takes
    // anything again, later steps wait for it no more (each is given up at
    // once and traced), so that a thread's way out costs one bound. False
    // when fn did not run (given up, or no window's thread runs any more).
    // On the window's thread, fn runs at once.
    bool RunOnWindowThread(const std::string& step, const std::function<void()>& fn);

    // --- report tabs, runs and the busy state ---
    // Line i: tab tag i, "=" and the tab's state (TabState* codes). Read and
    // written on the UI thread only; report threads go through the two
    // operations below, which carry the access there and wait.
    TStringList TabStateList;
    std::string TabState(const std::string& tabTag);
    void SetTabState(const std::string& tabTag, const std::string& state);
    // A run's write into its tab: the state is written only while the run is
    // not stopped; false when it was. The check and the write happen under the
    // lock a close of the tab takes (CloseTabRun), so a run's write cannot
    // come after the close.
    bool SetRunTabState(const std::string& tabTag, const std::string& state,
                        const ReportRunBase& run);
    // Closing a tab whose run may still run: the run is asked to stop and the
    // tab gets the state, under that same lock. On the UI thread.
    void CloseTabRun(const std::string& tabTag, const std::string& state);
    // 1 when no report is pending or the last one finished; 0 while one is
    // being prepared.
    std::atomic<int> RptFinished{1};
    Guarded<std::string> LastRptFile; // the last finished report, for the hint's links

    // A run holds its tab from its start to its end: a second run cannot start
    // in a tab whose run still runs (false). stop ends the holding run's work.
    bool BeginTabRun(const std::string& tabTag, std::function<void()> stop);
    void EndTabRun(const std::string& tabTag);
    // Reports that hold a tab now.
    int RunningReports() const;
    // Whether a run holds the tab now.
    bool TabRunning(const std::string& tabTag) const;
    // Tab closed, "stop": asks the tab's run to stop; false when none runs.
    bool StopTabRun(const std::string& tabTag);
    // The program closes: every run is asked to stop.
    void StopAllRuns();

    // The busy state, on the UI thread (the caller waits). Begin: the kind's
    // busy flag, the progress bar shown at 0 %, the launch buttons off. End
    // (the kind or flag of the work that ended, which names no flag of its
    // own): only once no report runs any more, every busy flag is cleared, the
    // launch buttons come back and the progress bar hides at 0 %; while
    // another report runs its busy state stays.
    void BeginReportBusy(ReportKind kind);
    void EndReportBusy(ReportKind kind);
    // The same for work that is not a report kind (similar papers, novelty).
    void BeginReportBusy(ReportBusyIndex flag);
    void EndReportBusy(ReportBusyIndex flag);
    // The completion hint line of a finished report (UI thread; caller waits).
    void ShowCompletionHint(const std::string& text);
    // The line of a run that ended without writing its report.
    void ShowFailureHint(const std::string& text);
    // The status bar's word on reaching the service ("" : all is well), from
    // any thread; nobody waits for it.
    void ShowServiceTrouble(const std::string& text);
    // A run gave up on the service ("host:port"), whose trouble is shown: it
    // is asked now and then whether it answers again; once it does, the
    // status bar says so and the trouble clears. Any later word on the
    // service ends the asking.
    void AwaitServiceBack(const std::string& service);

private:
    struct UiLink;
    static void NotifyUi(const std::weak_ptr<UiLink>& link, void (*call)(MainWindowUi&));
    void WriteLive(const std::string& text);
    void MarkWaitingRowsReady();

    std::shared_ptr<UiLink> ui_;
    std::mutex recoveryMutex_;
    // Counts the words on the service: a late "back" never clears a newer one.
    const std::shared_ptr<std::atomic<uint64_t>> troubleWords_ =
        std::make_shared<std::atomic<uint64_t>>(0);
    std::unique_ptr<ServiceRecovery> recovery_;
    // The window's thread left a step untaken for the whole bound and has
    // taken nothing since.
    const std::shared_ptr<std::atomic<bool>> windowSilent_ =
        std::make_shared<std::atomic<bool>>(false);
    // Held by a run while it checks its stop and writes into its tab, and by
    // the close of a tab while it stops the run and writes the tab's state.
    std::mutex tabWriteMutex_;
    mutable std::mutex tabRunsMutex_;
    std::map<std::string, std::function<void()>> tabRuns_;
};

// The one way the progress panes of a window change from any thread: on the UI
// thread, in the order the changes were asked for. From another thread the
// change is queued there and nobody waits for it (it keeps the window); on the
// UI thread it is made at once. Only without a UI thread to take it (none, or
// the program is ending) is it made on the calling thread. A change that
// depends on where a pane stands reads it inside `change`: a report thread's
// earlier changes may not have been made yet.
void ChangeProgress(const std::shared_ptr<MainWindow>& window,
                    std::function<void(MainWindow&)> change);
// The same way for a thread that reads the panes next (or reads them in
// `change`): it waits until the change was made.
void ChangeProgressAndWait(MainWindow& window, const std::function<void(MainWindow&)>& change);

// The main window of the process. Until one is set, a window without display
// side. Tests set their own.
std::shared_ptr<MainWindow> CurrentMainWindow();
void SetCurrentMainWindow(std::shared_ptr<MainWindow> window);

} // namespace korim
