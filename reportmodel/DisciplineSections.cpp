/*
 * Describes the discipline report's section documents as two static tables. Each row of the
 * trigger table names a stored code and the document code it produces. Each row of the content
 * table gives document codes with their Word rendering and their HTML rendering. The two builders
 * pass the shared content table to BuildSectionFromTable with their own format constant.
 * DisciplineSectionDocuments packs the triggers, both builders and the "s" source document types
 * into the kind's entry.
 */
#include "reportmodel/DisciplineSections.h"

#include "reportmodel/RptAnalyseGVar.h"
#include "reportmodel/SharedSectionFills.h"
#include "reportmodel/TopOutputTables.h"

#include <vector>

namespace korim {

namespace {

// Each row holds a stored code, a document code, a text and the editions. One stored code can
// produce several documents: "s3.1.1" gives "s3.1.1" and "s3.1.2", and "s6.2" gives "s6.2",
// "s10.1" and "s10.2". Every document code listed here has a row in the content table.
constexpr SectionTriggerRow kSubjectTriggers[] = {
    {"s1.1", "s1.1", "完成学科简介内容下载", kBothEditions},
    {"s2.1.9", "s2.1.9", "完成学科相关科研产出总体分析_文献总体产出统计内容下载", kBothEditions},
    {"s3.1.1", "s3.1.1", "完成中文期刊论文_近十年中文期刊论文分布列表内容下载", kBothEditions},
    {"s3.1.1", "s3.1.2", "完成中文期刊论文_期刊论文增长趋势内容下载", kBothEditions},
    {"s3.1.3", "s3.1.3", "完成中文期刊论文_发文较多机构内容下载", kBothEditions},
    {"s3.1.3", "s3.1.4", "完成中文期刊论文_发文较多的人物内容下载", kBothEditions},
    {"s3.2.1", "s3.2.1", "完成学位论文_近十年学位论文年代分布列表内容下载", kBothEditions},
    {"s3.2.1", "s3.2.2", "完成学位论文_学位论文增长趋势内容下载", kBothEditions},
    {"s3.2.3", "s3.2.3", "完成学位论文_硕博学位论文数量对比内容下载", kBothEditions},
    {"s3.2.4", "s3.2.4", "完成学位论文_发文较多的机构内容下载", kBothEditions},
    {"s3.2.4", "s3.2.5", "完成学位论文_发文较多的人物内容下载", kBothEditions},
    {"s3.3.1", "s3.3.1", "完成中文会议论文_近十年中文会议论文年代分布列表内容下载", kBothEditions},
    {"s3.3.1", "s3.3.2", "完成中文会议论文_中文会议论文增长趋势分布列表内容下载", kBothEditions},
    {"s3.3.3", "s3.3.3", "完成中文会议论文_中文会议论文主办单位分布内容下载", kBothEditions},
    {"s3.3.4", "s3.3.4", "完成中文会议论文_发文较多的机构内容下载", kBothEditions},
    {"s3.3.4", "s3.3.5", "完成中文会议论文_发文较多的人物内容下载", kBothEditions},
    {"s4.1", "s4.1", "完成学科相关科技成果产出分析_近十年科技成果情况内容下载", kBothEditions},
    {"s4.2", "s4.2", "完成学科相关科技成果产出分析_科技成果地区分布内容下载", kBothEditions},
    {"s4.3", "s4.3", "完成学科相关科技成果产出分析_科技成果类别分布内容下载", kBothEditions},
    {"s4.4", "s4.4", "完成学科相关科技成果产出分析_科技成果水平分布内容下载", kBothEditions},
    {"s4.5", "s4.5", "完成学科相关科技成果产出分析_获得科技成果较多的机构内容下载", kBothEditions},
    {"s4.5", "s4.6", "完成学科相关科技成果产出分析_获得科技成果较多的人物内容下载", kBothEditions},
    {"s4.7", "s4.7", "完成学科相关专利及科技成果产出状况_最新科技成果内容下载", kBothEditions},
    {"s5.1", "s5.1", "完成学科相关中外标准分析_近十年中外标准情况内容下载", kBothEditions},
    {"s5.2", "s5.2", "完成学科相关中外标准分析_中外标准国家分布内容下载", kBothEditions},
    {"s5.3", "s5.3", "完成学科相关中外标准分析_中外标准类别分布内容下载", kBothEditions},
    {"s5.3", "s5.4", "完成学科相关中外标准分析_中外标准类型分布内容下载", kBothEditions},
    {"s5.5", "s5.5", "完成学科相关中外标准分析_中外标准主要起草单位内容下载", kBothEditions},
    {"s5.6", "s5.6", "完成学科相关中外标准分析_最新中外标准内容下载", kBothEditions},
    {"s6.1", "s6.1", "完成学科相关发文期刊分析_主要发文期刊分布内容下载", kBothEditions},
    {"s6.2", "s6.2", "完成学科相关发文期刊分析_基金论文主要发文期刊分布内容下载", kBothEditions},
    {"s6.2", "s10.1", "完成学科研究领域创新实体_研究领域推荐机构内容下载", kBothEditions},
    {"s6.2", "s10.2", "完成学科研究领域创新实体_研究领域推荐人物内容下载", kBothEditions},
};

// Picture chart of the Word format.
ChartRecipe Picture(std::string_view type, std::string_view ids = {},
                    std::string_view caption = {}) {
    // Chart's fourth argument is left at its default, unlike Flash.
    return Chart(type, ids, caption);
}

// Flash chart of the HTML format: the discipline's chart data also passes
// through EscapeQueryChars.
ChartRecipe Flash(std::string_view type, std::string_view ids = {}, std::string_view caption = {}) {
    // Identical to Picture except that the fourth argument is true.
    return Chart(type, ids, caption, true);
}

// Term charts drawn with the same type, ids and caption in both editions.
SectionContentRow TermChartRow(std::vector<std::string> codes, std::string_view type,
                               std::string_view caption) {
    // Each content row holds the Word rendering first, then the HTML one.
    return {std::move(codes), StoredTermChart(Picture(type, "1", caption)),
            StoredTermChart(Flash(type, "1", caption))};
}

// Renderings used by several rows are built once here and copied into each row that uses them.
std::vector<SectionContentRow> MakeDisciplineContents() {
    const SectionRendering wordText = WordText("<w:p>");
    const SectionRendering htmlText = HtmlText();
    // The growth charts draw two series: both the ids and the captions hold two parts joined by
    // "##".
    const SectionRendering growthWord = StoredChart(Picture("1", "1##2", "年发文量##累积发文量"));
    const SectionRendering growthHtml = StoredChart(Flash("1", "1##2", "年发文量##累积发文量"));
    const SectionRendering twoWayWord = StoredTermChart(Picture("2", "1", "1"));
    // The HTML chart gets only its type, while the Word chart also gets ids "1" and caption "1".
    const SectionRendering twoWayHtml = StoredTermChart(Flash("2"));

    // Only "s1.1" uses HtmlText(nullptr, true) for HTML; every other text row shares htmlText.
    return {
        {{"s1.1"}, wordText, HtmlText(nullptr, true)},
        // The Word chart keeps the trigger's own code.
        {{"s2.1.9"}, DocTypeWord("s"), DocTypeHtml("s", true)},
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
         RankingText(OrgRankings, TopOutputTableWord),
         RankingText(OrgRankings, TopOutputTableHtml)},
        // The HTML persons table is made like the organisations one.
        {{"s10.2"},
         RankingText(PersonRankings, TopAuthorTableWord),
         RankingText(PersonRankings, TopOutputTableHtml)},
    };
}

} // namespace

