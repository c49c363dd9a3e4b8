#pragma once
// The section plans of the analysis reports as their HTML and Word editions
// share them. Each edition builds its plan from these rows (EditionPlan):
// the record lists ask for the edition's list format (HtmlListFormat,
// WordListFormat); what else an edition runs otherwise it lists as its edits.
#include "reportengine/sections/SectionPlan.h"

#include <vector>

namespace korim {

// Started in this order. The ranking rows also store the person ranking
// under the next code, the ten-year rows without chart their chart under it.
std::vector<SectionPlanRow> TopicPlanRows(const char* listFormat);
std::vector<SectionPlanRow> OrgPlanRows(const char* listFormat);
std::vector<SectionPlanRow> DisciplinePlanRows(const char* listFormat);
std::vector<SectionPlanRow> PersonPlanRows(const char* listFormat);

} // namespace korim
