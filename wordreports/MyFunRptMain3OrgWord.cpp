/*
 * Builds the organisation analysis Word report by passing the run, OrgWordReport's tables and the
 * output file to TWordReportFrame; nothing more.
 */
#include "wordreports/MyFunRptMain3OrgWord.h"

#include "wordreports/WordReportTables.h"

namespace korim {

TMyFunRptMain3OrgWord::TMyFunRptMain3OrgWord(std::shared_ptr<ReportRun> run,
                                             std::string wordReportFile)
    : TWordReportFrame(std::move(run), OrgWordReport(), std::move(wordReportFile)) {}

} // namespace korim
