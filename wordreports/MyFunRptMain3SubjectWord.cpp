/*
 * Builds the discipline analysis Word report by passing the run, SubjectWordReport's tables and
 * the output file to TWordReportFrame; it adds nothing else.
 */
#include "wordreports/MyFunRptMain3SubjectWord.h"

#include "wordreports/WordReportTables.h"

namespace korim {

TMyFunRptMain3SubjectWord::TMyFunRptMain3SubjectWord(std::shared_ptr<ReportRun> run,
                                                     std::string wordReportFile)
    : TWordReportFrame(std::move(run), SubjectWordReport(), std::move(wordReportFile)) {}

} // namespace korim
