/*
 * Holds the topic kind's two tables and the builders that use them. The trigger table is a
 * constexpr array with one row per stored code and document pair: when one stored code starts
 * several documents, it appears in several rows. Each row also carries a status text and the
 * editions it appears in. The content table is built once, on first use, and gives each document
 * code its Word rendering and its HTML rendering. Both builders pass that table and a format to
 * BuildSectionFromTable. TopicSectionDocuments bundles the triggers, both builders and
 * DocTypeSources("k") for the drivers.
 */
#include "reportmodel/TopicSections.h"

#include "common/text/TextHelpers.h"
#include "reportmodel/MyFunRptMain3Common.h"
#include "reportmodel/RptAnalyseGVar.h"
#include "reportmodel/SharedSectionFills.h"
#include "reportmodel/TopOutputTables.h"

#include <vector>

namespace korim {

namespace {

// The topic kind; the HTML format has no "latest papers" sections.
constexpr SectionTriggerRow kTopicTriggers[] = {
    {"k1.1", "k1.1", "完成主题简介内容下载", kBothEditions},
    {"k10.1", "k10.1", "完成媒体相关报道_近五年媒体关注度内容下载", kBothEditions},
    {"k10.2", "k10.2", "完成媒体相关报道_最新媒体报道内容下载", kBothEditions},
    {"k2.1.9", "k2.1.9", "完成主题相关科研产出总体分析_文献总体产出统计内容下载", kBothEditions},
    {"k2.2", "k2.2", "完成主题相关科研产出总体分析_学术关注趋势分析内容下载", kBothEditions},
    {"k3.1.1", "k3.1.1", "完成中文期刊论文_近十年中文期刊论文分布列表内容下载", kBothEditions},
    {"k3.1.1", "k3.1.2", "完成中文期刊论文_中文期刊论文增长趋势内容下载", kBothEditions},
    {"k3.1.3", "k3.1.3", "完成中文期刊论文_发文较多期刊内容下载", kBothEditions},
    {"k3.1.4", "k3.1.4", "完成中文期刊论文_发文较多的机构内容下载", kBothEditions},
    {"k3.1.4", "k3.1.5", "完成中文期刊论文_发文较多的人物内容下载", kBothEditions},
    {"k3.1.6", "k3.1.6", "完成中文期刊论文_最近相关中文期刊论文内容下载", kWordEdition},
    {"k3.2.1", "k3.2.1", "完成学位论文_近十年学位论文年代分布列表内容下载", kBothEditions},
    {"k3.2.1", "k3.2.2", "完成学位论文_学位论文增长趋势内容下载", kBothEditions},
    {"k3.2.3", "k3.2.3", "完成学位论文_硕博学位论文数量对比内容下载", kBothEditions},
    {"k3.2.4", "k3.2.4", "完成学位论文_发文较多的机构内容下载", kBothEditions},
    {"k3.2.4", "k3.2.5", "完成学位论文_发文较多的人物内容下载", kBothEditions},
    {"k3.2.6", "k3.2.6", "完成学位论文_最近相关学位论文内容下载", kWordEdition},
    {"k3.3.1", "k3.3.1", "完成中文会议论文_近十年中文会议论文年代分布列表内容下载", kBothEditions},
    {"k3.3.1", "k3.3.2", "完成中文会议论文_中文会议论文增长趋势内容下载", kBothEditions},
    {"k3.3.3", "k3.3.3", "完成中文会议论文_中文会议论文主办单位分布内容下载", kBothEditions},
    {"k3.3.4", "k3.3.4", "完成中文会议论文_发文较多的机构内容下载", kBothEditions},
    {"k3.3.4", "k3.3.5", "完成中文会议论文_发文较多的人物内容下载", kBothEditions},
    {"k3.3.6", "k3.3.6", "完成中文会议论文_最近相关中文会议论文内容下载", kWordEdition},
    {"k3.4.1", "k3.4.1", "完成外文期刊论文_近十年外文期刊论文年代分布列表内容下载", kBothEditions},
    {"k3.4.1", "k3.4.2", "完成外文期刊论文_外文期刊论文增长趋势内容下载", kBothEditions},
    {"k3.4.3", "k3.4.3", "完成外文期刊论文_发文较多的期刊内容下载", kBothEditions},
    {"k3.4.4", "k3.4.4", "外文期刊论文_完成发文较多的机构内容下载", kBothEditions},
    {"k3.4.4", "k3.4.5", "外文期刊论文_完成发文较多的人物内容下载", kBothEditions},
    {"k3.4.6", "k3.4.6", "完成外文期刊论文_最近相关外文期刊论文内容下载", kWordEdition},
    {"k3.5.1", "k3.5.1", "完成外文会议论文_近十年外文会议论文年代分布列表内容下载", kBothEditions},
    {"k3.5.1", "k3.5.2", "完成外文会议论文_外文会议论文增长趋势内容下载", kBothEditions},
    {"k3.5.3", "k3.5.3", "完成外文会议论文_发文较多的机构内容下载", kBothEditions},
    {"k3.5.3", "k3.5.4", "完成外文会议论文_发文较多的人物内容下载", kBothEditions},
    {"k3.5.5", "k3.5.5", "完成外文会议论文_最近相关外文会议论文内容下载", kWordEdition},
    {"k4.1.1", "k4.1.1", "完成专利_近十年专利情况内容下载", kBothEditions},
    {"k4.1.2", "k4.1.2", "完成专利_专利类型分布内容下载", kBothEditions},
    {"k4.1.3", "k4.1.3", "完成专利_获得专利较多的机构内容下载", kBothEditions},
    {"k4.1.3", "k4.1.4", "完成专利_专利较多的人物内容下载", kBothEditions},
    {"k4.1.5", "k4.1.5", "完成专利_最新专利内容下载", kBothEditions},
    {"k4.1.6", "k4.1.6", "完成专利_失效专利内容下载", kBothEditions},
    {"k4.2.1", "k4.2.1", "完成科技成果_近十年科技成果情况内容下载", kBothEditions},
    {"k4.2.2", "k4.2.2", "完成科技成果_科技成果地区分布内容下载", kBothEditions},
    {"k4.2.3", "k4.2.3", "完成科技成果_获得科技成果较多的机构内容下载", kBothEditions},
    {"k4.2.3", "k4.2.4", "完成科技成果_获得科技成果较多的人物内容下载", kBothEditions},
    {"k4.2.5", "k4.2.5", "完成科技成果_最新科技成果内容下载", kBothEditions},
    {"k5.1", "k5.1", "完成主题相关国家法律法规及标准_国家法律法规内容下载", kBothEditions},
    {"k5.2", "k5.2", "完成主题相关国家法律法规及标准_中外标准内容下载", kBothEditions},
    {"k6.1", "k6.1", "完成主题相关产品及服务的机构_提供主题相关产品及服务的机构内容下载",
     kBothEditions},
    {"k7.1", "k7.1", "完成主题学科渗透性_主题学科渗透性内容下载", kBothEditions},
    {"k9.1", "k9.1", "完成主题研究领域创新实体_相关院士(排名不分先后)内容下载", kBothEditions},
    {"k9.1", "k9.2", "完成主题研究领域创新实体_研究领域推荐机构内容下载", kBothEditions},
    {"k9.1", "k9.3", "完成主题研究领域创新实体_研究领域推荐人物内容下载", kBothEditions},
};

// Media reports carry their links in w:dest attributes, which must stand
// escaped in WordML; the topic's list closes each target at its quote.
std::string EscapeLinkTargets(std::string_view value) {
    // Applies EscapeMarkedSegments to each stretch that opens with the attribute marker and runs
    // to the next quote. It serves both the Word text and the HTML text of k10.2.
    return EscapeMarkedSegments(value, "w:dest=\"", "\"");
}

// The trend chart of the thesaurus thread arrives finished.
SectionRendering FinishedChartHtml() {
    // The rendering's first member stays empty, so only the callback acts. The callback passes the
    // run's stored content for the code to FillHtmlChartBlock with the fixed name "flainx2", and
    // no recipe reshapes it first. Only the HTML side of k2.2 uses it.
    return {{}, [](SectionDocument& doc, const TRptAnalyseGVar& run, const std::string& code) {
                doc.FillHtmlChartBlock(code, run.Content(code), "flainx2");
            }};
}

// Each row lists the document codes it covers, then the Word rendering, then the HTML rendering. A
// row naming several codes, such as the five k3.x.2 growth charts, gives all of them the same
// pair.
std::vector<SectionContentRow> MakeTopicContents() {
    // Recipes that several rows share are built once here. growth serves the five k3.x.2 rows,
    // yearlyOutput serves k4.1.1 and k4.2.1, journals serves k3.1.3 and k3.4.3, and subjects
    // serves k7.1.
    const ChartRecipe growth = Chart("1", "1##2", "年发文量##累积发文量");
    const ChartRecipe yearlyOutput = Chart("1", "1", "年获得量");
    const ChartRecipe journals = Chart("3", "1", "期刊分布及发文量");
    const ChartRecipe subjects = Chart("3", "1", "学科分布");
    const SectionRendering wordText = WordText("<w:p>");
    const SectionRendering htmlText = HtmlText();
    // A default-constructed rendering. It is used only as the HTML side of the k3.x.6 "latest
    // papers" row, which matches the kWordEdition marks those codes carry in the trigger table.
    const SectionRendering none;

    // For k3.2.3 and k4.1.2, the Word recipe passes two more arguments than the HTML recipe. For
    // k9.2 and k9.3, the same ranking source is paired with a Word table writer or an HTML table
    // writer.
    return {
        {{"k1.1"}, wordText, htmlText},
        {{"k10.1"},
         StoredChart(Chart("1", "1", "年发文量")),
         StoredChart(Chart("1", "1", "年发文量"))},
        {{"k10.2"}, WordText("<w:p>", EscapeLinkTargets), HtmlText(EscapeLinkTargets)},
        // Word shows the chart alone, in the place and under the picture name
        // of its HTML chart block.
        {{"k2.1.9"}, DocTypeWord("k", "k2.1.b"), DocTypeHtml("k", false)},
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
         StoredTermChart(subjects, TMyFunRptMain3Common::ClcCodesToCaptions),
         StoredTermChart(subjects, TMyFunRptMain3Common::ClcCodesToCaptions)},
        {{"k9.1"}, WordText("<w:p>", StripDbnameCountMeta), HtmlText(StripDbnameCountMeta)},
        {{"k9.2"},
         RankingText(OrgRankings, TopOutputTableWord),
         RankingText(OrgRankings, TopOutputTableHtml)},
        {{"k9.3"},
         RankingText(PersonRankings, TopAuthorTableWord),
         RankingText(PersonRankings, TopOutputTableHtmlAnd)},
    };
}

} // namespace

