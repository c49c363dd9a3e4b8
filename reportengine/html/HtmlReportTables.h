#pragma once
// The data of the topic and organisation HTML reports: their section plans,
// gap-filler plans, block tables and templates.
#include "reportengine/html/HtmlReportBlocks.h"
#include "reportengine/sections/SectionPlan.h"
#include "reportengine/sections/SectionRefill.h"

#include <span>

namespace korim {

inline constexpr const char* TopicHtmlTemplate = "htmlmodelkey.htm";
inline constexpr const char* OrgHtmlTemplate = "htmlmodelorg.htm";
// The organisation report's debug dumps (loadTrace 1) in the trace folder.
inline constexpr const char* OrgRequestDump = "jpwGHListSearch.text";
inline constexpr const char* OrgContentDump = "jpwgHListRst.text";

// What makes one HTML report: its template, plan, gap filler and blocks.
struct HtmlReportKind {
    const char* templateName;
    const SectionPlan& plan;
    const RefillPlan& refill;
    std::span<const HtmlReportBlock> blocks;
    HtmlChartStyle chartStyle;
    // With loadTrace 1 the sorted request list and content store are written
    // under these names into the private trace folder; none: no dumps.
    const char* requestDumpName = nullptr;
    const char* contentDumpName = nullptr;
    // The wait for the sections shows its passing on the main window's second
    // progress bar, one point per 100 ms (the discipline report's Flash edition).
    bool progressWhileWaiting = false;
};
// The topic report: 42 sections.
const HtmlReportKind& TopicHtmlReport();
// The organisation report: 49 sections.
const HtmlReportKind& OrgHtmlReport();

} // namespace korim
