/*
 * Builds the topic analysis Word report by passing the run, TopicWordReport's tables and the
 * output file to TWordReportFrame; the class adds no behaviour.
 */
#include "wordreports/MyFunRptMain3KeyWord.h"

#include "wordreports/WordReportTables.h"

namespace korim {

TMyFunRptMain3KeyWord::TMyFunRptMain3KeyWord(std::shared_ptr<ReportRun> run,
                                             std::string wordReportFile)
    : TWordReportFrame(std::move(run), TopicWordReport(), std::move(wordReportFile)) {}

} // namespace korim
