#pragma once
// The classic generator of the combined report: any mix of organisation,
// person, topic, fund and discipline becomes introductions, an overview of the
// research output per pass (totals, five-year tables), the per-database
// details, recommendation tables, media and product sections and the people
// network, written section by section into the run's page.
#include "reportengine/classic/ClassicGenerator.h"

#include <memory>
#include <string>

namespace korim {

class TRptMainFunction : public ClassicGeneratorBase {
public:
    explicit TRptMainFunction(std::shared_ptr<ReportRun> run);

    // The run's request in its format code onto the page, saved into the
    // report file as it grows. An empty (or blank) element is not given.
    // Returns early, with what was written so far, when the run is stopped.
    void MakeReport(TStringList& pageList, const std::string& reportFile);

private:
    void WriteDetailTitle();

    std::string PassLabelBase() override;
    void MergePass(ClassicPass& pass, TStringList& target) override;
    std::string OverviewPrefix() const override { return overviewPrefix_; }
    std::string OverviewLabel(const std::string& passLabel) const override { return passLabel; }
    int NextClosingNumber() override;
    void WriteRecommended(const std::string& format, const std::string& code,
                          const TFiveElement& elements) override;

    std::string overviewPrefix_; // the analysis heading's number and ".1"
    std::string detailedPrefix_; // ... and ".2"
};

} // namespace korim
