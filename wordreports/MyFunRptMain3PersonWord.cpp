#include "wordreports/MyFunRptMain3PersonWord.h"

#include "reportmodel/ReportRun.h"
#include "wordreports/WordReportTables.h"

namespace korim {

TMyFunRptMain3PersonWord::TMyFunRptMain3PersonWord(std::shared_ptr<ReportRun> run,
                                                   std::string wordReportFile)
    : TWordReportFrame(run, PersonWordReport(), std::move(wordReportFile)), run_(std::move(run)) {}

void TMyFunRptMain3PersonWord::MakeReport(int kind, const std::string& format,
                                          const TFiveElement& inputs, TStringList* pageList,
                                          const std::string& outputFile,
                                          const std::string& tabTag) {
    run_->Function().ForeignPerson.Set(inputs.PersonText);
    TWordReportFrame::MakeReport(kind, format, inputs, pageList, outputFile, tabTag);
}

} // namespace korim
