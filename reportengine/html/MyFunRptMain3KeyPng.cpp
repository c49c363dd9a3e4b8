/*
 * Derives the topic picture edition once from the topic report, passing the topic plan's
 * searchPageNo and its own dump names, and hands that kind to the frame.
 */
#include "reportengine/html/MyFunRptMain3KeyPng.h"

#include "reportengine/html/PictureEdition.h"

namespace korim {

const HtmlReportKind& TopicPictureReport() {
    // As a function-local static, the edition is built on the first call and reused after.
    static const PictureEdition edition(TopicHtmlReport(),
                                        {TopicHtmlReport().plan.searchPageNo, false,
                                         TopicPictureRequestDump, TopicPictureContentDump});
    return edition.Kind();
}

TMyFunRptMain3KeyPng::TMyFunRptMain3KeyPng(std::shared_ptr<ReportRun> run)
    : THtmlReportFrame(std::move(run), TopicPictureReport()) {}

} // namespace korim
