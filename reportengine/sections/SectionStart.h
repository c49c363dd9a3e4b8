#pragma once
// Starts the section thread of a plan row: the one start of the HTML and the
// Word report frames (the Word frame starts its author records its own way).
#include "reportengine/sections/SectionPlan.h"

#include <memory>
#include <string>

namespace korim {

class ReportRun;
class TThread;

// Starts the section thread of a plan row for a run (launch protocol).
std::shared_ptr<TThread> StartSectionThread(const std::shared_ptr<ReportRun>& run,
                                            const SectionPlanRow& row, const std::string& query,
                                            const std::string& requestId);

} // namespace korim
