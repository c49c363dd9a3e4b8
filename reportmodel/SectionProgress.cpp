#include "reportmodel/SectionProgress.h"

#include "common/mainwindow/MainWindow.h"
#include "common/service/ServiceWatch.h"
#include "platform/Thread.h"
#include "reportmodel/MyFunRptMain3Common.h"
#include "reportmodel/ReportRun.h"
#include "reportmodel/RptAnalyseGVar.h"
#include "reportmodel/RptModelGVar.h"

#include <cmath>

namespace korim {

namespace {

// The progress of a run's section ends stops here; the run itself sets 99 %.
constexpr int SectionProgressLimit = 86;
// Sections of the organisation report: the divisor for every kind.
constexpr int ProgressSections = 49;

} // namespace

void MarkSectionReady(ReportRun& run, std::string_view code, ReportKind kind,
                      std::string_view format, const std::string& fileName) {
    const THashedStringList* table = RptModelGVar().SectionTable(kind, format);
    if (!table)
        return;
    const int index = table->IndexOfName(code);
    if (index < 0)
        return;
    const int row = index + 1; // row 0 is the header
    // Never shown as done while what it was made from failed to arrive.
    const bool ready = !ThreadRequestsFailed();
    const auto mark = [&run, index, row, &fileName, ready] {
        TProcessGrid& grid = run.Grid();
        // The rows belong to the run that filled the grid last.
        if (run.StopRequested() || grid.RunId() != run.Id())
            return;
        if (index < run.PreviewFileList.Count())
            run.PreviewFileList.Put(index, fileName);
        if (!ready)
            return;
        grid.BeginUpdate();
        grid.SetPicture(1, row, GridReadyPicture);
        grid.SetCell(2, row, GridPreviewLink);
        grid.EndUpdate();
    };
    run.Window().RunOnWindowThread("部分的完成状态未能显示：等待窗口显示完成状态", mark);
}

void ShowSectionReady(ReportRun& run, std::string_view code, const std::string& fileName) {
    MarkSectionReady(run, code, run.Request.Kind, run.Request.Format, fileName);
}

void ReportRun::ReportProgressTick(TThread* sender) {
    // A late section of an earlier run is counted into its own run only: the
    // bar belongs to the run that is current now.
    if (!StopRequested() && !sectionProgressEnded_ && CurrentReportRun().get() == this) {
        TProgressPane& progress = Window().RzProgressStatus;
        int notTaken = 0;
        RptProgressBase.compare_exchange_strong(notTaken, progress.Percent());
        const int base = RptProgressBase;
        const int finished = state_.FinishedCount;
        const int step = static_cast<int>(std::ceil(
            static_cast<double>((SectionProgressLimit - base) * finished) / ProgressSections));
        progress.RaiseTo(base + step, SectionProgressLimit);
    }
    if (sender)
        state_.CountSectionEnd(*sender);
    else
        state_.CountSectionEnd();
}

void ReportRun::EndSectionProgress() {
    // On the thread of the ticks, so none is half way when it returns.
    if (!Window().RunOnWindowThread("部分的进度未能结束：等待窗口结束进度",
                                    [this] { sectionProgressEnded_ = true; }))
        sectionProgressEnded_ = true;
}

void TMyFunRptMain3Common::ReportProgressTick(TThread* sender) {
    if (run_)
        run_->ReportProgressTick(sender);
}

std::function<void(TThread&)> BindReportProgressTick(std::shared_ptr<TMyFunRptMain3Common> common) {
    return [common = std::move(common)](TThread& sender) {
        if (common)
            common->ReportProgressTick(&sender);
    };
}

} // namespace korim
