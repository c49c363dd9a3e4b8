/*
 * Describes the organisation HTML report as data. OrgRows lists every request the report makes,
 * OrgPlan marks positions in that table, OrgRefill groups the sections that are judged together,
 * and MakeOrgBlocks lays out the page blocks that turn stored answers into HTML. OrgHtmlReport
 * bundles these with the template name, the chart style and the organisation dump hooks into one
 * HtmlReportKind, built on first use. The tables are joined only by section codes: a block or
 * refill entry reads the answer stored under a plan row's code, so renaming a code means changing
 * it in every table.
 */
#include "reportengine/HtmlReportTables.h"

#include "common/settings/SharedRecords.h"
#include "reportmodel/MyFunFlash.h"
#include "reportmodel/MyFunRptMain3Common.h"
#include "reportmodel/RptAnalyseGVar.h"
#include "reportmodel/TopOutputTables.h"

#include <string>
#include <utility>
#include <vector>

namespace korim {

namespace {

using Q = PlanQuery;
// Cluster field of the eight ranking rows, o3.1.4 through o8.2; changing it changes all of them at
// once.
constexpr const char* Ranking = "CltPerson";
// Shared by the seven ten-year rows; the patent and achievement ones also pass the trailing true
// flag, as does the five-year media row.
constexpr const char* TenYears = "十年";
// Used by exactly the six rows listed in SubjectClusterCodes, whose answers feed
// SubjectOutputTable.
constexpr const char* Subjects = "学科";

// Row order fixes the indices OrgPlan uses. Index 0 is the profile search, 1 to 9 are the nine
// o2.1 counts, 10 to 17 are the eight ranking rows and 18 is the first ten-year row, so inserting
// a row ahead of index 18 shifts those positions.
constexpr SectionPlanRow OrgRows[] = {
    FullSearchRow("o1.1", PlanThread::Search, "1", "11", "1", 1, 1, true, Q::OrgProfile),
    CountRow("o2.1.1", "204", Q::Journal),
    CountRow("o2.1.2", "102", Q::Thesis),
    CountRow("o2.1.3", "103", Q::Conference),
    CountRow("o2.1.4", "104", Q::Achievement),
    CountRow("o2.1.5", "313", Q::Patent),
    CountRow("o2.1.6", "106", Q::Standard),
    CountRow("o2.1.7", "107", Q::Law),
    CountRow("o2.1.8", "110", Q::ForeignJournal),
    CountRow("o2.1.9", "111", Q::ForeignConference),
    ClusterRow("o3.1.4", Ranking, "301", "DESC", "200", "2", Q::Journal),
    ClusterRow("o3.2.5", Ranking, "302", "DESC", "200", "2", Q::Thesis),
    ClusterRow("o3.3.4", Ranking, "303", "DESC", "200", "2", Q::Conference),
    ClusterRow("o3.4.3", Ranking, "310", "DESC", "200", "2", Q::ForeignJournal),
    ClusterRow("o3.5.3", Ranking, "311", "DESC", "200", "2", Q::ForeignConference),
    ClusterRow("o4.1.4", Ranking, "305", "DESC", "200", "2", Q::Patent),
    ClusterRow("o4.2.3", Ranking, "304", "DESC", "200", "2", Q::Achievement),
    // Only fills the standards' person lists for the top-author table.
    ClusterRow("o8.2", Ranking, "306", "DESC", "200", "2", Q::Standard),
    ClusterRow("o3.1.1", TenYears, "301", "", "200", "3", Q::Journal),
    ClusterRow("o3.2.1", TenYears, "302", "", "200", "3", Q::Thesis),
    ClusterRow("o3.3.1", TenYears, "303", "", "200", "3", Q::Conference),
    ClusterRow("o3.4.1", TenYears, "310", "", "200", "3", Q::ForeignJournal),
    ClusterRow("o3.5.1", TenYears, "311", "", "200", "3", Q::ForeignConference),
    ClusterRow("o4.1.1", TenYears, "305", "", "200", "3", Q::Patent, true),
    ClusterRow("o4.2.1", TenYears, "304", "", "200", "3", Q::Achievement, true),
    ClusterRow("o11.1", "五年", "312", "", "200", "3", Q::Media, true),
    ClusterRow("o3.1.3", Subjects, "301", "", "0", "3", Q::Journal),
    ClusterRow("o3.2.4", Subjects, "302", "", "0", "3", Q::Thesis),
    ClusterRow("o3.3.3", Subjects, "303", "", "0", "3", Q::Conference),
    ClusterRow("AA1.1", Subjects, "304", "", "0", "3", Q::Achievement),
    ClusterRow("AA1.2", Subjects, "310", "", "0", "3", Q::ForeignJournal),
    ClusterRow("AA1.3", Subjects, "311", "", "0", "3", Q::ForeignConference),
    ClusterRow("o4.1.3", "范畴分类", "305", "", "0", "0", Q::Patent),
    ClusterRow("o4.2.2", "513", "304", "", "20", "2", Q::Achievement),
    ClusterRow("o3.1.5", "400", "301", "DESC", "20", "2", Q::Journal),
    ClusterRow("o3.2.3", "学位级别", "302", "", "200", "3", Q::Thesis),
    ClusterRow("o3.4.4", "400", "310", "DESC", "20", "2", Q::ForeignJournal),
    ClusterRow("o4.1.2", "专利类型", "305", "", "20", "3", Q::Patent),
    SearchRow("o4.1.5", "105", "1", Q::Patent),
    SearchRow("o4.2.5", "104", "1", Q::Achievement),
    SearchRow("o7.1", "106", "1", Q::Standard),
    SearchRow("o8.1", "107", "1", Q::Law),
    SearchRow("o11.2", "112", "1", Q::Media),
    SearchRow("o3.1.6", "204", "1", Q::FundJournal),
    SearchRow("o3.3.5", "108", "1", Q::ConferenceOrganizer),
    SearchRow("o4.1.6", "105", "1", Q::InvalidPatent),
    ClusterRow("o4.2.4", "990", "304", "DESC", "20", "2", Q::Achievement),
    SearchRow("o5.1", "20", "1", Q::NationalProject),
    ClusterRow("o5.2", "630", "20", "DESC", "20", "2", Q::NationalProject),
};

// The watch request starts after the eight ranking rows.
constexpr SectionPlan OrgPlan{OrgRows, 1, 10, 18};

// The subject clusters whose answers make the subject-output table.
constexpr const char* SubjectClusterCodes[] = {"o3.1.3", "o3.2.4", "o3.3.3",
                                               "AA1.1",  "AA1.2",  "AA1.3"};

// Each group pairs a count section with sections that query the same database; for example,
// o2.1.2, o3.2.1 and o3.2.4 all use the thesis query. The thesis and journal groups stand first on
// their own, and the other five follow in a list. Achievements and patents are judged by ChartData
// instead of TenYear, and patents have no subject-class entry because no Subjects row queries
// them.
const RefillPlan OrgRefill{
    {{"o2.1.2", SectionMeasure::Count},
     {"o3.2.1", SectionMeasure::TenYear},
     {"o3.2.4", SectionMeasure::SubjectClasses}},
    {{"o2.1.1", SectionMeasure::Count},
     {"o3.1.1", SectionMeasure::TenYear},
     {"o3.1.3", SectionMeasure::SubjectClasses}},
    {
        {{"o2.1.3", SectionMeasure::Count},
         {"o3.3.1", SectionMeasure::TenYear},
         {"o3.3.3", SectionMeasure::SubjectClasses}},
        {{"o2.1.4", SectionMeasure::Count},
         {"o4.2.1", SectionMeasure::ChartData},
         {"AA1.1", SectionMeasure::SubjectClasses}},
        {{"o2.1.8", SectionMeasure::Count},
         {"o3.4.1", SectionMeasure::TenYear},
         {"AA1.2", SectionMeasure::SubjectClasses}},
        {{"o2.1.9", SectionMeasure::Count},
         {"o3.5.1", SectionMeasure::TenYear},
         {"AA1.3", SectionMeasure::SubjectClasses}},
        {{"o2.1.5", SectionMeasure::Count}, {"o4.1.1", SectionMeasure::ChartData}},
    },
};

// Used for the three subject-cluster blocks shown on the page; the AA1 subject clusters appear
// only through SubjectOutputTable.
HtmlReportBlock SubjectChart(std::string code) {
    return TermChartBlock(std::move(code), "3", "1", "学科分布及发文量",
                          &TMyFunRptMain3Common::ClcCodesToCaptions);
}

// Hands the stored answer of each of the six subject clusters, in array order, to
// AddSubjectOutputRow, collecting into one TRecXKData that is then rendered as a single table.
std::string SubjectOutputTable(const TRptAnalyseGVar& state) {
    TRecXKData rows;
    for (const char* code : SubjectClusterCodes)
        TMyFunRptMain3Common::AddSubjectOutputRow(state.Content(code), rows);
    return TMyFunRptMain3Common::SubjectOutputTableHtml(rows);
}

// The profile block is kept apart from rest because ReportBlocks takes it as a separate argument,
// together with the code prefix o.
std::vector<HtmlReportBlock> MakeOrgBlocks() {
    constexpr bool step = true;
    // The profile reply's list starts at its first name line.
    HtmlReportBlock profile = TextBlock("o1.1");
    profile.cutMarker = "<font size=4>";
    HtmlReportBlock patentFields = TermChartBlock("o4.1.3", "3", "1", "专利领域分布及发文量",
                                                  &TMyFunRptMain3Common::ProductClassCodesToNames);
    // Set on the local before it is copied into rest, so the copy in the list carries the flag.
    patentFields.needsChartXml = true;
    std::vector<HtmlReportBlock> rest = {
        MadeBlock("o2.2", &SubjectOutputTable, step),
        TextBlock("o3.1.1"),
        TrendChartBlock("o3.1.2"),
        SubjectChart("o3.1.3"),
        TextBlock("o3.1.4"),
        TermChartBlock("o3.1.5", "3", "1", "期刊分布及发文量"),
        TextBlock("o3.1.6", step),
        TextBlock("o3.2.1"),
        TrendChartBlock("o3.2.2"),
        TermChartBlock("o3.2.3", "2"),
        SubjectChart("o3.2.4"),
        TextBlock("o3.2.5", step),
        TextBlock("o3.3.1"),
        TrendChartBlock("o3.3.2"),
        SubjectChart("o3.3.3"),
        TextBlock("o3.3.4"),
        TextBlock("o3.3.5", step),
        TextBlock("o3.4.1"),
        TrendChartBlock("o3.4.2"),
        TextBlock("o3.4.3"),
        TermChartBlock("o3.4.4", "3", "1", "期刊分布及发文量", nullptr, step),
        TextBlock("o3.5.1"),
        TrendChartBlock("o3.5.2"),
        TextBlock("o3.5.3", step),
        ChartBlock("o4.1.1", "1", "1", "年获得量"),
        PatentTypeChartBlock("o4.1.2"),
        patentFields,
        TextBlock("o4.1.4"),
        TextBlock("o4.1.5"),
        TextBlock("o4.1.6", step),
        ChartBlock("o4.2.1", "1", "1", "年获得量"),
        TermChartBlock("o4.2.2", "3", "1", "成果行业分布"),
        TextBlock("o4.2.3"),
        TermChartBlock("o4.2.4", "2"),
        TextBlock("o4.2.5", step),
        TextBlock("o5.1"),
        TermChartBlock("o5.2", "3", "1", "项目学科分布"),
        MadeBlock("o6.1",
                  [](const TRptAnalyseGVar& state) {
                      // The network frame is made from the organisation text alone; it reads no
                      // stored section answer.
                      return TMyFunFlash::OrgNetworkIframe(state.OrgText);
                  }),
        TextBlock("o7.1"),
        TextBlock("o8.1", step),
        TextBlock("o9.1"),
        PersonRankingBlock("o10.1"),
        ChartBlock("o11.1", "1", "1", "年发文量"),
        TextBlock("o11.2", step),
    };
    return ReportBlocks("o", std::move(profile), std::move(rest));
}

} // namespace

// Both statics are built on the first call, which C++ runs once even with concurrent callers, and
// they live until exit, so the returned reference stays valid. blocks is declared first so it is
// complete before kind is built from it.
const HtmlReportKind& OrgHtmlReport() {
    // The organisation's chart data also goes through EscapeQueryChars.
    static const std::vector<HtmlReportBlock> blocks = MakeOrgBlocks();
    static const HtmlReportKind kind{OrgHtmlTemplate,      OrgPlan,        OrgRefill,     blocks,
                                     HtmlChartStyle{true}, OrgRequestDump, OrgContentDump};
    return kind;
}

} // namespace korim
