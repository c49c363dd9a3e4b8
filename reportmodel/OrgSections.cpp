#include "reportmodel/OrgSections.h"

#include "common/settings/SharedRecords.h"
#include "common/text/TextHelpers.h"
#include "platform/Text.h"
#include "reportmodel/MyFunFlash.h"
#include "reportmodel/MyFunRptMain3Common.h"
#include "reportmodel/ReportRun.h"
#include "reportmodel/RptAnalyseGVar.h"
#include "reportmodel/RptModelGVar.h"
#include "reportmodel/SectionContentTable.h"
#include "reportmodel/TermItems.h"
#include "reportmodel/TopOutputTables.h"
#include "reportmodel/TopicSections.h"

#include <algorithm>
#include <iterator>

namespace korim {

namespace {

constexpr unsigned kBoth = kWordEdition | kHtmlEdition;

constexpr SectionTriggerRow kOrgTriggers[] = {
    {"o0.3", "o0.3", "完成报告核心要素内容下载", kBoth},
    {"o1.1", "o1.1", "完成机构简介内容下载", kBoth},
    {"o2.1.9", "o2.1.9", "完成机构相关科研产出总体分析_文献类型产出总量表内容下载", kBoth},
    {"o2.1.9", "o2.2", "完成机构相关科研产出总体分析_学科科研产出统计表内容下载", kHtmlEdition},
    {"o3.1.1", "o3.1.1", "完成中文期刊论文_近十年中文期刊论文分布列表内容下载", kBoth},
    {"o3.1.1", "o3.1.2", "完成中文期刊论文_期刊论文增长趋势内容下载", kBoth},
    {"o3.1.3", "o3.1.3", "完成中文期刊论文_期刊论文学科分布内容下载", kBoth},
    {"o3.1.4", "o3.1.4", "完成中文期刊论文_发文较多的人物内容下载", kBoth},
    {"o3.1.5", "o3.1.5", "完成中文期刊论文_发文较多的人物内容下载", kBoth},
    {"o3.1.6", "o3.1.6", "完成中文期刊论文_基金资助的期刊论文内容下载", kBoth},
    {"o3.1.7", "o3.1.7", "完成中文期刊论文_最近发表中文期刊论文的情况内容下载", kBoth},
    {"o3.2.1", "o3.2.1", "完成学位论文_近十年学位论文年代分布列表内容下载", kBoth},
    {"o3.2.1", "o3.2.2", "完成学位论文_学位论文增长趋势内容下载", kBoth},
    {"o3.2.3", "o3.2.3", "完成学位论文_硕博学位论文数量对比内容下载", kBoth},
    {"o3.2.4", "o3.2.4", "完成学位论文_学位论文学科分布内容下载", kBoth},
    {"o3.2.5", "o3.2.5", "完成学位论文_所导学生较多的导师内容下载", kBoth},
    {"o3.2.6", "o3.2.6", "完成学位论文_最近授予学位论文情况内容下载", kBoth},
    {"o3.3.1", "o3.3.1", "完成中文会议论文_近十年中文会议论文年代分布列表内容下载", kBoth},
    {"o3.3.1", "o3.3.2", "完成中文会议论文_中文会议论文增长趋势分布列表内容下载", kBoth},
    {"o3.3.3", "o3.3.3", "完成中文会议论文_中文会议论文学科分布内容下载", kBoth},
    {"o3.3.4", "o3.3.4", "完成中文会议论文_中文会议论文学科分布内容下载", kBoth},
    {"o3.3.5", "o3.3.5", "完成中文会议论文_机构主办或协办的学术会议内容下载", kBoth},
    {"o3.3.6", "o3.3.6", "完成中文会议论文_最近发表的中文会议论文情况内容下载", kBoth},
    {"o3.4.1", "o3.4.1", "完成中文会议论文_最近发表的中文会议论文情况内容下载", kBoth},
    {"o3.4.1", "o3.4.2", "完成外文期刊论文_外文期刊论文增长趋势内容下载", kBoth},
    {"o3.4.3", "o3.4.3", "完成外文期刊论文_发文较多的人物内容下载", kBoth},
    {"o3.4.4", "o3.4.4", "完成外文期刊论文_发文较多的期刊内容下载", kBoth},
    {"o3.4.5", "o3.4.5", "完成外文期刊论文_最近发表的外文期刊论文情况内容下载", kBoth},
    {"o3.5.1", "o3.5.1", "完成外文会议论文_近十年外文会议论文年代分布列表内容下载", kBoth},
    {"o3.5.1", "o3.5.2", "完成外文会议论文_外文会议论文增长趋势内容下载", kBoth},
    {"o3.5.3", "o3.5.3", "完成外文会议论文_发文较多的人物内容下载", kBoth},
    {"o3.5.4", "o3.5.4", "完成外文会议论文_最近发表外文会议论文情况内容下载", kBoth},
    {"o4.1.1", "o4.1.1", "完成机构相关专利及科技成果产出状况_近十年专利情况内容下载", kBoth},
    {"o4.1.2", "o4.1.2", "完成机构相关专利及科技成果产出状况_专利类型分布内容下载", kBoth},
    {"o4.1.3", "o4.1.3", "完成机构相关专利及科技成果产出状况_专利领域分布内容下载", kBoth},
    {"o4.1.4", "o4.1.4", "完成机构相关专利及科技成果产出状况_获得专利较多的人物内容下载", kBoth},
    {"o4.1.5", "o4.1.5", "完成机构相关专利及科技成果产出状况_最新专利内容下载", kBoth},
    {"o4.1.6", "o4.1.6", "完成机构相关专利及科技成果产出状况_失效专利内容下载", kBoth},
    {"o4.2.1", "o4.2.1", "完成科技成果_近十年科技成果情况内容下载", kBoth},
    {"o4.2.2", "o4.2.2", "完成科技成果_科技成果行业分布内容下载", kBoth},
    {"o4.2.3", "o4.2.3", "完成科技成果_获得科技成果较多的人物内容下载", kBoth},
    {"o4.2.4", "o4.2.4", "完成科技成果_获得科技成果等级数量对比内容下载", kBoth},
    {"o4.2.5", "o4.2.5", "完成科技成果_最新科技成果内容下载", kBoth},
    {"o5.1", "o5.1", "完成机构承担国家科技项目情况_所承担项目信息内容下载", kBoth},
    {"o5.2", "o5.2", "完成科技成果_最新科技成果内容下载", kBoth},
    {"o5.2", "o6.1", "完成机构科研合作关系内容下载", kHtmlEdition},
    {"o6.1", "o6.1", "完成机构科研合作关系内容下载", kWordEdition},
    {"o7.1", "o7.1", "完成机构参与起草的国家标准内容下载", kBoth},
    {"o7.1", "o10.1", "完成机构高产作者分析内容下载", kBoth},
    {"o11.1", "o11.1", "完成媒体报道_近五年媒体关注度内容下载", kBoth},
    {"o11.2", "o11.2", "完成媒体报道_最新媒体报道内容下载", kBoth},
};

enum class OrgContent {
    TitleBlock,       // the report's elements
    Intro,            // stored, HTML cut at "<font size=4>"
    DocTypes,         // totals table and document-type chart
    SubjectOutput,    // subject-output table of six class replies
    Stored,           // stored, cut
    StoredChart,      // stored is the chart XML
    TermChart,        // stored is a term reply
    ClcTermChart,     // a term reply of library classes
    PatentTypeChart,  // a term reply of patent type codes
    ProductTermChart, // a term reply of product class codes
    Cooperation,      // co-operation table / network frame
    TopAuthors,       // top-20 persons of the ranking lists
    MediaReports,     // stored with its link targets escaped
};

struct OrgContentRule {
    const char* code;
    OrgContent content;
    ChartCell chart = {};
    bool htmlChartPlain = false; // the Flash chart gets no caption nor series
    bool joinLines = false;      // line breaks go without a blank in their place
};

constexpr ChartCell kYearTrend = {"1", "1", "年发文量##累积发文量", "1##2"};
constexpr ChartCell kSubjects = {"2", "3", "学科分布及发文量", "1"};
constexpr ChartCell kJournals = {"2", "3", "期刊分布及发文量", "1"};
constexpr ChartCell kPie = {"2", "2", "1", "1"};
constexpr ChartCell kYearGains = {"1", "1", "年获得量", "1"};

constexpr OrgContentRule kOrgContents[] = {
    {"o0.3", OrgContent::TitleBlock, {}, false, true},
    {"o1.1", OrgContent::Intro, {}, false, true},
    {"o2.1.9", OrgContent::DocTypes, {}, false, true},
    {"o2.2", OrgContent::SubjectOutput, {}, false, true},
    {"o3.1.1", OrgContent::Stored, {}, false, true},
    {"o3.1.2", OrgContent::StoredChart, kYearTrend, false, true},
    {"o3.1.3", OrgContent::ClcTermChart, kSubjects, false, true},
    {"o3.1.4", OrgContent::Stored},
    {"o3.1.5", OrgContent::TermChart, kJournals},
    {"o3.1.6", OrgContent::Stored},
    {"o3.1.7", OrgContent::Stored},
    {"o3.2.1", OrgContent::Stored},
    {"o3.2.2", OrgContent::StoredChart, kYearTrend},
    {"o3.2.3", OrgContent::TermChart, kPie, true},
    {"o3.2.4", OrgContent::ClcTermChart, kSubjects},
    {"o3.2.5", OrgContent::Stored},
    {"o3.2.6", OrgContent::Stored},
    {"o3.3.1", OrgContent::Stored},
    {"o3.3.2", OrgContent::StoredChart, kYearTrend},
    {"o3.3.3", OrgContent::ClcTermChart, kSubjects},
    {"o3.3.4", OrgContent::Stored},
    {"o3.3.5", OrgContent::Stored},
    {"o3.3.6", OrgContent::Stored},
    {"o3.4.1", OrgContent::Stored},
    {"o3.4.2", OrgContent::StoredChart, kYearTrend},
    {"o3.4.3", OrgContent::Stored},
    {"o3.4.4", OrgContent::TermChart, kJournals},
    {"o3.4.5", OrgContent::Stored},
    {"o3.5.1", OrgContent::Stored},
    {"o3.5.2", OrgContent::StoredChart, kYearTrend},
    {"o3.5.3", OrgContent::Stored},
    {"o3.5.4", OrgContent::Stored},
    {"o4.1.1", OrgContent::StoredChart, kYearGains},
    {"o4.1.2", OrgContent::PatentTypeChart, kPie, true},
    {"o4.1.3", OrgContent::ProductTermChart, {"2", "3", "专利领域分布及发文量", "1"}},
    {"o4.1.4", OrgContent::Stored},
    {"o4.1.5", OrgContent::Stored},
    {"o4.1.6", OrgContent::Stored},
    {"o4.2.1", OrgContent::StoredChart, kYearGains},
    {"o4.2.2", OrgContent::TermChart, {"2", "3", "成果行业分布", "1"}},
    {"o4.2.3", OrgContent::Stored},
    {"o4.2.4", OrgContent::TermChart, kPie, true},
    {"o4.2.5", OrgContent::Stored},
    {"o5.1", OrgContent::Stored},
    {"o5.2", OrgContent::TermChart, {"2", "3", "项目学科分布", "1"}},
    {"o6.1", OrgContent::Cooperation},
    {"o7.1", OrgContent::Stored},
    {"o10.1", OrgContent::TopAuthors},
    {"o11.1", OrgContent::StoredChart, {"1", "1", "年发文量", "1"}},
    {"o11.2", OrgContent::MediaReports},
};

// Where a media report's link target stands inside the stored WordML.
constexpr const char* LinkTargetStart = "w:dest=\"";
constexpr const char* LinkTargetEnd = "\">";

const OrgContentRule* FindOrgContent(std::string_view code) {
    const auto it = std::find_if(std::begin(kOrgContents), std::end(kOrgContents),
                                 [&](const OrgContentRule& rule) { return code == rule.code; });
    return it == std::end(kOrgContents) ? nullptr : &*it;
}

ChartCell HtmlCellOf(const OrgContentRule& rule) {
    ChartCell cell = rule.chart;
    if (rule.htmlChartPlain)
        cell.caption = cell.series = "";
    return cell;
}

void FillOrgContent(const TRptAnalyseGVar& run, const OrgContentRule& rule, SectionDocument& doc) {
    const bool word = IsWordEdition(doc.Edition());
    const std::string code = rule.code;
    const std::string stored = run.Content(code);
    const ChartCell cell = word ? rule.chart : HtmlCellOf(rule);
    switch (rule.content) {
    case OrgContent::TitleBlock:
        FillTitleBlock(doc, code, run);
        break;
    case OrgContent::Intro:
        FillReplyContent(doc, code, stored, "<font size=4>");
        break;
    case OrgContent::DocTypes:
        break; // the document was made whole by DocTypeSectionDocument
    case OrgContent::SubjectOutput: {
        TRecXKData rows;
        for (const char* source : {"o3.1.3", "o3.2.4", "o3.3.3", "AA1.1", "AA1.2", "AA1.3"})
            TMyFunRptMain3Common::AddSubjectOutputRow(run.Content(source), rows);
        FillReplyContent(doc, code,
                         word ? TMyFunRptMain3Common::SubjectOutputTableWord(rows)
                              : TMyFunRptMain3Common::SubjectOutputTableHtml(rows));
        break;
    }
    case OrgContent::Stored:
        FillReplyContent(doc, code, stored);
        break;
    case OrgContent::StoredChart:
        doc.FillChart(code, stored, ChartCellRecipe(cell, doc.Edition()));
        break;
    case OrgContent::TermChart:
        FillStoredTermChart(doc, code, stored, TMyFunFlash::TermChartXml(stored), cell);
        break;
    case OrgContent::ClcTermChart:
        FillStoredTermChart(
            doc, code, stored,
            TMyFunFlash::TermChartXml(TMyFunRptMain3Common::ClcCodesToCaptions(stored)), cell);
        break;
    case OrgContent::PatentTypeChart:
        FillStoredTermChart(doc, code, stored,
                            PatentTypeCaptions(TMyFunFlash::TermChartXml(stored)), cell);
        break;
    case OrgContent::ProductTermChart: {
        // Here the chart itself is tested for emptiness, not the stored reply.
        const std::string xml =
            TMyFunFlash::TermChartXml(TMyFunRptMain3Common::ProductClassCodesToNames(stored));
        FillStoredTermChart(doc, code, xml, xml, cell);
        break;
    }
    case OrgContent::Cooperation:
        FillReplyContent(doc, code,
                         word ? BuildOrgCluster(stored, run.OrgText)
                              : TMyFunFlash::OrgNetworkIframe(run.OrgText));
        break;
    case OrgContent::TopAuthors: {
        const TopOutputLists lists = PersonRankings(run);
        const TFiveElement elements = ReportElements(run);
        FillReplyContent(doc, code,
                         word ? TopAuthorTableWord(RunOf(run), lists, elements)
                              : TopOutputTableHtmlAnd(lists, elements));
        break;
    }
    case OrgContent::MediaReports:
        FillReplyContent(doc, code,
                         word ? EscapeMarkedSegments(stored, LinkTargetStart, LinkTargetEnd)
                              : stored);
        break;
    }
}

void BuildOrgSection(const TRptAnalyseGVar& run, const std::string& code,
                     const std::string& fileName, std::string_view edition) {
    RptModelGVar().SetCurrentSection(code);
    const OrgContentRule* rule = FindOrgContent(code);
    if (rule == nullptr)
        return;
    SectionDocument doc = rule->content == OrgContent::DocTypes
                              ? DocTypeSectionDocument(run, "o", edition)
                              : SectionDocument(edition, {code});
    FillOrgContent(run, *rule, doc);
    doc.Save(run, fileName, rule->joinLines ? "" : " ");
}

} // namespace

std::span<const SectionTriggerRow> OrgSectionTriggers() {
    return kOrgTriggers;
}

void BuildOrgSectionWord(const TRptAnalyseGVar& run, const std::string& code,
                         const std::string& fileName) {
    BuildOrgSection(run, code, fileName, WordDocEdition);
}

void BuildOrgSectionHtml(const TRptAnalyseGVar& run, const std::string& code,
                         const std::string& fileName) {
    BuildOrgSection(run, code, fileName, HtmlDocEdition);
}

SectionKindDocuments OrgSectionDocuments() {
    return {kOrgTriggers, &BuildOrgSectionWord, &BuildOrgSectionHtml};
}

void InstallOrgSectionDocuments() {
    InstallSectionDocuments(ReportKind::Organisation, OrgSectionDocuments());
}

ChartRecipe ChartCellRecipe(const ChartCell& cell, std::string_view edition) {
    ChartRecipe recipe;
    recipe.chartType = cell.type ? cell.type : "";
    recipe.seriesIds = cell.series ? cell.series : "";
    recipe.seriesCaption = cell.caption ? cell.caption : "";
    if (IsWordEdition(edition)) {
        recipe.geometryType = cell.geometry ? cell.geometry : "";
        recipe.narrow = recipe.geometryType == "2";
    } else {
        recipe.escapeQueryChars = true;
    }
    return recipe;
}

void FillStoredTermChart(SectionDocument& doc, std::string_view code, std::string_view stored,
                         std::string_view chartXml, const ChartCell& cell) {
    const ChartRecipe recipe = ChartCellRecipe(cell, doc.Edition());
    if (!IsWordEdition(doc.Edition()) && stored.empty()) {
        doc.FillHtmlChartBlock(code, "", TMyFunFlash::ChartCssClass("", recipe.chartType));
        return;
    }
    doc.FillChart(code, chartXml, recipe);
}

void FillReplyContent(SectionDocument& doc, std::string_view code, std::string_view content,
                      std::string_view htmlCut) {
    if (IsWordEdition(doc.Edition()))
        doc.FillWordPlaceholder(code, content, "<w:p>");
    else
        doc.FillHtmlBlock(code, content, true, htmlCut);
}

void FillTitleBlock(SectionDocument& doc, std::string_view code, const TRptAnalyseGVar& run) {
    const TFiveElement e = ReportElements(run);
    FillReplyContent(doc, code,
                     IsWordEdition(doc.Edition())
                         ? TMyFunRptMain3Common::TitleBlockWord(
                               e.OrgText, e.PersonText, e.TopicText, e.FundText, e.DisciplineText)
                         : TMyFunRptMain3Common::TitleBlockHtml(
                               e.OrgText, e.PersonText, e.TopicText, e.FundText, e.DisciplineText));
}

SectionDocument DocTypeSectionDocument(const TRptAnalyseGVar& run, std::string_view prefix,
                                       std::string_view edition) {
    const std::string totals = std::string(prefix) + "2.1.a";
    const std::string chart = std::string(prefix) + "2.1.b";
    const std::string xml = TMyFunFlash::DocTypeChartXml(run, prefix);
    if (IsWordEdition(edition)) {
        SectionDocument doc(edition, {chart});
        doc.FillChart(chart, xml, ChartCellRecipe(kPie, edition));
        return doc;
    }
    SectionDocument doc(edition, {totals, chart});
    doc.FillHtmlBlock(totals, TMyFunFlash::SectionTotalTableHtml(run, prefix), true);
    doc.FillChart(chart, xml, ChartCellRecipe({"2", "2", "", ""}, edition));
    return doc;
}

} // namespace korim
