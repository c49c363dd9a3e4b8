#pragma once
// Starts a report run in a test the way the report-run thread does for the
// formats "3", "4" and "5", until the real run thread exists.
#include "common/mainwindow/ReportRequest.h"

#include <memory>
#include <string>

namespace korim {
class MainWindow;
class ReportRun;
} // namespace korim

namespace korim::test {

// On the UI thread: the window records the kind and format and clears its
// process grid; then a new run of them (its inputs, the window's WinTmpPath)
// becomes the current run and fills the process grid from its section table.
std::shared_ptr<ReportRun> StartReportRun(const std::shared_ptr<MainWindow>& window,
                                          const TFiveElement& inputs, ReportKind kind,
                                          const std::string& format);
// The same with a whole request (its tab, files and queries too).
std::shared_ptr<ReportRun> StartReportRun(const std::shared_ptr<MainWindow>& window,
                                          ReportRequest request);

// Leaves no run current when the scope ends.
class ScopedCurrentRun {
public:
    ScopedCurrentRun() = default;
    ~ScopedCurrentRun();
    ScopedCurrentRun(const ScopedCurrentRun&) = delete;
    ScopedCurrentRun& operator=(const ScopedCurrentRun&) = delete;
};

} // namespace korim::test
