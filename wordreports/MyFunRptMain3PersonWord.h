#pragma once
// The Word edition of the person analysis report (format "5"): 32 sections into
// "htmlmodelperson.doc", with the citation figures of the person's papers.
#include "wordreports/WordReportFrame.h"

namespace korim {

class TMyFunRptMain3PersonWord : public TWordReportFrame {
public:
    TMyFunRptMain3PersonWord(std::shared_ptr<ReportRun> run, std::string wordReportFile);
    // The person also becomes the expression builder's foreign person first,
    // so the English searches look for the same person.
    void MakeReport();

private:
    const std::shared_ptr<ReportRun> run_;
};

} // namespace korim
