#pragma once
// The topic analysis report in HTML with Flash charts (format "3"): 42
// sections into "htmlmodelkey.htm".
#include "reportengine/html/HtmlReportFrame.h"

namespace korim {

class TMyFunRptMain3Key : public THtmlReportFrame {
public:
    explicit TMyFunRptMain3Key(std::shared_ptr<ReportRun> run);
};

} // namespace korim
