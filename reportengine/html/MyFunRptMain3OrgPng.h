#pragma once
// The organisation analysis report with charts drawn by the chart host
// (format "4"): the 49 sections of the Flash edition into "htmlmodelorg.htm",
// without the watch-list request.
#include "reportengine/html/HtmlReportFrame.h"

namespace korim {

// Its debug dumps (loadTrace 1) in the private trace folder.
inline constexpr const char* OrgPictureRequestDump = "jpwGHListSearchOrg.text";
inline constexpr const char* OrgPictureContentDump = "jpwgHListRstOrg.text";

const HtmlReportKind& OrgPictureReport();

class TMyFunRptMain3OrgPng : public THtmlReportFrame {
public:
    explicit TMyFunRptMain3OrgPng(std::shared_ptr<ReportRun> run);
};

} // namespace korim
