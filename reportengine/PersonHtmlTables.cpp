/*
 * Describes the person HTML report in two editions that share one request table and one refill
 * plan: the flash edition uses PersonFlashPlan and the picture edition uses PersonPicturePlan.
 * MakePersonBlocks builds the page blocks from the common head blocks plus the person sections,
 * and its pictures flag switches the chart settings the picture edition needs. PersonHtmlReport
 * and PersonPictureReport each keep their own static blocks and HtmlReportKind, so the two
 * editions never share block state.
 */
#include "reportengine/MyFunRptMain3Person.h"

#include "reportmodel/MyFunFlash.h"
#include "reportmodel/PersonSections.h"
#include "reportmodel/RptAnalyseGVar.h"

#include <string>
#include <utility>
#include <vector>

namespace korim {

namespace {

using Q = PlanQuery;
// Cluster field of the five yearly rows, p3.1.1 to p3.5.1, whose blocks are all YearTable blocks.
constexpr const char* YearCounts = "440";

// Index 0 is the author-info row on the person thread and 1 is the profile. Indices 2 to 10 are
// the nine p2.1 counts, 11 is the first-author count p3.1.2, and 20 is the first search row,
// p3.1.4; the plans point at these indices.
constexpr SectionPlanRow PersonRows[] = {
    FullSearchRow("p7.1", PlanThread::Person, "1", "19", "0", PlanPageNo, PlanDisplayNum, false,
                  Q::AuthorInfo),
    FullSearchRow("p1.1", PlanThread::Search, "2", "12", "1", 1, 1, false, Q::PersonProfile),
    CountRow("p2.1.1", "204", Q::Journal),
    CountRow("p2.1.2", "102", Q::Thesis),
    CountRow("p2.1.3", "103", Q::Conference),
    CountRow("p2.1.4", "104", Q::Achievement),
    CountRow("p2.1.5", "313", Q::Patent),
    CountRow("p2.1.6", "106", Q::Standard),
    CountRow("p2.1.7", "107", Q::Law),
    CountRow("p2.1.8", "110", Q::ForeignJournal),
    CountRow("p2.1.9", "111", Q::ForeignConference),
    CountRow("p3.1.2", "204", Q::FirstAuthorJournal),
    ClusterRow("p3.1.1", YearCounts, "301", "", "0", "2", Q::Journal),
    ClusterRow("p3.2.1", YearCounts, "302", "", "0", "2", Q::Thesis),
    ClusterRow("p3.3.1", YearCounts, "303", "", "0", "2", Q::Conference),
    ClusterRow("p3.4.1", YearCounts, "310", "", "0", "2", Q::ForeignJournal),
    ClusterRow("p3.5.1", YearCounts, "311", "", "0", "2", Q::ForeignConference),
    ClusterRow("p10.1", "五年", "312", "", "200", "3", Q::Media, true),
    ClusterRow("p3.1.3", "400", "301", "DESC", "20", "2", Q::Journal),
    ClusterRow("p3.2.2", "学位级别", "302", "", "200", "3", Q::Thesis),
    SearchRow("p3.1.4", "204", "1", Q::Journal),
    SearchRow("p3.2.3", "102", "1", Q::Thesis),
    SearchRow("p3.3.2", "103", "1", Q::Conference),
    SearchRow("p3.4.2", "110", "1", Q::ForeignJournal),
    SearchRow("p3.5.2", "111", "1", Q::ForeignConference),
    SearchRow("p4.1.1", "105", "1", Q::Patent),
    SearchRow("p4.2.1", "104", "1", Q::Achievement),
    SearchRow("p10.2", "112", "1", Q::Media),
};

// The watch request follows the thesis-degree chart; the picture edition
// sends none and asks the record lists from page 1.
constexpr SectionPlan PersonFlashPlan{PersonRows, 0, 11, 20};
// Both plans read 11 as p3.1.2, the row right after the nine p2.1 counts.
constexpr SectionPlan PersonPicturePlan{PersonRows, 1, 11, 0};

// Builds a three-part group: the count judged by Count, the yearly cluster by TermCounts and the
// record list by RecordTotal. Group("p2.1.2", "p3.2.1", "p3.2.3") ties together the thesis count,
// yearly cluster and record list, all on the thesis query.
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

// Returns the block with its cutMarker emptied, whatever its builder had set; used for the
// introduction and for p8.1.
HtmlReportBlock Whole(HtmlReportBlock block) {
    block.cutMarker.clear();
    return block;
}

// A text block whose content passes through YearCountTableHtml; each of the five p3.x.1 codes uses
// one.
HtmlReportBlock YearTable(const char* code) {
    HtmlReportBlock block = TextBlock(code);
    block.change = &TMyFunFlash::YearCountTableHtml;
    return block;
}

std::vector<HtmlReportBlock> MakePersonBlocks(bool pictures) {
    constexpr bool step = true;
    std::vector<HtmlReportBlock> blocks = HeadBlocks("p");
    // Overwrites step on every head block, so only p2.1.b has it set, even if HeadBlocks set it on
    // others.
    for (HtmlReportBlock& block : blocks)
        block.step = block.code == "p2.1.b";
    // Puts the person introduction in fourth place, so HeadBlocks must return at least three
    // blocks.
    blocks.insert(blocks.begin() + 3, Whole(MadeBlock("p1.1", &PersonIntroduction)));

    HtmlReportBlock journals = TermChartBlock("p3.1.3", "3", "1", "期刊分布及发文量");
    HtmlReportBlock degrees = TermChartBlock("p3.2.2", "2");
    HtmlReportBlock subjects = ChartBlock("p7.1", "3", "1", "学科分布及发文量");
    subjects.needsChartXml = true;
    HtmlReportBlock media = ChartBlock("p10.1", "1", "1", "年发文量");
    // In the picture edition, the journal and degree charts also need chart XML, and the subject
    // and media charts get geometryType "2", which PictureChart measures by in place of their
    // chart type.
    if (pictures) {
        journals.needsChartXml = true;
        degrees.needsChartXml = true;
        subjects.geometryType = "2";
        media.geometryType = "2";
    }
    const std::vector<HtmlReportBlock> rest = {
        YearTable("p3.1.1"),
        MadeBlock("p3.1.2",
                  [](const TRptAnalyseGVar& state) {
                      // Combines the all-journal count p2.1.1 with the first-author journal count
                      // p3.1.2, both answers of CountRows.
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
                      // Built from the organisation and person texts, not from any stored section
                      // answer.
                      return TMyFunFlash::PersonNetworkIframe(state.OrgText, state.PersonText);
                  }),
        subjects,
        Whole(TextBlock("p8.1", step)),
        media,
        TextBlock("p10.2", step),
    };
    blocks.insert(blocks.end(), rest.begin(), rest.end());
    return blocks;
}

} // namespace

const HtmlReportKind& PersonHtmlReport() {
    static const std::vector<HtmlReportBlock> blocks = MakePersonBlocks(false);
    static const HtmlReportKind kind{PersonHtmlTemplate, PersonFlashPlan, PersonRefill,   blocks,
                                     {true, false},      OrgRequestDump,  OrgContentDump, true};
    return kind;
}

// Differs from PersonHtmlReport only in its plan, in blocks built with pictures on, in the second
// chart-style flag and in the picture dump hooks.
const HtmlReportKind& PersonPictureReport() {
    static const std::vector<HtmlReportBlock> blocks = MakePersonBlocks(true);
    static const HtmlReportKind kind{
        PersonHtmlTemplate,       PersonPicturePlan,        PersonRefill, blocks, {true, true},
        PersonPictureRequestDump, PersonPictureContentDump, true};
    return kind;
}

} // namespace korim
