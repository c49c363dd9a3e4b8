#include "reportmodel/SectionProgress.h"

#include "common/mainwindow/MainWindow.h"
#include "common/settings/Settings.h"
#include "platform/Thread.h"
#include "reportmodel/MyFunRptMain3Common.h"
#include "reportmodel/RptAnalyseGVar.h"
#include "reportmodel/RptModelGVar.h"

#include <cmath>

namespace korim {

namespace {

// The progress of a run's section ends stops here; the run itself sets 99 %.
constexpr int kSectionProgressLimit = 86;
// Sections of the organisation report: the divisor for every kind.
constexpr int kProgressSections = 49;

} // namespace

void MarkSectionReady(TProcessGrid& grid, std::string_view code, int kind, std::string_view format,
                      const std::string& fileName) {
    const THashedStringList* table = RptModelGVar().SectionTable(kind, format);
    if (!table)
        return;
    const int index = table->IndexOfName(code);
    if (index < 0)
        return;
    const int row = index + 1; // row 0 is the header
    UiSynchronize([&grid, index, row, &fileName] {
        // A grid that was not filled for this run has no such line or row.
        if (index < PreviewFileList.Count())
            PreviewFileList.Put(index, fileName);
        grid.BeginUpdate();
        grid.SetPicture(1, row, GridReadyPicture);
        grid.SetCell(2, row, GridPreviewLink);
        grid.EndUpdate();
    });
}

void ShowSectionReady(TProcessGrid& grid, std::string_view code, const std::string& fileName) {
    const std::shared_ptr<MainWindow> window = CurrentMainWindow();
    MarkSectionReady(grid, code, window->RptKind, window->RptFormat.Get(), fileName);
}

void TMyFunRptMain3Common::ReportProgressTick(TThread* /*sender*/) {
    if (!run_)
        return;
    // A late section of an earlier run is counted into its own run only: the
    // bar belongs to the run that is current now.
    if (run_ == RptAnalyseGVar()) {
        TProgressPane& progress = CurrentMainWindow()->RzProgressStatus;
        int expected = 0;
        RptProgressBase.compare_exchange_strong(expected, progress.Percent());
        const int base = RptProgressBase;
        const int finished = run_->FinishedCount;
        const int step = static_cast<int>(std::ceil(
            static_cast<double>((kSectionProgressLimit - base) * finished) / kProgressSections));
        progress.RaiseTo(base + step, kSectionProgressLimit);
    }
    run_->CountSectionEnd();
}

std::function<void(TThread&)> BindReportProgressTick(std::shared_ptr<TMyFunRptMain3Common> common) {
    return [common = std::move(common)](TThread& sender) {
        if (common)
            common->ReportProgressTick(&sender);
    };
}

} // namespace korim
