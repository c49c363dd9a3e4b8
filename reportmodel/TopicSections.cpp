#include "reportmodel/TopicSections.h"

#include "common/text/TextHelpers.h"
#include "platform/Text.h"
#include "reportmodel/MyFunFlash.h"
#include "reportmodel/MyFunRptMain3Common.h"
#include "reportmodel/ReportRun.h"
#include "reportmodel/RptAnalyseGVar.h"
#include "reportmodel/TopOutputTables.h"

#include <vector>

namespace korim {

namespace {

// Media reports carry their links in w:dest attributes, which must stand
// escaped in WordML.
std::string EscapeLinkTargets(std::string_view value) {
    return EscapeMarkedSegments(value, "w:dest=\"", "\"");
}

std::string ClcCaptionsOf(std::string_view value) {
    return value.empty() ? std::string() : TMyFunRptMain3Common::ClcCodesToCaptions(value);
}

std::string StripCountMeta(std::string_view value) {
    return StripDbnameCountMeta(value);
}

// The document-type counts: Word shows the chart alone, in the place and
// under the picture name of its HTML chart block.
SectionRendering DocTypeWord() {
    return {{"k2.1.b"}, [](SectionDocument& doc, const TRptAnalyseGVar& run, const std::string&) {
                doc.FillChart("k2.1.b", TMyFunFlash::DocTypeChartXml(run, "k"),
                              Chart("2", "1", "1"));
            }};
}

SectionRendering DocTypeHtml() {
    return {{"k2.1.a", "k2.1.b"},
            [](SectionDocument& doc, const TRptAnalyseGVar& run, const std::string&) {
                doc.FillHtmlBlock("k2.1.a", TMyFunFlash::SectionTotalTableHtml(run, "k"), true);
                doc.FillChart("k2.1.b", TMyFunFlash::DocTypeChartXml(run, "k"), Chart("2"));
            }};
}

// The trend chart of the thesaurus thread arrives finished.
SectionRendering FinishedChartHtml() {
    return {{}, [](SectionDocument& doc, const TRptAnalyseGVar& run, const std::string& code) {
                doc.FillHtmlChartBlock(code, run.Content(code), "flainx2");
            }};
}

SectionRendering PatentTypeChart(ChartRecipe recipe) {
    return {{},
            [recipe = std::move(recipe)](SectionDocument& doc, const TRptAnalyseGVar& run,
                                         const std::string& code) {
                const std::string reply = run.Content(code);
                // An empty HTML reply keeps its empty chart block.
                if (reply.empty())
                    doc.FillTermChart(code, reply, recipe);
                else
                    doc.FillChart(code, PatentTypeCaptions(TMyFunFlash::TermChartXml(reply)),
                                  recipe);
            }};
}

std::vector<SectionContentRow> MakeTopicContents() {
    const ChartRecipe growth = Chart("1", "1##2", "年发文量##累积发文量");
    const ChartRecipe yearlyOutput = Chart("1", "1", "年获得量");
    const ChartRecipe journals = Chart("3", "1", "期刊分布及发文量");
    const SectionRendering wordText = WordText("<w:p>");
    const SectionRendering htmlText = HtmlText();
    const SectionRendering none;

    return {
        {{"k1.1"}, wordText, htmlText},
        {{"k10.1"},
         StoredChart(Chart("1", "1", "年发文量")),
         StoredChart(Chart("1", "1", "年发文量"))},
        {{"k10.2"}, WordText("<w:p>", EscapeLinkTargets), HtmlText(EscapeLinkTargets)},
        {{"k2.1.9"}, DocTypeWord(), DocTypeHtml()},
        {{"k2.2"}, WordText("<li>"), FinishedChartHtml()},
        {{"k3.1.1", "k3.2.1", "k3.3.1", "k3.4.1", "k3.5.1"}, wordText, htmlText},
        {{"k3.1.2", "k3.2.2", "k3.3.2", "k3.4.2", "k3.5.2"},
         StoredChart(growth),
         StoredChart(growth)},
        {{"k3.1.3"}, StoredTermChart(journals), StoredTermChart(journals)},
        {{"k3.2.3"}, StoredTermChart(Chart("2", "1", "1")), StoredTermChart(Chart("2"))},
        {{"k3.3.3"},
         StoredTermChart(Chart("3", "1", "主办单位分布及发文量")),
         StoredTermChart(Chart("3", "1", "主办单位分布及发文量"))},
        {{"k3.4.3"}, StoredTermChart(journals), StoredTermChart(journals)},
        {{"k3.1.4", "k3.2.4", "k3.3.4", "k3.4.4", "k3.5.3"}, wordText, htmlText},
        {{"k3.1.5", "k3.2.5", "k3.3.5", "k3.4.5", "k3.5.4"}, wordText, htmlText},
        {{"k3.1.6", "k3.2.6", "k3.3.6", "k3.4.6", "k3.5.5"}, wordText, none},
        {{"k4.1.1"}, StoredChart(yearlyOutput), StoredChart(yearlyOutput)},
        {{"k4.1.2"}, PatentTypeChart(Chart("2", "1", "1")), PatentTypeChart(Chart("2"))},
        {{"k4.1.3", "k4.1.4", "k4.1.5", "k4.1.6"}, wordText, htmlText},
        {{"k4.2.1"}, StoredChart(yearlyOutput), StoredChart(yearlyOutput)},
        {{"k4.2.2"},
         StoredTermChart(Chart("3", "1", "成果地区分布")),
         StoredTermChart(Chart("3", "1", "成果地区分布"))},
        {{"k4.2.3", "k4.2.4", "k4.2.5"}, wordText, htmlText},
        {{"k5.1", "k5.2"}, wordText, htmlText},
        {{"k6.1"}, wordText, htmlText},
        {{"k7.1"},
         StoredTermChart(Chart("3", "1", "学科分布"), ClcCaptionsOf),
         StoredTermChart(Chart("3", "1", "学科分布"), ClcCaptionsOf)},
        {{"k9.1"}, WordText("<w:p>", StripCountMeta), HtmlText(StripCountMeta)},
        {{"k9.2"},
         MadeText([](const TRptAnalyseGVar& run) {
             return TopOutputTableWord(RunOf(run), OrgRankings(run), ReportElements(run));
         }),
         MadeText([](const TRptAnalyseGVar& run) {
             return TopOutputTableHtml(OrgRankings(run), ReportElements(run));
         })},
        {{"k9.3"},
         MadeText([](const TRptAnalyseGVar& run) {
             return TopAuthorTableWord(RunOf(run), PersonRankings(run), ReportElements(run));
         }),
         MadeText([](const TRptAnalyseGVar& run) {
             return TopOutputTableHtmlAnd(PersonRankings(run), ReportElements(run));
         })},
    };
}

} // namespace

std::span<const SectionContentRow> TopicSectionContents() {
    static const std::vector<SectionContentRow> table = MakeTopicContents();
    return table;
}

void BuildKeySectionWord(const TRptAnalyseGVar& run, const std::string& code,
                         const std::string& fileName) {
    BuildSectionFromTable(TopicSectionContents(), WordDocEdition, run, code, fileName);
}

void BuildKeySectionHtml(const TRptAnalyseGVar& run, const std::string& code,
                         const std::string& fileName) {
    BuildSectionFromTable(TopicSectionContents(), HtmlDocEdition, run, code, fileName);
}

void InstallTopicSectionDocuments() {
    InstallSectionDocuments(ReportKind::Topic,
                            {TopicSectionTriggers(), BuildKeySectionWord, BuildKeySectionHtml});
}

std::string PatentTypeCaptions(std::string_view chartXml) {
    struct Category {
        const char* code;
        const char* caption;
    };
    static constexpr Category categories[] = {
        {"myCategory=\"FMZL\"", "myCategory=\"发明专利\" "},
        {"myCategory=\"SYXX\"", "myCategory=\"实用新型专利\" "},
        {"myCategory=\"WGSJ\"", "myCategory=\"外观设计专利\" "},
    };
    std::string xml(chartXml);
    for (const Category& category : categories)
        xml = ReplaceAll(xml, category.code, category.caption, true);
    return xml;
}

} // namespace korim