std::span<const SectionTriggerRow> SubjectSectionTriggers() {
    // The array has static storage, so the span never dangles.
    return kSubjectTriggers;
}

std::span<const SectionContentRow> DisciplineSectionContents() {
    // Built on the first call only; C++ makes the initialisation of a function-local static safe
    // across threads, and the span stays valid afterwards.
    static const std::vector<SectionContentRow> table = MakeDisciplineContents();
    return table;
}

void BuildSubjectSectionWord(const TRptAnalyseGVar& run, const std::string& code,
                             const std::string& fileName) {
    // Both builders read the same content table and differ only in the format constant.
    BuildSectionFromTable(DisciplineSectionContents(), FormatWord, run, code, fileName);
}

void BuildSubjectSectionHtml(const TRptAnalyseGVar& run, const std::string& code,
                             const std::string& fileName) {
    BuildSectionFromTable(DisciplineSectionContents(), FormatHtmlFlash, run, code, fileName);
}

SectionKindDocuments DisciplineSectionDocuments() {
    // The trigger table, the Word and HTML builders, and the "s" source document types, in the
    // order SectionKindDocuments takes them.
    return {kSubjectTriggers,
            &BuildSubjectSectionWord,
            &BuildSubjectSectionHtml,
            {DocTypeSources("s")}};
}

} // namespace korim
