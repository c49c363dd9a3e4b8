#pragma once
// The queries of the Word reports' plans where they differ from the
// expressions the expression builder gives.
#include "common/settings/SharedRecords.h"
#include "reportengine/sections/SectionPlan.h"

#include <string>
#include <string_view>

namespace korim {

class TRptFunction;

// The author field "AU:" of an expression renamed to `field`, where it
// qualifies a term; letters inside quoted terms or longer words stay.
std::string RenameAuthorField(std::string_view expr, std::string_view field);

// The author field of an expression asked under its long name: every "AU:"
// that qualifies a term becomes "AUTHOR:". Letters inside quoted terms or
// inside longer words ("LAU:", "BUREAU:") stay.
std::string LongAuthorField(std::string_view expr);

// An expression whose last six characters are "AND ()" (a part with nothing
// in it) without them, trimmed; any other unchanged.
std::string WithoutEmptyAndPart(std::string_view expr);

// The rule the Word reports share: the laws' expression with the long author
// field, the fund journals' without an empty AND part.
std::string WordPlanQuery(TRptFunction& function, std::string_view code, PlanQuery query,
                          std::string built, const TFiveElement& inputs);

} // namespace korim
