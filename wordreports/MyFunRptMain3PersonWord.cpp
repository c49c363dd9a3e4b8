/*
 * Builds the person analysis Word report on TWordReportFrame with the person tables. It keeps its
 * own handle on the run so MakeReport can set the foreign person before the frame's report starts.
 */
#include "wordreports/MyFunRptMain3PersonWord.h"

#include "reportmodel/ReportRun.h"
#include "wordreports/WordReportTables.h"

namespace korim {

TMyFunRptMain3PersonWord::TMyFunRptMain3PersonWord(std::shared_ptr<ReportRun> run,
                                                   std::string wordReportFile)
    : TWordReportFrame(run, PersonWordReport(), std::move(wordReportFile)), run_(std::move(run)) {}

void TMyFunRptMain3PersonWord::MakeReport() {
    run_->Function().ForeignPerson.Set(run_->Request.Inputs.PersonText);
    TWordReportFrame::MakeReport();
}

} // namespace korim
