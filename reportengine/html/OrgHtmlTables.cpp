/*
 * Builds the organisation report's kind from three parts: a section plan, a gap-filler plan whose
 * groups tie count sections to trend, chart and subject sections, and a block table that turns
 * each section's answer into text, a chart or a made table. Every part is a namespace constant or
 * a function-local static, so the references the kind holds stay valid for the whole program.
 */
#include "reportengine/html/HtmlReportTables.h"

#include "common/settings/SharedRecords.h"
#include "reportengine/sections/ReportPlans.h"
#include "reportmodel/MyFunFlash.h"
#include "reportmodel/MyFunRptMain3Common.h"
#include "reportmodel/RptAnalyseGVar.h"
#include "reportmodel/TopOutputTables.h"

#include <string>
#include <utility>
#include <vector>

namespace korim {

namespace {

const SectionPlan& OrgPlan() {
    // The watch request starts after the eight ranking rows.
    static const EditionPlan plan(OrgPlanRows(HtmlListFormat), {}, {1, "o2.1.9", "o8.2"});
    return plan.Plan();
}

// The subject clusters whose answers make the subject-output table.
constexpr const char* SubjectClusterCodes[] = {"o3.1.3", "o3.2.4", "o3.3.3",
                                               "AA1.1",  "AA1.2",  "AA1.3"};

// Each group pairs sections with the measure the gap filler judges them by; two groups stand alone
// and five form a list. The six SubjectClasses sections are exactly SubjectClusterCodes, so a
// refilled cluster also reaches the o2.2 table.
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

// The three o3 subject clusters share one chart setup with ClcCodesToCaptions as its converter.
HtmlReportBlock SubjectChart(std::string code) {
    return TermChartBlock(std::move(code), "3", "1", "学科分布及发文量",
                          &TMyFunRptMain3Common::ClcCodesToCaptions);
}

// Adds the content of each cluster in SubjectClusterCodes order to one record set, then renders
// that set once as the o2.2 table.
std::string SubjectOutputTable(const TRptAnalyseGVar& state) {
    TRecXKData rows;
    for (const char* code : SubjectClusterCodes)
        TMyFunRptMain3Common::AddSubjectOutputRow(state.Content(code), rows);
    return TMyFunRptMain3Common::SubjectOutputTableHtml(rows);
}

std::vector<HtmlReportBlock> MakeOrgBlocks() {
    // Set on o2.2 and on the last block of most chapters (o3.1.6 ends o3.1); o5.2, o6.1, o7.1 and
    // o9.1 to o11.1 have none.
    constexpr bool step = true;
    // The profile reply's list starts at its first name line.
    HtmlReportBlock profile = TextBlock("o1.1");
    // The organisation picture edition replaces this marker with "<li>".
    profile.cutMarker = "<font size=4>";
    // Built apart so its emptyXml can be changed before it joins the list.
    HtmlReportBlock patentFields = TermChartBlock("o4.1.3", "3", "1", "专利领域分布及发文量",
                                                  &TMyFunRptMain3Common::ProductClassCodesToNames);
    patentFields.emptyXml = EmptyChartXml::LeavesBlock;
    // ReportBlocks joins the "o" prefix, the profile and this list; it can add blocks of its own,
    // as p2.1.b in the person table shows.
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
                      // Built from Elements().OrgText, not from any section's content.
                      return TMyFunFlash::OrgNetworkIframe(state.Elements().OrgText);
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

// Both statics are built on the first call; the kind refers to them and to OrgRefill.
const HtmlReportKind& OrgHtmlReport() {
    // The organisation's chart data also goes through EscapeQueryChars.
    static const std::vector<HtmlReportBlock> blocks = MakeOrgBlocks();
    // The dump names make loadTrace 1 write the sorted request list and content store;
    // progressWhileWaiting keeps its default false.
    static const HtmlReportKind kind{OrgHtmlTemplate,      OrgPlan(),      OrgRefill,     blocks,
                                     HtmlChartStyle{true}, OrgRequestDump, OrgContentDump};
    return kind;
}

} // namespace korim
