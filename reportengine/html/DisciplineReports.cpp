/*
 * Defines the discipline report's two editions as data for THtmlReportFrame: a Flash edition made
 * of a section plan, a refill plan and a 36-row block table, and a picture edition that
 * PictureEdition derives from it. Each piece is a function-local static, built on first use and
 * then shared. The two frame classes just hand their run and edition to THtmlReportFrame, which
 * launches, waits, refills and writes the page.
 */
#include "reportengine/html/DisciplineReports.h"

#include "reportengine/html/PictureEdition.h"
#include "reportengine/sections/ReportPlans.h"
#include "reportmodel/RptAnalyseGVar.h"

#include <vector>

namespace korim {

namespace {

// The nine per-database expressions are kept once the counts have started;
// the watch-list request goes out after "s6.1".
const SectionPlan& FlashPlan() {
    // Built on the first call; Plan() is returned by reference into this static.
    static const EditionPlan plan(DisciplinePlanRows(HtmlListFormat), {}, {0, "s2.1.9", "s6.1"});
    return plan.Plan();
}

// Each entry pairs a section code with the SectionMeasure read for it; the frame passes this to
// RunRefillPlan after the first wave.
const RefillPlan DisciplineRefill{
    {{"s2.1.2", SectionMeasure::Count}, {"s3.2.1", SectionMeasure::TenYear}},
    {{"s2.1.1", SectionMeasure::Count}, {"s3.1.1", SectionMeasure::TenYear}},
    {
        {{"s2.1.3", SectionMeasure::Count}, {"s3.3.1", SectionMeasure::TenYear}},
        {{"s2.1.4", SectionMeasure::Count}, {"s4.1", SectionMeasure::ChartData}},
    },
};

std::vector<HtmlReportBlock> MakeFlashBlocks() {
    // Six rows carry step (s3.1.4, s3.2.5, s3.3.5, s4.7, s6.2, s10.2), so the fill calls the step
    // six times.
    constexpr bool step = true;
    HtmlReportBlock profile = WholeContent(TextBlock("s1.1"));
    HtmlReportBlock latestStandards = WholeContent(TextBlock("s5.6"));
    // Not joined, so the table comes from TopOutputTableHtml, not the AND-joined variant.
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
    // ReportBlocks puts profile s1.1 between s0.3 and s2.1.a, giving 36 rows: five head rows, the
    // profile, then these 30.
    return ReportBlocks("s", std::move(profile), std::move(rest));
}

const std::vector<HtmlReportBlock>& FlashBlocks() {
    static const std::vector<HtmlReportBlock> blocks = MakeFlashBlocks();
    return blocks;
}

} // namespace

// Both editions escape their chart data beyond the form encoding.
// The Flash edition shows its wait on the second progress bar.
const HtmlReportKind& DisciplineHtmlReport() {
    static const HtmlReportKind kind = [] {
        // HtmlChartStyle{true} sets only escapeQueryChars; pictures stays false, so every chart is
        // a Flash object.
        HtmlReportKind flash{DisciplineHtmlTemplate, FlashPlan(),          DisciplineRefill,
                             FlashBlocks(),          HtmlChartStyle{true}, DisciplineRequestDump,
                             DisciplineContentDump};
        flash.progressWhileWaiting = true;
        return flash;
    }();
    return kind;
}

// Its searches ask from page 1; the conference organisers' chart has a caption
// of its own.
const HtmlReportKind& DisciplinePictureReport() {
    constexpr int firstPage = 1;
    static const PictureEdition edition(
        DisciplineHtmlReport(), {firstPage, true, DisciplineRequestDump, DisciplineContentDump,
                                 [](std::vector<HtmlReportBlock>& table) {
                                     // BlockOf throws std::logic_error if the table lacks s3.3.3;
                                     // the static then stays unbuilt and the next call tries
                                     // again.
                                     BlockOf(table, "s3.3.3").seriesCaption = "论文主办单位分布";
                                 }});
    return edition.Kind();
}

// The two frames differ only in the kind they pass; both kinds are statics that outlive any frame.
TMyFunRptMain3Subject::TMyFunRptMain3Subject(std::shared_ptr<ReportRun> run)
    : THtmlReportFrame(std::move(run), DisciplineHtmlReport()) {}

TMyFunRptMain3SubjectPng::TMyFunRptMain3SubjectPng(std::shared_ptr<ReportRun> run)
    : THtmlReportFrame(std::move(run), DisciplinePictureReport()) {}

} // namespace korim
