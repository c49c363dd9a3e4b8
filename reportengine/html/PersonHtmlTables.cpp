/*
 * Builds the two person kinds. The Flash kind joins the person plan, a gap filler that judges
 * record lists by their hit totals, and a block table of year tables, text, charts and made
 * blocks. The picture kind is derived from it once by PictureEdition, asking from page 1, naming
 * its own dumps and sizing p7.1 and p10.1 as bar charts.
 */
#include "reportengine/html/MyFunRptMain3Person.h"

#include "reportengine/html/PictureEdition.h"
#include "reportengine/sections/ReportPlans.h"
#include "reportmodel/MyFunFlash.h"
#include "reportmodel/PersonSections.h"
#include "reportmodel/RptAnalyseGVar.h"

#include <string>
#include <utility>
#include <vector>

namespace korim {

namespace {

const SectionPlan& PersonFlashPlan() {
    // The watch request follows the thesis-degree chart.
    static const EditionPlan plan(PersonPlanRows(HtmlListFormat), {}, {0, "p2.1.9", "p3.2.2"});
    return plan.Plan();
}

// Five chapters (p3.1 to p3.5) follow this pattern of a count section, a yearly section judged by
// term counts and a record list judged by hit total; p4.1.1 and p4.2.1 have no yearly section and
// are written out by hand.
RefillGroup Group(const char* count, const char* yearly, const char* records) {
    return {{count, SectionMeasure::Count},
            {yearly, SectionMeasure::TermCounts},
            {records, SectionMeasure::RecordTotal}};
}

// Every record list is judged by its total of hits: a filled list is never
// asked again.
const RefillPlan PersonRefill{
    Group("p2.1.2", "p3.2.1", "p3.2.3"),
    Group("p2.1.1", "p3.1.1", "p3.1.4"),
    {
        Group("p2.1.3", "p3.3.1", "p3.3.2"),
        Group("p2.1.8", "p3.4.1", "p3.4.2"),
        Group("p2.1.9", "p3.5.1", "p3.5.2"),
        {{"p2.1.5", SectionMeasure::Count}, {"p4.1.1", SectionMeasure::RecordTotal}},
        {{"p2.1.4", SectionMeasure::Count}, {"p4.2.1", SectionMeasure::RecordTotal}},
    },
};

// A text block with YearCountTableHtml as its change; used for exactly the yearly sections that
// Group judges by term counts.
HtmlReportBlock YearTable(const char* code) {
    HtmlReportBlock block = TextBlock(code);
    block.change = &TMyFunFlash::YearCountTableHtml;
    return block;
}

std::vector<HtmlReportBlock> MakePersonBlocks() {
    constexpr bool step = true;

    HtmlReportBlock journals = TermChartBlock("p3.1.3", "3", "1", "期刊分布及发文量");
    HtmlReportBlock degrees = TermChartBlock("p3.2.2", "2");
    HtmlReportBlock subjects = ChartBlock("p7.1", "3", "1", "学科分布及发文量");
    subjects.emptyXml = EmptyChartXml::LeavesBlock;
    HtmlReportBlock media = ChartBlock("p10.1", "1", "1", "年发文量");
    std::vector<HtmlReportBlock> rest = {
        YearTable("p3.1.1"),
        MadeBlock("p3.1.2",
                  [](const TRptAnalyseGVar& state) {
                      // Needs two answers: the count section p2.1.1 and p3.1.2's own content.
                      return TMyFunFlash::FirstAuthorTableHtml(state.Content("p2.1.1"),
                                                               state.Content("p3.1.2"));
                  }),
        journals,
        TextBlock("p3.1.4", step),
        YearTable("p3.2.1"),
        degrees,
        TextBlock("p3.2.3", step),
        YearTable("p3.3.1"),
        TextBlock("p3.3.2", step),
        YearTable("p3.4.1"),
        TextBlock("p3.4.2", step),
        YearTable("p3.5.1"),
        TextBlock("p3.5.2", step),
        TextBlock("p4.1.1", step),
        TextBlock("p4.2.1", step),
        MadeBlock("p6.1",
                  [](const TRptAnalyseGVar& state) {
                      // Built from Elements().OrgText and PersonText, not from any section's
                      // content.
                      return TMyFunFlash::PersonNetworkIframe(state.Elements().OrgText,
                                                              state.Elements().PersonText);
                  }),
        subjects,
        WholeContent(TextBlock("p8.1", step)),
        media,
        TextBlock("p10.2", step),
    };
    std::vector<HtmlReportBlock> blocks =
        ReportBlocks("p", WholeContent(MadeBlock("p1.1", &PersonIntroduction)), std::move(rest));
    // p2.1.b is not in either list but comes from ReportBlocks, so its step flag can only be set
    // after the table is built; BlockOf finds it by code.
    BlockOf(blocks, "p2.1.b").step = step;
    return blocks;
}

} // namespace

// PersonPictureReport derives from this kind, so the Flash kind is always built before the picture
// kind.
const HtmlReportKind& PersonHtmlReport() {
    static const std::vector<HtmlReportBlock> blocks = MakePersonBlocks();
    static const HtmlReportKind kind{PersonHtmlTemplate, PersonFlashPlan(), PersonRefill,  blocks,
                                     {true, false},      OrgRequestDump,    OrgContentDump};
    return kind;
}

// The record lists are asked from page 1; the subject and media charts are
// sized as bar charts.
const HtmlReportKind& PersonPictureReport() {
    // The topic and organisation picture editions pass their plan's searchPageNo here instead.
    constexpr int firstPage = 1;
    // The Flash blocks are a const static, so the callback can only change a table of the
    // edition's own, never the Flash kind's.
    static const PictureEdition edition(
        PersonHtmlReport(), {firstPage, true, PersonPictureRequestDump, PersonPictureContentDump,
                             [](std::vector<HtmlReportBlock>& table) {
                                 const std::string barChart = "2";
                                 BlockOf(table, "p7.1").geometryType = barChart;
                                 BlockOf(table, "p10.1").geometryType = barChart;
                             }});
    return edition.Kind();
}

} // namespace korim
