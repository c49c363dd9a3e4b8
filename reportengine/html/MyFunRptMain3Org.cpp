/*
 * Gives the HTML frame the organisation report's kind; nothing else is added.
 */
#include "reportengine/html/MyFunRptMain3Org.h"

namespace korim {

TMyFunRptMain3Org::TMyFunRptMain3Org(std::shared_ptr<ReportRun> run)
    : THtmlReportFrame(std::move(run), OrgHtmlReport()) {}

} // namespace korim
