#pragma once
// The Word edition of the topic analysis report (format "5"): 47 sections into
// "htmlmodelKey.doc".
#include "wordreports/WordReportFrame.h"

namespace korim {

class TMyFunRptMain3KeyWord : public TWordReportFrame {
public:
    TMyFunRptMain3KeyWord(std::shared_ptr<ReportRun> run, std::string wordReportFile);
};

} // namespace korim
