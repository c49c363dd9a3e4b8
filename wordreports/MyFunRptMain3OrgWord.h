#pragma once
// The Word edition of the organisation analysis report (format "5"): 55 sections into
// "htmlmodelOrg.doc".
#include "wordreports/WordReportFrame.h"

namespace korim {

class TMyFunRptMain3OrgWord : public TWordReportFrame {
public:
    TMyFunRptMain3OrgWord(std::shared_ptr<ReportRun> run, std::string wordReportFile);
};

} // namespace korim
