#pragma once
// The topic analysis report with charts drawn by the chart host (format
// "4"): the 42 sections of the Flash edition into "htmlmodelkey.htm", without
// the watch-list request. Batch jobs of picture reports run through it.
#include "reportengine/html/HtmlReportFrame.h"

namespace korim {

// Its debug dumps (loadTrace 1) in the private trace folder.
inline constexpr const char* TopicPictureRequestDump = "jpwGHListSearchKey.text";
inline constexpr const char* TopicPictureContentDump = "jpwgHListRstKey.text";

const HtmlReportKind& TopicPictureReport();

class TMyFunRptMain3KeyPng : public THtmlReportFrame {
public:
    explicit TMyFunRptMain3KeyPng(std::shared_ptr<ReportRun> run);
};

} // namespace korim
