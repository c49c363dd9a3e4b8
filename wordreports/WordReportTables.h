#pragma once
// The Word analysis reports as data.
#include "platform/StringList.h"
#include "wordreports/WordReportKind.h"

#include <string>
#include <string_view>
#include <vector>

namespace korim {

class TRptFunction;

inline constexpr const char* TopicWordTemplate = "htmlmodelKey.doc";
inline constexpr const char* OrgWordTemplate = "htmlmodelOrg.doc";
inline constexpr const char* SubjectWordTemplate = "htmlmodelSubject.doc";
inline constexpr const char* PersonWordTemplate = "htmlmodelperson.doc";

// The topic report: 47 sections into "htmlmodelKey.doc".
const WordReportKind& TopicWordReport();
// The organisation report: 55 sections into "htmlmodelOrg.doc".
const WordReportKind& OrgWordReport();
// The discipline report: 32 sections into "htmlmodelSubject.doc".
const WordReportKind& SubjectWordReport();
// The person report: 32 sections into "htmlmodelperson.doc", its citation
// figures computed while writing.
const WordReportKind& PersonWordReport();

// Key k2.2 of the topic report: the first series of the journals' two-series
// ten-year chart, closed as a chart document; "" when the chart has no series.
std::string FirstSeriesChart(std::string_view twoSeriesChart);

// The organisation report's own queries over a "+"-joined organisation list:
// the names with a Chinese character as ACNAME alternatives (o1.1), and every
// name as a NAME alternative (o6.1).
std::string OrgNameQuery(std::string_view orgList);
std::string OrgCooperationQuery(std::string_view orgList);
// The discipline report's class query (s1.1): the discipline's class codes as
// its plan's query holds them, the classes expanded by the run's expression
// builder.
std::string SubjectClassQuery(TRptFunction& function, std::string_view classQuery);

// The person report's own queries: the person's NAME terms without quotes,
// with the organisation's ORG terms when one is given (p1.1); the citing
// papers under the long author field and the cited papers (p11.x).
std::string PersonNameQuery(const TRptFunction& function, std::string_view person,
                            std::string_view org);
std::string PersonCitingQuery(TRptFunction& function, const TFiveElement& inputs);
std::string PersonCitedQuery(TRptFunction& function, const TFiveElement& inputs);

// The titles of the person's papers (t5.1_J), sorted and unique, "--" made
// "-": each record's "中文临时标题", or its "中文标题" when it has none.
TStringList PersonPaperTitles(std::string_view paperReply);

// The person report's citation figures (cells t5.2 to t5.8 but the ratio of
// t5.5, which is total / papers).
struct PersonCitationFigures {
    long long h = 0;       // t5.2
    long long total = 0;   // t5.3: the sum of the per-paper counts
    long long papers = 0;  // t5.4
    long long highest = 0; // t5.6
    long long lowest = 0;  // t5.7: the lowest positive per-paper count
    std::string selfRatio; // t5.8: the person's own citations in percent of t5.3
};
// sortedCitedTitles: the citation records per title of the person's papers;
// sortedPerPaper: each paper's times cited; both largest first.
PersonCitationFigures PersonWordCitationFigures(const std::vector<long long>& sortedCitedTitles,
                                                const std::vector<long long>& sortedPerPaper,
                                                long long paperCount, long long ownCitations);

} // namespace korim
