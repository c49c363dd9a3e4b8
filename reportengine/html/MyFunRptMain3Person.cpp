/*
 * Both person editions share one constructor that keeps its own reference to the run, so
 * MakeReport can set the foreign person before the frame starts any section.
 */
#include "reportengine/html/MyFunRptMain3Person.h"

#include "reportmodel/ReportRun.h"

namespace korim {

TMyFunRptMain3Person::TMyFunRptMain3Person(std::shared_ptr<ReportRun> run)
    : TMyFunRptMain3Person(std::move(run), PersonHtmlReport()) {}

// run is copied into the frame and only then moved into run_, because the base is initialised
// before members; moving it into the frame would leave run_ empty.
TMyFunRptMain3Person::TMyFunRptMain3Person(std::shared_ptr<ReportRun> run,
                                           const HtmlReportKind& kind)
    : THtmlReportFrame(run, kind), run_(std::move(run)) {}

void TMyFunRptMain3Person::MakeReport(const std::string& outputFile) {
    // Must precede the frame's MakeReport, which launches the sections that build on it.
    run_->Function().ForeignPerson.Set(run_->Request.Inputs.PersonText);
    THtmlReportFrame::MakeReport(outputFile);
}

TMyFunRptMain3PersonPng::TMyFunRptMain3PersonPng(std::shared_ptr<ReportRun> run)
    : TMyFunRptMain3Person(std::move(run), PersonPictureReport()) {}

} // namespace korim
