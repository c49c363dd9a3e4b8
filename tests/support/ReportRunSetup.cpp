/*
 * Starts a report run for a test. The first overload builds a request from the inputs; the second
 * sets up the window, creates the run, makes it current and has it fill the process grid.
 */
#include "tests/support/ReportRunSetup.h"

#include "common/mainwindow/MainWindow.h"
#include "reportmodel/ReportRun.h"
#include "reportmodel/RptModelGVar.h"

namespace korim::test {

std::shared_ptr<ReportRun> StartReportRun(const std::shared_ptr<MainWindow>& window,
                                          const TFiveElement& inputs, ReportKind kind,
                                          const std::string& format) {
    ReportRequest request;
    request.Kind = kind;
    request.Format = format;
    request.Inputs = inputs;
    // As the make handler gives them: every organisation name joined by "+".
    request.Queries.OrgNames = inputs.OrgText;
    return StartReportRun(window, std::move(request));
}

std::shared_ptr<ReportRun> StartReportRun(const std::shared_ptr<MainWindow>& window,
                                          ReportRequest request) {
    // The section tables are installed first, before the window is reset and the run that fills
    // the grid is created.
    InstallSectionTables();
    window->RptKind = request.Kind;
    window->RptFormat.Set(request.Format);
    window->ResetProcessGrid(window->AdvStringGrid1);

    ReportRunStart start;
    start.Request = std::move(request);
    start.Window = window;
    std::shared_ptr<ReportRun> run = ReportRun::Create(std::move(start));
    SetCurrentReportRun(run);
    run->FillProcessGrid();
    return run;
}

// Clears the current run without restoring an earlier one.
ScopedCurrentRun::~ScopedCurrentRun() {
    SetCurrentReportRun(nullptr);
}

} // namespace korim::test
