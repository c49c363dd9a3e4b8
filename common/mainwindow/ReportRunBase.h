#pragma once
// What the main window's operations and the common helpers see of one report
// run: its request (kind, format code, inputs, tab...) and temporary folder,
// held from the start, the window it reports to, its counters, scratch tables
// and preview list, and its stop flag. The report model's ReportRun adds the
// run's own objects on top.
//
// A run never changes its request, so a late thread of an earlier run reads
// its own run's format and folder, never those of the run that started since.
#include "common/mainwindow/ReportRequest.h"
#include "common/service/ServiceWatch.h"
#include "platform/MemTable.h"
#include "platform/StringList.h"
#include "platform/Thread.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace korim {

class MainWindow;

// What a run is started with.
struct ReportRunStart {
    ReportRequest Request;
    // The folder of the section documents, with a trailing "/"; empty: the
    // window's WinTmpPath.
    std::string WinTmpPath;
    // The window whose grid and progress panes the run moves; null: the
    // current main window.
    std::shared_ptr<MainWindow> Window;
};

class ReportRunBase {
public:
    explicit ReportRunBase(ReportRunStart start);
    virtual ~ReportRunBase();
    ReportRunBase(const ReportRunBase&) = delete;
    ReportRunBase& operator=(const ReportRunBase&) = delete;

    // Different for every run of the process, never 0.
    uint64_t Id() const { return id_; }

    // --- held from the start ---
    // The start's request as RunRequest makes it.
    const ReportRequest Request;
    const std::string WinTmpPath;
    MainWindow& Window() const { return *window_; }
    const std::shared_ptr<MainWindow>& WindowPtr() const { return window_; }

    // --- stop ---
    // Tab closed, "stop", the program closing, and the run's own end however
    // it ended (so that no thread of it goes on asking): every wait and poll
    // of the run ends at once, so does every request its threads sent
    // (whatever its read time-out), and the run writes nothing more into its
    // tab or grid. StopRequested() is therefore true for every run that has
    // ended; whether a person stopped it is the run's outcome.
    void RequestStop();
    bool StopRequested() const { return stopped_.load(); }
    // Pauses ms of clock time; false as soon as the run is stopped (also when
    // it was stopped before).
    bool Pause(int64_t ms) const;
    // Asks done() now and again every pollMs of clock time; true once it holds,
    // false as soon as the run is stopped.
    bool PollUntil(const std::function<bool()>& done, int64_t pollMs) const;

    // --- the service ---
    // The run's judgement of the service. Every thread of the run makes its
    // requests under it (ScopedRequestWatch), so a service that neither
    // connects nor answers is given up once for the whole run and the run
    // ends with what it has. The window's status bar and a notice (which
    // batch mode prints) tell the first failure to reach the service at
    // once, and its end when the service answers again; the give-up is a
    // failure line. A stopped run tells nothing.
    const std::shared_ptr<ServiceWatch>& Service() const { return service_; }

    // --- counters ---
    // Percent of the status-bar progress when the first section ended; 0: not
    // taken yet.
    std::atomic<int> RptProgressBase{0};
    std::atomic<int> ClassicFinishedCount{0};
    // A "contentshow" block written in list mode is followed by "<hr>" only
    // while set.
    std::atomic<bool> LastSectionFlag{false};
    std::atomic<int> ClassicSectionNo{0};
    std::atomic<int> ClassicOverviewNo{0};
    std::atomic<int> ClassicDetailNo{0};

    // --- scratch tables (ResultTables.h) ---
    // MemTable belongs to the thread that fills it for its whole fill-and-read
    // step. The ten-year steps of the run's cluster threads share
    // MemT_MID_Date: use it only inside ClusterTrendLock.
    TMemTable MemTable;
    TCriticalSection ClusterTrendLock;
    TMemTable MemT_MID_Date;

    // One line per process-grid row of the run below the header (line i = grid
    // row i + 1): the section table's line, then the section document's file
    // name once ready. Touched only on the user-interface thread.
    TStringList PreviewFileList;

    // --- working files ---
    // The run's own working files (its section documents, full paths), kept
    // for the previews of its grid while it is the tab's run. They are deleted
    // when the run is released, or earlier by RemoveWorkingFiles (a batch job
    // that has ended needs no previews). Thread-safe.
    void KeepWorkingFile(const std::string& path);
    void RemoveWorkingFiles();

private:
    std::mutex workingFilesMutex_;
    std::vector<std::string> workingFiles_; // system paths
    const uint64_t id_;
    const std::shared_ptr<MainWindow> window_;
    const std::shared_ptr<ServiceWatch> service_;
    std::atomic<bool> stopped_{false};
    mutable std::mutex stopMutex_;
    mutable std::condition_variable stopChanged_;
};

} // namespace korim
