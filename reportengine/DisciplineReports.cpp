/*
 * Describes the discipline report entirely as data: the section rows to query, the plan over those
 * rows, the refill pairs, and the output blocks. DisciplineHtmlReport bundles these into one
 * HtmlReportKind. DisciplinePictureReport derives a PictureEdition from that kind, with searches
 * from page 1 and a caption of its own. Function-local statics build each of them once, on first
 * use. The two frame classes only pass their kind to THtmlReportFrame.
 */
#include "reportengine/DisciplineReports.h"

#include "reportengine/PictureCharts.h"
#include "reportmodel/RptAnalyseGVar.h"

#include <vector>

namespace korim {

namespace {

using Q = PlanQuery;
// This value fills the second column of the four ranking rows.
constexpr const char* Ranking = "CltOrgPerson";
constexpr const char* TenYears = "十年";

// Started in this order. The ranking rows also store the person ranking under
// the next code, the ten-year rows without chart their chart under it.
constexpr SectionPlanRow DisciplineRows[] = {
    SearchRow("s1.1", "14", "1", Q::DisciplineProfile),
    CountRow("s2.1.1", "204", Q::Journal),
    CountRow("s2.1.2", "102", Q::Thesis),
    CountRow("s2.1.3", "103", Q::Conference),
    CountRow("s2.1.4", "104", Q::Achievement),
    CountRow("s2.1.5", "313", Q::Patent),
    CountRow("s2.1.6", "106", Q::Standard),
    CountRow("s2.1.7", "107", Q::Law),
    CountRow("s2.1.8", "110", Q::ForeignJournal),
    CountRow("s2.1.9", "111", Q::ForeignConference),
    ClusterRow("s3.1.1", TenYears, "301", "", "200", "3", Q::Journal),
    ClusterRow("s3.2.1", TenYears, "302", "", "200", "3", Q::Thesis),
    ClusterRow("s3.3.1", TenYears, "303", "", "200", "3", Q::Conference),
    ClusterRow("s4.1", TenYears, "304", "", "200", "3", Q::Achievement, true),
    ClusterRow("s5.1", TenYears, "306", "", "200", "3", Q::Standard, true),
    // Counted like every section, but the report has no block for it.
    ClusterRow("s11.1", "五年", "312", "", "200", "3", Q::Media, true),
    ClusterRow("s3.1.3", Ranking, "301", "DESC", "200", "2", Q::Journal),
    ClusterRow("s3.2.4", Ranking, "302", "DESC", "200", "2", Q::Thesis),
    ClusterRow("s3.3.4", Ranking, "303", "DESC", "200", "2", Q::Conference),
    ClusterRow("s4.5", Ranking, "304", "DESC", "200", "2", Q::Achievement),
    ClusterRow("s3.2.3", "700", "302", "", "20", "2", Q::Thesis),
    ClusterRow("s3.3.3", "530", "303", "", "20", "2", Q::Conference),
    ClusterRow("s4.2", "171", "304", "", "20", "2", Q::Achievement),
    ClusterRow("s4.3", "983", "304", "", "20", "2", Q::Achievement),
    ClusterRow("s4.4", "410", "304", "", "20", "2", Q::Achievement),
    ClusterRow("s5.2", "406", "306", "", "20", "2", Q::Standard),
    ClusterRow("s5.3", "616", "306", "", "20", "2", Q::Standard),
    ClusterRow("s5.5", "303", "306", "", "20", "2", Q::Standard),
    ClusterRow("s6.1", "400", "301", "", "20", "2", Q::Journal),
    SearchRow("s4.7", "104", "1", Q::Achievement),
    SearchRow("s5.6", "106", "1", Q::Standard),
    ClusterRow("s6.2", "400", "301", "", "20", "2", Q::FundJournal),
};

// The nine per-database expressions are kept once the counts have started;
// the watch-list request goes out after "s6.1".
constexpr SectionPlan FlashPlan{DisciplineRows, 0, 10, 29};

const RefillPlan DisciplineRefill{
    {{"s2.1.2", SectionMeasure::Count}, {"s3.2.1", SectionMeasure::TenYear}},
    {{"s2.1.1", SectionMeasure::Count}, {"s3.1.1", SectionMeasure::TenYear}},
    {
        {{"s2.1.3", SectionMeasure::Count}, {"s3.3.1", SectionMeasure::TenYear}},
        {{"s2.1.4", SectionMeasure::Count}, {"s4.1", SectionMeasure::ChartData}},
    },
};

// `step` marks the last block of each group: s3.1.4, s3.2.5, s3.3.5, s4.7, s6.2 and the person
// ranking.
std::vector<HtmlReportBlock> MakeFlashBlocks() {
    constexpr bool step = true;
    // The profile goes to ReportBlocks separately from the rest, which follow in the order listed.
    HtmlReportBlock profile = WholeContent(TextBlock("s1.1"));
    HtmlReportBlock latestStandards = WholeContent(TextBlock("s5.6"));
    // The person ranking is built apart from the others only so that its step flag can be set.
    HtmlReportBlock topPersons = PersonRankingBlock("s10.2", false);
    topPersons.step = step;
    std::vector<HtmlReportBlock> rest = {
        TextBlock("s3.1.1"),
        TrendChartBlock("s3.1.2"),
        TextBlock("s3.1.3"),
        TextBlock("s3.1.4", step),
        TextBlock("s3.2.1"),
        TrendChartBlock("s3.2.2"),
        TermChartBlock("s3.2.3", "2"),
        TextBlock("s3.2.4"),
        TextBlock("s3.2.5", step),
        TextBlock("s3.3.1"),
        TrendChartBlock("s3.3.2"),
        TermChartBlock("s3.3.3", "3", "1", "主办单位分布及发文量"),
        TextBlock("s3.3.4"),
        TextBlock("s3.3.5", step),
        ChartBlock("s4.1", "1", "1", "年获得量"),
        TermChartBlock("s4.2", "3", "1", "成果地区分布"),
        TermChartBlock("s4.3", "2"),
        TermChartBlock("s4.4", "2"),
        TextBlock("s4.5"),
        TextBlock("s4.6"),
        TextBlock("s4.7", step),
        ChartBlock("s5.1", "1", "1", "年发布量"),
        TermChartBlock("s5.2", "3", "1", "标准国家分布"),
        TermChartBlock("s5.3", "3", "1", "标准分类"),
        TermChartBlock("s5.5", "3", "1", "标准起草单位"),
        latestStandards,
        TermChartBlock("s6.1", "3", "1", "主要研究期刊"),
        TermChartBlock("s6.2", "3", "1", "基金论文分布期刊", nullptr, step),
        OrgRankingBlock("s10.1"),
        topPersons,
    };
    // The "s" prefix matches the section codes above.
    return ReportBlocks("s", std::move(profile), std::move(rest));
}

// The table is built on the first call, and the reference stays valid for the rest of the process.
const std::vector<HtmlReportBlock>& FlashBlocks() {
    static const std::vector<HtmlReportBlock> blocks = MakeFlashBlocks();
    return blocks;
}

} // namespace

// Both editions escape their chart data beyond the form encoding.
const HtmlReportKind& DisciplineHtmlReport() {
    // FlashBlocks() runs inside this initializer, so the blocks exist before the kind that refers
    // to them.
    static const HtmlReportKind kind{DisciplineHtmlTemplate, FlashPlan,
                                     DisciplineRefill,       FlashBlocks(),
                                     HtmlChartStyle{true},   DisciplineRequestDump,
                                     DisciplineContentDump};
    return kind;
}

// Its searches ask from page 1; the conference organisers' chart has a caption
// of its own.
const HtmlReportKind& DisciplinePictureReport() {
    constexpr int firstPage = 1;
    // Its first use of DisciplineHtmlReport() builds the HTML kind first, so the edition always
    // derives from a complete kind.
    static const PictureEdition edition(
        DisciplineHtmlReport(), {firstPage, true, DisciplineRequestDump, DisciplineContentDump,
                                 [](std::vector<HtmlReportBlock>& table) {
                                     // Only this edition's block table gets the organisers' series
                                     // caption; the HTML edition keeps its own.
                                     BlockOf(table, "s3.3.3").seriesCaption = "论文主办单位分布";
                                 }});
    return edition.Kind();
}

// The HTML edition of the discipline report.
TMyFunRptMain3Subject::TMyFunRptMain3Subject(std::shared_ptr<ReportRun> run)
    : THtmlReportFrame(std::move(run), DisciplineHtmlReport()) {}

// The picture edition, with the same rows and blocks as the HTML edition.
TMyFunRptMain3SubjectPng::TMyFunRptMain3SubjectPng(std::shared_ptr<ReportRun> run)
    : THtmlReportFrame(std::move(run), DisciplinePictureReport()) {}

} // namespace korim
