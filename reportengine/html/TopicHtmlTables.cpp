/*
 * Defines the topic HTML report: its section plan, its refill pairs and its block table, all
 * handed out through TopicHtmlReport. Each piece is a function-local or namespace static built
 * once, and the kind is built from them.
 */
#include "reportengine/html/HtmlReportTables.h"

#include "reportengine/sections/ReportPlans.h"
#include "reportmodel/MyFunRptMain3Common.h"

#include <string>
#include <utility>
#include <vector>

namespace korim {

namespace {

const SectionPlan& TopicPlan() {
    // The watch request follows the counts.
    static const EditionPlan plan(TopicPlanRows(HtmlListFormat), {}, {0, "k2.1.9", "k2.1.9"});
    return plan.Plan();
}

// Each entry pairs a k2.1 section measured by Count with a later section: the k3 ones by TenYear,
// and k4.2.1 and k4.1.1 by ChartData. The first two pairs stand alone and the last five are
// grouped.
const RefillPlan TopicRefill{
    {{"k2.1.2", SectionMeasure::Count}, {"k3.2.1", SectionMeasure::TenYear}},
    {{"k2.1.1", SectionMeasure::Count}, {"k3.1.1", SectionMeasure::TenYear}},
    {
        {{"k2.1.3", SectionMeasure::Count}, {"k3.3.1", SectionMeasure::TenYear}},
        {{"k2.1.4", SectionMeasure::Count}, {"k4.2.1", SectionMeasure::ChartData}},
        {{"k2.1.5", SectionMeasure::Count}, {"k4.1.1", SectionMeasure::ChartData}},
        {{"k2.1.8", SectionMeasure::Count}, {"k3.4.1", SectionMeasure::TenYear}},
        {{"k2.1.9", SectionMeasure::Count}, {"k3.5.1", SectionMeasure::TenYear}},
    },
};

std::vector<HtmlReportBlock> MakeTopicBlocks() {
    // Passed as TextBlock's second argument for the marked blocks; all other text blocks take the
    // default.
    constexpr bool step = true;
    HtmlReportBlock trend = TextBlock("k2.2", step);
    // The trend block is ClassedText with its own class; in a picture edition,
    // PictureEditionBlocks replaces that class with PictureChartClass.
    trend.fill = BlockFill::ClassedText;
    trend.cssClass = "flainx2";
    std::vector<HtmlReportBlock> rest = {
        trend,
        TextBlock("k3.1.1"),
        TrendChartBlock("k3.1.2"),
        TermChartBlock("k3.1.3", "3", "1", "期刊分布及发文量"),
        TextBlock("k3.1.4"),
        TextBlock("k3.1.5", step),
        TextBlock("k3.2.1"),
        TrendChartBlock("k3.2.2"),
        TermChartBlock("k3.2.3", "2"),
        TextBlock("k3.2.4"),
        TextBlock("k3.2.5", step),
        TextBlock("k3.3.1"),
        TrendChartBlock("k3.3.2"),
        TermChartBlock("k3.3.3", "3", "1", "主办单位分布及发文量"),
        TextBlock("k3.3.4"),
        TextBlock("k3.3.5", step),
        TextBlock("k3.4.1"),
        TrendChartBlock("k3.4.2"),
        TermChartBlock("k3.4.3", "3", "1", "期刊分布及发文量"),
        TextBlock("k3.4.4"),
        TextBlock("k3.4.5", step),
        TextBlock("k3.5.1"),
        TrendChartBlock("k3.5.2"),
        TextBlock("k3.5.3"),
        TextBlock("k3.5.4", step),
        ChartBlock("k4.1.1", "1", "1", "年获得量"),
        PatentTypeChartBlock("k4.1.2"),
        TextBlock("k4.1.3"),
        TextBlock("k4.1.4"),
        TextBlock("k4.1.5"),
        TextBlock("k4.1.6", step),
        ChartBlock("k4.2.1", "1", "1", "年获得量"),
        TermChartBlock("k4.2.2", "3", "1", "成果地区分布"),
        TextBlock("k4.2.3"),
        TextBlock("k4.2.4"),
        TextBlock("k4.2.5", step),
        TextBlock("k5.1"),
        TextBlock("k5.2"),
        TextBlock("k6.1"),
        TermChartBlock("k7.1", "3", "1", "学科分布", &TMyFunRptMain3Common::ClcCodesToCaptions),
        // The thesaurus thread stores the co-occurrence table as "K8.1";
        // stored codes ignore case.
        TextBlock("k8.1", step),
        TextBlock("k9.1"),
        OrgRankingBlock("k9.2"),
        PersonRankingBlock("k9.3"),
        ChartBlock("k10.1", "1", "1", "年发文量"),
        TextBlock("k10.2", step),
    };
    // The table's order is this list's order after the first block, k1.1, which ReportBlocks takes
    // separately along with the "k" prefix.
    return ReportBlocks("k", TextBlock("k1.1"), std::move(rest));
}

} // namespace

const HtmlReportKind& TopicHtmlReport() {
    // Declared before kind, so the table exists when kind is built. Both statics are initialized
    // once, on the first call, and C++ guarantees that this initialization is thread-safe.
    static const std::vector<HtmlReportBlock> blocks = MakeTopicBlocks();
    static const HtmlReportKind kind{TopicHtmlTemplate, TopicPlan(), TopicRefill, blocks,
                                     HtmlChartStyle{false}};
    return kind;
}

} // namespace korim
