#pragma once
// The Word edition of the discipline analysis report (format "5"): 32 sections into
// "htmlmodelSubject.doc".
#include "wordreports/WordReportFrame.h"

namespace korim {

class TMyFunRptMain3SubjectWord : public TWordReportFrame {
public:
    TMyFunRptMain3SubjectWord(std::shared_ptr<ReportRun> run, std::string wordReportFile);
};

} // namespace korim
