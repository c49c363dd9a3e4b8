#pragma once
// The organisation analysis report in HTML with Flash charts (format "3"): 49
// sections into "htmlmodelorg.htm", with the debug dumps of loadTrace 1.
#include "reportengine/html/HtmlReportFrame.h"

namespace korim {

class TMyFunRptMain3Org : public THtmlReportFrame {
public:
    explicit TMyFunRptMain3Org(std::shared_ptr<ReportRun> run);
};

} // namespace korim
