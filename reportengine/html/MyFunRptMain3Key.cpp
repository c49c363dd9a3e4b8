/*
 * Gives the HTML frame the topic report's kind; the frame does everything else.
 */
#include "reportengine/html/MyFunRptMain3Key.h"

namespace korim {

TMyFunRptMain3Key::TMyFunRptMain3Key(std::shared_ptr<ReportRun> run)
    : THtmlReportFrame(std::move(run), TopicHtmlReport()) {}

} // namespace korim
