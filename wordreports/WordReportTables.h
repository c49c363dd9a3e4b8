#pragma once
// The Word analysis reports as data.
#include "wordreports/WordReportKind.h"

#include <string>
#include <string_view>

namespace korim {

class TRptFunction;

inline constexpr const char* TopicWordTemplate = "htmlmodelKey.doc";
inline constexpr const char* OrgWordTemplate = "htmlmodelOrg.doc";
inline constexpr const char* SubjectWordTemplate = "htmlmodelSubject.doc";

// The topic report: 47 sections into "htmlmodelKey.doc".
const WordReportKind& TopicWordReport();
// The organisation report: 55 sections into "htmlmodelOrg.doc".
const WordReportKind& OrgWordReport();
// The discipline report: 32 sections into "htmlmodelSubject.doc".
const WordReportKind& SubjectWordReport();

// Key k2.2 of the topic report: the first series of the journals' two-series
// ten-year chart, closed as a chart document; "" when the chart has no series.
std::string FirstSeriesChart(std::string_view twoSeriesChart);

// The organisation report's own queries over a "+"-joined organisation list:
// the names with a Chinese character as ACNAME alternatives (o1.1), and every
// name as a NAME alternative (o6.1).
std::string OrgNameQuery(std::string_view orgList);
std::string OrgCooperationQuery(std::string_view orgList);
// The discipline report's class query of the discipline's class codes, its
// classes expanded by the run's expression builder (s1.1).
std::string SubjectClassQuery(TRptFunction& function, std::string_view discipline);

} // namespace korim
