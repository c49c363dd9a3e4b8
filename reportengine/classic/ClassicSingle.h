#pragma once
// The classic generator of the single-element reports (organisation, person,
// topic, fund, discipline): the element's introduction, an analysis heading,
// a pass over the element alone and, when other elements are given, a pass
// over all of them, with the same overviews, details and closing sections as
// the combined report but numbered from the report's own section number.
#include "reportengine/classic/ClassicGenerator.h"

#include <memory>
#include <string>

namespace korim {

class TRptMainFunOrg : public ClassicGeneratorBase {
public:
    explicit TRptMainFunOrg(std::shared_ptr<ReportRun> run);

    // The run's request onto the page, saved into the report file as it
    // grows. Kinds 1 organisation ... 5 discipline; any other kind writes
    // only the analysis heading. Returns early when the run is stopped.
    void MakeReport(TStringList& pageList, const std::string& reportFile);

private:
    void RunKindPasses(int kind);
    void WriteOrgDetailTitle();

    std::string PassLabelBase() override;
    void MergePass(ClassicPass& pass, TStringList& target) override;
    std::string OverviewPrefix() const override { return overviewNumber_; }
    std::string OverviewLabel(const std::string& passLabel) const override;
    int NextClosingNumber() override;
    void WriteRecommended(const std::string& format, const std::string& code,
                          const TFiveElement& elements) override;

    std::string overviewNumber_; // the analysis heading's number
    int sectionNumber_ = 0;      // of the detailed and closing sections
};

} // namespace korim
