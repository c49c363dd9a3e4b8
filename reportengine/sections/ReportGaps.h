#pragma once
// What a report asked for and could not have, the same in every format (the
// HTML and picture pages, the Word documents, the classic pages): the
// sections it asked for, those of them without data, the refusal of a report
// that got none at all, and the completion hints that tell the gaps.
#include "reportengine/sections/SectionPlan.h"

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

namespace korim {

class ReportRun;
class ReportRunBase;

// The sections of a plan a report asked for, in plan order: those whose
// thread runs a query that is not blank. rowQuery gives the query a row's
// thread runs as its frame makes it, "" for a row that started none. A
// section searched without a query (the inputs give none for it) could not
// have data: it is neither without data nor without result.
std::vector<std::string>
SectionsAsked(const SectionPlan& plan,
              const std::function<std::string(const SectionPlanRow& row)>& rowQuery);
// The asked sections without data, in their order: those whose requests
// failed and those a wait gave up on (still running when the report is
// written), whether they fill a part of their own or a cell of another (a
// count of the totals table). A section the service answered without records
// is complete, however empty its part.
std::vector<std::string> SectionsWithoutData(const ReportRun& run,
                                             const std::vector<std::string>& asked);
// What a run that got no data at all is told: no report, and the reason the
// service gave none (the run's give-up, else its last unanswered exchange).
std::string NothingHadText(const ReportRunBase& run);
// A run none of whose asked sections could be had (failed, or given up on)
// writes no report: those sections and the failed look-ups become its
// MissingCodes, NothingHadText its NothingHad, and that text is thrown.
// Returns when a section was answered or nothing was asked.
void RefuseReportWithoutData(ReportRun& run, const std::vector<std::string>& asked);
// The information line that names the parts of a report ("报告", "Word报告")
// that could not be had, by the titles it uses: "报告中N个部分未取得数据：A，B".
std::string MissingPartsLine(const std::string& report, const std::vector<std::string>& missing);
// The completion hint of a report with gaps; "" when nothing is to be told.
std::string FillGapsHint(size_t missingSections, size_t failedCharts);
// The completion hint of a written Word report: how many sections have no
// result (failed or answered without records), how many of them failed, and
// how many charts could not be drawn.
std::string WordCompletionHint(const std::string& file, size_t withoutResult, size_t failed,
                               size_t failedCharts);

} // namespace korim