// The span refers directly to the constexpr array, so it stays valid for the whole run of the
// program.
std::span<const SectionTriggerRow> TopicSectionTriggers() {
    return kTopicTriggers;
}

// A function-local static, so the vector is built on the first call only, with thread-safe
// initialisation. Every later call returns a span over that same vector.
std::span<const SectionContentRow> TopicSectionContents() {
    static const std::vector<SectionContentRow> table = MakeTopicContents();
    return table;
}

void BuildKeySectionWord(const TRptAnalyseGVar& run, const std::string& code,
                         const std::string& fileName) {
    // Only the format differs between the two builders: FormatWord here, FormatHtmlFlash in the
    // HTML builder.
    BuildSectionFromTable(TopicSectionContents(), FormatWord, run, code, fileName);
}

void BuildKeySectionHtml(const TRptAnalyseGVar& run, const std::string& code,
                         const std::string& fileName) {
    BuildSectionFromTable(TopicSectionContents(), FormatHtmlFlash, run, code, fileName);
}

SectionKindDocuments TopicSectionDocuments() {
    // Bundles the trigger table, both builder function pointers and the topic's document-type
    // sources (prefix "k") into one value for the drivers.
    return {kTopicTriggers, &BuildKeySectionWord, &BuildKeySectionHtml, {DocTypeSources("k")}};
}

} // namespace korim
