#pragma once
// The data of the topic and organisation HTML reports: their section plans,
// gap-filler plans and block tables.
#include "reportengine/HtmlReportBlocks.h"
#include "reportengine/SectionPlan.h"
#include "reportengine/SectionRefill.h"

#include <span>

namespace korim {

inline constexpr const char* TopicHtmlTemplate = "htmlmodelkey.htm";
inline constexpr const char* OrgHtmlTemplate = "htmlmodelorg.htm";

// 42 sections.
const SectionPlan& TopicHtmlPlan();
const RefillPlan& TopicRefillPlan();
std::span<const HtmlReportBlock> TopicHtmlBlocks();

// 49 sections.
const SectionPlan& OrgHtmlPlan();
const RefillPlan& OrgRefillPlan();
std::span<const HtmlReportBlock> OrgHtmlBlocks();

} // namespace korim
