#include "reportmodel/DisciplineSections.h"

#include "reportmodel/MyFunFlash.h"
#include "reportmodel/ReportRun.h"
#include "reportmodel/RptAnalyseGVar.h"
#include "reportmodel/TopOutputTables.h"

#include <vector>

namespace korim {

namespace {

// Picture chart of the Word edition.
ChartRecipe Picture(std::string_view type, std::string_view ids = {},
                    std::string_view caption = {}) {
    return Chart(type, ids, caption);
}

// Flash chart of the HTML edition: the discipline's chart data also passes
// through EscapeQueryChars.
ChartRecipe Flash(std::string_view type, std::string_view ids = {}, std::string_view caption = {}) {
    return Chart(type, ids, caption, true);
}

// Term charts drawn with the same type, ids and caption in both editions.
SectionContentRow TermChartRow(std::vector<std::string> codes, std::string_view type,
                               std::string_view caption) {
    return {std::move(codes), StoredTermChart(Picture(type, "1", caption)),
            StoredTermChart(Flash(type, "1", caption))};
}

// The document-type counts: the Word chart keeps the trigger's own code; the
// HTML document holds the total table and the chart as two blocks.
SectionRendering DocTypeWord() {
    return {{}, [](SectionDocument& doc, const TRptAnalyseGVar& run, const std::string& code) {
                doc.FillChart(code, TMyFunFlash::DocTypeChartXml(run, "s"), Picture("2", "1", "1"));
            }};
}

SectionRendering DocTypeHtml() {
    return {{"s2.1.a", "s2.1.b"},
            [](SectionDocument& doc, const TRptAnalyseGVar& run, const std::string&) {
                doc.FillHtmlBlock("s2.1.a", TMyFunFlash::SectionTotalTableHtml(run, "s"), true);
                doc.FillChart("s2.1.b", TMyFunFlash::DocTypeChartXml(run, "s"), Flash("2"));
            }};
}

std::vector<SectionContentRow> MakeDisciplineContents() {
    const SectionRendering wordText = WordText("<w:p>");
    const SectionRendering htmlText = HtmlText();
    const SectionRendering growthWord = StoredChart(Picture("1", "1##2", "年发文量##累积发文量"));
    const SectionRendering growthHtml = StoredChart(Flash("1", "1##2", "年发文量##累积发文量"));
    const SectionRendering twoWayWord = StoredTermChart(Picture("2", "1", "1"));
    const SectionRendering twoWayHtml = StoredTermChart(Flash("2"));

    return {
        {{"s1.1"}, wordText, HtmlText(nullptr, true)},
        {{"s2.1.9"}, DocTypeWord(), DocTypeHtml()},
        {{"s3.1.1", "s3.2.1", "s3.3.1"}, wordText, htmlText},
        {{"s3.1.2", "s3.2.2", "s3.3.2"}, growthWord, growthHtml},
        {{"s3.1.3", "s3.1.4"}, wordText, htmlText},
        {{"s3.2.3"}, twoWayWord, twoWayHtml},
        {{"s3.2.4", "s3.2.5"}, wordText, htmlText},
        // The organisers chart is captioned differently in the two editions.
        {{"s3.3.3"},
         StoredTermChart(Picture("3", "1", "论文主办单位分布")),
         StoredTermChart(Flash("3", "1", "主办单位分布及发文量"))},
        {{"s3.3.4", "s3.3.5"}, wordText, htmlText},
        {{"s4.1"},
         StoredChart(Picture("1", "1", "年获得量")),
         StoredChart(Flash("1", "1", "年获得量"))},
        TermChartRow({"s4.2"}, "3", "成果地区分布"),
        {{"s4.3", "s4.4"}, twoWayWord, twoWayHtml},
        {{"s4.5", "s4.6", "s4.7"}, wordText, htmlText},
        {{"s5.1"},
         StoredChart(Picture("1", "1", "年发布量")),
         StoredChart(Flash("1", "1", "年发布量"))},
        TermChartRow({"s5.2"}, "3", "标准国家分布"),
        TermChartRow({"s5.3"}, "3", "标准分类"),
        {{"s5.4"}, wordText, htmlText},
        TermChartRow({"s5.5"}, "3", "标准起草单位"),
        {{"s5.6"}, wordText, htmlText},
        TermChartRow({"s6.1"}, "3", "主要研究期刊"),
        TermChartRow({"s6.2"}, "3", "基金论文分布期刊"),
        {{"s10.1"},
         MadeText([](const TRptAnalyseGVar& run) {
             return TopOutputTableWord(RunOf(run), OrgRankings(run), ReportElements(run));
         }),
         MadeText([](const TRptAnalyseGVar& run) {
             return TopOutputTableHtml(OrgRankings(run), ReportElements(run));
         })},
        // The HTML persons table is made like the organisations one.
        {{"s10.2"},
         MadeText([](const TRptAnalyseGVar& run) {
             return TopAuthorTableWord(RunOf(run), PersonRankings(run), ReportElements(run));
         }),
         MadeText([](const TRptAnalyseGVar& run) {
             return TopOutputTableHtml(PersonRankings(run), ReportElements(run));
         })},
    };
}

} // namespace

std::span<const SectionContentRow> DisciplineSectionContents() {
    static const std::vector<SectionContentRow> table = MakeDisciplineContents();
    return table;
}

void BuildSubjectSectionWord(const TRptAnalyseGVar& run, const std::string& code,
                             const std::string& fileName) {
    BuildSectionFromTable(DisciplineSectionContents(), WordDocEdition, run, code, fileName);
}

void BuildSubjectSectionHtml(const TRptAnalyseGVar& run, const std::string& code,
                             const std::string& fileName) {
    BuildSectionFromTable(DisciplineSectionContents(), HtmlDocEdition, run, code, fileName);
}

void InstallDisciplineSectionDocuments() {
    InstallSectionDocuments(
        ReportKind::Discipline,
        {SubjectSectionTriggers(), BuildSubjectSectionWord, BuildSubjectSectionHtml});
}

} // namespace korim
