#include "tests/support/ReportRunSetup.h"

#include "common/mainwindow/MainWindow.h"
#include "reportmodel/ReportRun.h"
#include "reportmodel/RptModelGVar.h"

namespace korim::test {

std::shared_ptr<ReportRun> StartReportRun(const std::shared_ptr<MainWindow>& window,
                                          const TFiveElement& inputs, ReportKind kind,
                                          const std::string& format) {
    InstallSectionTables();
    window->RptKind = kind;
    window->RptFormat.Set(format);
    window->ResetProcessGrid(window->AdvStringGrid1);

    ReportRunStart start;
    start.Request.Kind = kind;
    start.Request.Format = format;
    start.Request.Inputs = inputs;
    start.Window = window;
    std::shared_ptr<ReportRun> run = ReportRun::Create(std::move(start));
    SetCurrentReportRun(run);
    run->FillProcessGrid();
    return run;
}

ScopedCurrentRun::~ScopedCurrentRun() {
    SetCurrentReportRun(nullptr);
}

} // namespace korim::test
