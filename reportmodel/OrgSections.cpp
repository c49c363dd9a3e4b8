/*
 * Describes the organisation ("o") report sections as data. kOrgTriggers ties each code to the
 * section it completes, a status text and the editions it serves. The content table built by
 * MakeOrgContents gives each section code a Word rendering, an HTML rendering and what stands for
 * a line break. BuildOrgSectionWord and BuildOrgSectionHtml hand that table and a format to
 * BuildSectionFromTable, which picks the rendering for the code. OrgSectionDocuments bundles the
 * triggers, both builders and the document-type sources of prefix "o".
 */
#include "reportmodel/OrgSections.h"

#include "reportmodel/MyFunFlash.h"
#include "reportmodel/MyFunRptMain3Common.h"
#include "reportmodel/RptAnalyseGVar.h"
#include "reportmodel/SharedSectionFills.h"
#include "reportmodel/TermItems.h"
#include "reportmodel/TopOutputTables.h"

#include <utility>
#include <vector>

namespace korim {

namespace {

// Each row holds a code, the section code it completes, the status text and the editions it
// serves. Some rows repeat the first code for a second section, as "o2.1.9" does for "o2.2".
// "o6.1" appears under "o5.2" for HTML and under itself for Word.
constexpr SectionTriggerRow kOrgTriggers[] = {
    {"o0.3", "o0.3", "完成报告核心要素内容下载", kBothEditions},
    {"o1.1", "o1.1", "完成机构简介内容下载", kBothEditions},
    {"o2.1.9", "o2.1.9", "完成机构相关科研产出总体分析_文献类型产出总量表内容下载", kBothEditions},
    {"o2.1.9", "o2.2", "完成机构相关科研产出总体分析_学科科研产出统计表内容下载", kHtmlEdition},
    {"o3.1.1", "o3.1.1", "完成中文期刊论文_近十年中文期刊论文分布列表内容下载", kBothEditions},
    {"o3.1.1", "o3.1.2", "完成中文期刊论文_期刊论文增长趋势内容下载", kBothEditions},
    {"o3.1.3", "o3.1.3", "完成中文期刊论文_期刊论文学科分布内容下载", kBothEditions},
    {"o3.1.4", "o3.1.4", "完成中文期刊论文_发文较多的人物内容下载", kBothEditions},
    {"o3.1.5", "o3.1.5", "完成中文期刊论文_发文较多期刊内容下载", kBothEditions},
    {"o3.1.6", "o3.1.6", "完成中文期刊论文_基金资助的期刊论文内容下载", kBothEditions},
    {"o3.1.7", "o3.1.7", "完成中文期刊论文_最近发表中文期刊论文的情况内容下载", kBothEditions},
    {"o3.2.1", "o3.2.1", "完成学位论文_近十年学位论文年代分布列表内容下载", kBothEditions},
    {"o3.2.1", "o3.2.2", "完成学位论文_学位论文增长趋势内容下载", kBothEditions},
    {"o3.2.3", "o3.2.3", "完成学位论文_硕博学位论文数量对比内容下载", kBothEditions},
    {"o3.2.4", "o3.2.4", "完成学位论文_学位论文学科分布内容下载", kBothEditions},
    {"o3.2.5", "o3.2.5", "完成学位论文_所导学生较多的导师内容下载", kBothEditions},
    {"o3.2.6", "o3.2.6", "完成学位论文_最近授予学位论文情况内容下载", kBothEditions},
    {"o3.3.1", "o3.3.1", "完成中文会议论文_近十年中文会议论文年代分布列表内容下载", kBothEditions},
    {"o3.3.1", "o3.3.2", "完成中文会议论文_中文会议论文增长趋势分布列表内容下载", kBothEditions},
    {"o3.3.3", "o3.3.3", "完成中文会议论文_中文会议论文学科分布内容下载", kBothEditions},
    {"o3.3.4", "o3.3.4", "完成中文会议论文_发文较多的人物内容下载", kBothEditions},
    {"o3.3.5", "o3.3.5", "完成中文会议论文_机构主办或协办的学术会议内容下载", kBothEditions},
    {"o3.3.6", "o3.3.6", "完成中文会议论文_最近发表的中文会议论文情况内容下载", kBothEditions},
    {"o3.4.1", "o3.4.1", "完成外文期刊论文_近十年外文期刊论文年代分布列表内容下载", kBothEditions},
    {"o3.4.1", "o3.4.2", "完成外文期刊论文_外文期刊论文增长趋势内容下载", kBothEditions},
    {"o3.4.3", "o3.4.3", "完成外文期刊论文_发文较多的人物内容下载", kBothEditions},
    {"o3.4.4", "o3.4.4", "完成外文期刊论文_发文较多的期刊内容下载", kBothEditions},
    {"o3.4.5", "o3.4.5", "完成外文期刊论文_最近发表的外文期刊论文情况内容下载", kBothEditions},
    {"o3.5.1", "o3.5.1", "完成外文会议论文_近十年外文会议论文年代分布列表内容下载", kBothEditions},
    {"o3.5.1", "o3.5.2", "完成外文会议论文_外文会议论文增长趋势内容下载", kBothEditions},
    {"o3.5.3", "o3.5.3", "完成外文会议论文_发文较多的人物内容下载", kBothEditions},
    {"o3.5.4", "o3.5.4", "完成外文会议论文_最近发表外文会议论文情况内容下载", kBothEditions},
    {"o4.1.1", "o4.1.1", "完成机构相关专利及科技成果产出状况_近十年专利情况内容下载",
     kBothEditions},
    {"o4.1.2", "o4.1.2", "完成机构相关专利及科技成果产出状况_专利类型分布内容下载", kBothEditions},
    {"o4.1.3", "o4.1.3", "完成机构相关专利及科技成果产出状况_专利领域分布内容下载", kBothEditions},
    {"o4.1.4", "o4.1.4", "完成机构相关专利及科技成果产出状况_获得专利较多的人物内容下载",
     kBothEditions},
    {"o4.1.5", "o4.1.5", "完成机构相关专利及科技成果产出状况_最新专利内容下载", kBothEditions},
    {"o4.1.6", "o4.1.6", "完成机构相关专利及科技成果产出状况_失效专利内容下载", kBothEditions},
    {"o4.2.1", "o4.2.1", "完成科技成果_近十年科技成果情况内容下载", kBothEditions},
    {"o4.2.2", "o4.2.2", "完成科技成果_科技成果行业分布内容下载", kBothEditions},
    {"o4.2.3", "o4.2.3", "完成科技成果_获得科技成果较多的人物内容下载", kBothEditions},
    {"o4.2.4", "o4.2.4", "完成科技成果_获得科技成果等级数量对比内容下载", kBothEditions},
    {"o4.2.5", "o4.2.5", "完成科技成果_最新科技成果内容下载", kBothEditions},
    {"o5.1", "o5.1", "完成机构承担国家科技项目情况_所承担项目信息内容下载", kBothEditions},
    {"o5.2", "o5.2", "完成机构承担国家科技项目情况_所承担国家科技项目学科分布内容下载",
     kBothEditions},
    {"o5.2", "o6.1", "完成机构科研合作关系内容下载", kHtmlEdition},
    {"o6.1", "o6.1", "完成机构科研合作关系内容下载", kWordEdition},
    {"o7.1", "o7.1", "完成机构参与起草的国家标准内容下载", kBothEditions},
    {"o7.1", "o10.1", "完成机构高产作者分析内容下载", kBothEditions},
    {"o11.1", "o11.1", "完成媒体报道_近五年媒体关注度内容下载", kBothEditions},
    {"o11.2", "o11.2", "完成媒体报道_最新媒体报道内容下载", kBothEditions},
};

// Most organisation documents keep a blank where a line break stood; the
// first few lose their line breaks.
constexpr const char* kJoined = "";
// kJoined and kBlank are the two line-break choices of the content rows below.
constexpr const char* kBlank = " ";

// Two series: the captions and the series numbers "1" and "2" are each joined with "##", matching
// the count and cumulative count of a trend chart.
constexpr ChartCell kYearTrend = {"1", "1", "年发文量##累积发文量", "1##2"};
constexpr ChartCell kSubjects = {"2", "3", "学科分布及发文量", "1"};
constexpr ChartCell kJournals = {"2", "3", "期刊分布及发文量", "1"};
constexpr ChartCell kYearGains = {"1", "1", "年获得量", "1"};
constexpr ChartCell kProductFields = {"2", "3", "专利领域分布及发文量", "1"};

// The Word column gets the picture form of the stored chart and the HTML column the Flash form; a
// row keeps blanks unless told otherwise.
SectionContentRow ChartRow(std::vector<std::string> codes, const ChartCell& cell,
                           const char* lineBreak = kBlank) {
    return {std::move(codes), StoredChart(PictureOf(cell)), StoredChart(FlashOf(cell)), lineBreak};
}

// The optional change rewrites the stored Termset reply before its chart is made, such as
// ClcCodesToCaptions turning class letters into captions.
SectionContentRow TermChartRow(std::vector<std::string> codes, const ChartCell& cell,
                               ContentChange change = nullptr, const char* lineBreak = kBlank) {
    return {std::move(codes), StoredTermChart(PictureOf(cell), change),
            StoredTermChart(FlashOf(cell), change), lineBreak};
}

// Product classes become names before the chart is made; it is the chart,
// not the stored reply, that is tested for emptiness.
SectionRendering ProductClassChart(ChartRecipe recipe) {
    return ChartOf(
        std::move(recipe),
        [](std::string_view stored) {
            return TMyFunFlash::TermChartXml(
                TMyFunRptMain3Common::ProductClassCodesToNames(stored));
        },
        EmptyChart::ChartEmpty);
}

// The subject-output table of the three class replies of the run and the
// three subject clusters that the report builder stores.
RunText SubjectOutput(std::string (*table)(const TRecXKData& rows)) {
    // The six sources are in the same order as the table's source columns (journal, degree,
    // conference, then the three clusters), so each row lands under its heading.
    return [table](const TRptAnalyseGVar& run) {
        TRecXKData rows;
        for (const char* source : {"o3.1.3", "o3.2.4", "o3.3.3", "AA1.1", "AA1.2", "AA1.3"})
            TMyFunRptMain3Common::AddSubjectOutputRow(run.Content(source), rows);
        return table(rows);
    };
}

std::vector<SectionContentRow> MakeOrgContents() {
    const SectionRendering wordText = WordText("<w:p>");
    const SectionRendering htmlText = HtmlText();

    // Each row lists its section codes, then its Word rendering, its HTML rendering and its
    // line-break choice.
    return {
        {{"o0.3"}, TitleBlock(FormatWord), TitleBlock(FormatHtmlFlash), kJoined},
        {{"o1.1"}, wordText, HtmlText(nullptr, false, "<font size=4>"), kJoined},
        {{"o2.1.9"}, DocTypeWord("o", "o2.1.b"), DocTypeHtml("o", true), kJoined},
        {{"o2.2"},
         MadeText(SubjectOutput(TMyFunRptMain3Common::SubjectOutputTableWord)),
         MadeText(SubjectOutput(TMyFunRptMain3Common::SubjectOutputTableHtml)),
         kJoined},
        {{"o3.1.1"}, wordText, htmlText, kJoined},
        ChartRow({"o3.1.2"}, kYearTrend, kJoined),
        TermChartRow({"o3.1.3"}, kSubjects, TMyFunRptMain3Common::ClcCodesToCaptions, kJoined),
        {{"o3.1.4", "o3.1.6", "o3.1.7", "o3.2.1", "o3.2.5", "o3.2.6", "o3.3.1", "o3.3.4",
          "o3.3.5", "o3.3.6", "o3.4.1", "o3.4.3", "o3.4.5", "o3.5.1", "o3.5.3", "o3.5.4",
          "o4.1.4", "o4.1.5", "o4.1.6", "o4.2.3", "o4.2.5", "o5.1",   "o7.1"},
         wordText,
         htmlText,
         kBlank},
        ChartRow({"o3.2.2", "o3.3.2", "o3.4.2", "o3.5.2"}, kYearTrend),
        TermChartRow({"o3.2.4", "o3.3.3"}, kSubjects, TMyFunRptMain3Common::ClcCodesToCaptions),
        TermChartRow({"o3.1.5", "o3.4.4"}, kJournals),
        TermChartRow({"o3.2.3", "o4.2.4"}, PieCell),
        ChartRow({"o4.1.1", "o4.2.1"}, kYearGains),
        {{"o4.1.2"},
         PatentTypeChart(PictureOf(PieCell)),
         PatentTypeChart(FlashOf(PieCell)),
         kBlank},
        {{"o4.1.3"},
         ProductClassChart(PictureOf(kProductFields)),
         ProductClassChart(FlashOf(kProductFields)),
         kBlank},
        TermChartRow({"o4.2.2"}, {"2", "3", "成果行业分布", "1"}),
        TermChartRow({"o5.2"}, {"2", "3", "项目学科分布", "1"}),
        // Word: the co-operation table of the stored records; HTML: the
        // co-operation network of the organisation.
        {{"o6.1"},
         MadeText([](const TRptAnalyseGVar& run) {
             // Word builds the co-operation table from the stored "o6.1" records and the
             // organisation text.
             return BuildOrgCluster(run.Content("o6.1"), run.Elements().OrgText);
         }),
         MadeText([](const TRptAnalyseGVar& run) {
             // HTML only embeds the network frame of the organisation and does not read the stored
             // "o6.1" content.
             return TMyFunFlash::OrgNetworkIframe(run.Elements().OrgText);
         }),
         kBlank},
        {{"o10.1"},
         RankingText(PersonRankings, TopAuthorTableWord),
         RankingText(PersonRankings, TopOutputTableHtmlAnd),
         kBlank},
        ChartRow({"o11.1"}, {"1", "1", "年发文量", "1"}),
        {{"o11.2"}, WordText("<w:p>", EscapeMediaLinks), htmlText, kBlank},
    };
}

} // namespace

std::span<const SectionTriggerRow> OrgSectionTriggers() {
    return kOrgTriggers;
}

std::span<const SectionContentRow> OrgSectionContents() {
    // The table is built once, on the first call; C++ makes that first construction run only once,
    // even across threads. The returned span views it for the life of the program.
    static const std::vector<SectionContentRow> table = MakeOrgContents();
    return table;
}

void BuildOrgSectionWord(const TRptAnalyseGVar& run, const std::string& code,
                         const std::string& fileName) {
    // FormatWord picks the Word column of each row, and FormatHtmlFlash below picks the HTML
    // column.
    BuildSectionFromTable(OrgSectionContents(), FormatWord, run, code, fileName);
}

void BuildOrgSectionHtml(const TRptAnalyseGVar& run, const std::string& code,
                         const std::string& fileName) {
    BuildSectionFromTable(OrgSectionContents(), FormatHtmlFlash, run, code, fileName);
}

SectionKindDocuments OrgSectionDocuments() {
    // The document-type sources come from DocTypeSources for prefix "o".
    return {kOrgTriggers, &BuildOrgSectionWord, &BuildOrgSectionHtml, {DocTypeSources("o")}};
}

} // namespace korim
