/*
 * Describes the topic HTML report as data. TopicRows lists its requests in start order, TopicPlan
 * marks positions in that table, TopicRefill groups the count and yearly sections judged together,
 * and MakeTopicBlocks lays out the page blocks that render stored answers. TopicHtmlReport bundles
 * them with the topic template and a chart style, built once on first use. Blocks and refill
 * entries find their data only through the section codes of the rows, so a code must agree across
 * all three tables.
 */
#include "reportengine/HtmlReportTables.h"

#include "reportmodel/MyFunRptMain3Common.h"

#include <string>
#include <utility>
#include <vector>

namespace korim {

namespace {

using Q = PlanQuery;
// Cluster field of the eight ranking rows, k3.1.4 through k5.3.
constexpr const char* Ranking = "CltOrgPerson";
// Shared by the seven ten-year rows; the patent and achievement ones add the trailing true flag,
// as does the five-year media row.
constexpr const char* TenYears = "十年";

// Started in this order; the ranking rows also store the person ranking under
// the next code, the ten-year rows without chart their chart under it.
constexpr SectionPlanRow TopicRows[] = {
    CountRow("k2.1.1", "204", Q::Journal),
    CountRow("k2.1.2", "102", Q::Thesis),
    CountRow("k2.1.3", "103", Q::Conference),
    CountRow("k2.1.4", "104", Q::Achievement),
    CountRow("k2.1.5", "313", Q::Patent),
    CountRow("k2.1.6", "106", Q::Standard),
    CountRow("k2.1.7", "107", Q::Law),
    CountRow("k2.1.8", "110", Q::ForeignJournal),
    CountRow("k2.1.9", "111", Q::ForeignConference),
    ClusterRow("k3.1.4", Ranking, "301", "DESC", "200", "2", Q::Journal),
    ClusterRow("k3.2.4", Ranking, "302", "DESC", "200", "2", Q::Thesis),
    ClusterRow("k3.3.4", Ranking, "303", "DESC", "200", "2", Q::Conference),
    ClusterRow("k3.4.4", Ranking, "310", "DESC", "200", "2", Q::ForeignJournal),
    ClusterRow("k3.5.3", Ranking, "311", "DESC", "200", "2", Q::ForeignConference),
    ClusterRow("k4.1.3", Ranking, "305", "DESC", "200", "2", Q::Patent),
    ClusterRow("k4.2.3", Ranking, "304", "DESC", "200", "2", Q::Achievement),
    // Only fills the standards' ranking lists for the top-output tables.
    ClusterRow("k5.3", Ranking, "306", "DESC", "200", "2", Q::Standard),
    ClusterRow("k3.1.1", TenYears, "301", "", "200", "3", Q::Journal),
    ClusterRow("k3.2.1", TenYears, "302", "", "200", "3", Q::Thesis),
    ClusterRow("k3.3.1", TenYears, "303", "", "200", "3", Q::Conference),
    ClusterRow("k3.4.1", TenYears, "310", "", "200", "3", Q::ForeignJournal),
    ClusterRow("k3.5.1", TenYears, "311", "", "200", "3", Q::ForeignConference),
    ClusterRow("k4.1.1", TenYears, "305", "", "200", "3", Q::Patent, true),
    ClusterRow("k4.2.1", TenYears, "304", "", "200", "3", Q::Achievement, true),
    ClusterRow("k10.1", "五年", "312", "", "200", "3", Q::Media, true),
    ClusterRow("k3.2.3", "学位级别", "302", "", "200", "3", Q::Thesis),
    ClusterRow("k3.3.3", "530", "303", "", "20", "2", Q::Conference),
    ClusterRow("k3.4.3", "400", "310", "DESC", "20", "2", Q::ForeignJournal),
    ClusterRow("k4.1.2", "专利类型", "305", "", "20", "3", Q::Patent),
    ClusterRow("k4.2.2", "171", "304", "", "200", "2", Q::Achievement),
    SearchRow("k4.1.5", "105", "1", Q::Patent),
    SearchRow("k4.2.5", "104", "1", Q::Achievement),
    SearchRow("k5.1", "107", "1", Q::Law),
    SearchRow("k5.2", "106", "1", Q::Standard),
    SearchRow("k6.1", "113", "4", Q::EnterpriseProduct),
    SearchRow("k10.2", "112", "1", Q::Media),
    FullSearchRow("k1.1", PlanThread::Thesaurus, "1", "18", "0", 0, PlanDisplayNum, true,
                  Q::ThesaurusTerm),
    ClusterRow("k3.1.3", "400", "301", "DESC", "20", "2", Q::Journal),
    SearchRow("k4.1.6", "105", "1", Q::InvalidPatent),
    ClusterRow("k7.1", "学科", "301", "", "0", "3", Q::JournalTopic),
    SearchRow("k9.1", "12", "8", Q::TopicExpert),
    FullSearchRow("k2.2", PlanThread::Thesaurus, "1", "16", "0", 0, 10, false, Q::TopicTrend),
};

// Index 9 is k3.1.4, the first ranking row, right after the nine k2.1 counts at 0 to 8; both
// numbers point there, so a row added before it moves them.
constexpr SectionPlan TopicPlan{TopicRows, 0, 9, 9};

// Groups hold only a count and its yearly section, with no subject-class entry. Achievements and
// patents, whose yearly rows carry the true flag, are judged by ChartData, and the rest by
// TenYear. Thesis and journal stand first, and the other five follow in a list.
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
    constexpr bool step = true;
    // k2.2 is the last row of TopicRows, asked on the thesaurus thread with a display count of 10;
    // its block renders as ClassedText.
    HtmlReportBlock trend = TextBlock("k2.2", step);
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
    // k1.1 is passed apart from rest even though its row sits near the end of TopicRows, so block
    // order here does not follow request order.
    return ReportBlocks("k", TextBlock("k1.1"), std::move(rest));
}

} // namespace

const HtmlReportKind& TopicHtmlReport() {
    static const std::vector<HtmlReportBlock> blocks = MakeTopicBlocks();
    // Only the first five members are given: no dump hooks are passed, unlike the organisation and
    // person kinds, so the remaining members keep their defaults.
    static const HtmlReportKind kind{TopicHtmlTemplate, TopicPlan, TopicRefill, blocks,
                                     HtmlChartStyle{false}};
    return kind;
}

} // namespace korim
