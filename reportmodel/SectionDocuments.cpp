#include "reportmodel/SectionDocuments.h"

#include "common/files/Utf8Files.h"
#include "common/text/TextHelpers.h"
#include "platform/Clock.h"
#include "platform/Guarded.h"
#include "platform/Regex.h"
#include "platform/StringList.h"
#include "platform/Text.h"
#include "reportmodel/MyFunFlash.h"
#include "reportmodel/MyFunRptMain3Common.h"
#include "reportmodel/ReportRun.h"
#include "reportmodel/SectionProgress.h"

#include <array>
#include <memory>
#include <stdexcept>

namespace korim {

namespace {

constexpr unsigned kBoth = kWordEdition | kHtmlEdition;

// The topic kind; the HTML edition has no "latest papers" sections.
constexpr SectionTriggerRow kTopicTriggers[] = {
    {"k1.1", "k1.1", "完成主题简介内容下载", kBoth},
    {"k10.1", "k10.1", "完成媒体相关报道_近五年媒体关注度内容下载", kBoth},
    {"k10.2", "k10.2", "完成媒体相关报道_最新媒体报道内容下载", kBoth},
    {"k2.1.9", "k2.1.9", "完成主题相关科研产出总体分析_文献总体产出统计内容下载", kBoth},
    {"k2.2", "k2.2", "完成主题相关科研产出总体分析_学术关注趋势分析内容下载", kBoth},
    {"k3.1.1", "k3.1.1", "完成中文期刊论文_近十年中文期刊论文分布列表内容下载", kBoth},
    {"k3.1.1", "k3.1.2", "完成中文期刊论文_中文期刊论文增长趋势内容下载", kBoth},
    {"k3.1.3", "k3.1.3", "完成中文期刊论文_发文较多期刊内容下载", kBoth},
    {"k3.1.4", "k3.1.4", "完成中文期刊论文_发文较多的机构内容下载", kBoth},
    {"k3.1.4", "k3.1.5", "完成中文期刊论文_发文较多的人物内容下载", kBoth},
    {"k3.1.6", "k3.1.6", "完成中文期刊论文_最近相关中文期刊论文内容下载", kWordEdition},
    {"k3.2.1", "k3.2.1", "完成学位论文_近十年学位论文年代分布列表内容下载", kBoth},
    {"k3.2.1", "k3.2.2", "完成学位论文_学位论文增长趋势内容下载", kBoth},
    {"k3.2.3", "k3.2.3", "完成学位论文_硕博学位论文数量对比内容下载", kBoth},
    {"k3.2.4", "k3.2.4", "完成学位论文_发文较多的机构内容下载", kBoth},
    {"k3.2.4", "k3.2.5", "完成学位论文_发文较多的人物内容下载", kBoth},
    {"k3.2.6", "k3.2.6", "完成学位论文_最近相关学位论文内容下载", kWordEdition},
    {"k3.3.1", "k3.3.1", "完成中文会议论文_近十年中文会议论文年代分布列表内容下载", kBoth},
    {"k3.3.1", "k3.3.2", "完成中文会议论文_中文会议论文增长趋势内容下载", kBoth},
    {"k3.3.3", "k3.3.3", "完成中文会议论文_中文会议论文主办单位分布内容下载", kBoth},
    {"k3.3.4", "k3.3.4", "完成中文会议论文_发文较多的机构内容下载", kBoth},
    {"k3.3.4", "k3.3.5", "完成中文会议论文_发文较多的人物内容下载", kBoth},
    {"k3.3.6", "k3.3.6", "完成中文会议论文_最近相关中文会议论文内容下载", kWordEdition},
    {"k3.4.1", "k3.4.1", "完成外文期刊论文_近十年外文期刊论文年代分布列表内容下载", kBoth},
    {"k3.4.1", "k3.4.2", "完成外文期刊论文_外文期刊论文增长趋势内容下载", kBoth},
    {"k3.4.3", "k3.4.3", "完成外文期刊论文_发文较多的期刊内容下载", kBoth},
    {"k3.4.4", "k3.4.4", "外文期刊论文_完成发文较多的机构内容下载", kBoth},
    {"k3.4.4", "k3.4.5", "外文期刊论文_完成发文较多的人物内容下载", kBoth},
    {"k3.4.6", "k3.4.6", "完成外文期刊论文_最近相关外文期刊论文内容下载", kWordEdition},
    {"k3.5.1", "k3.5.1", "完成外文会议论文_近十年外文会议论文年代分布列表内容下载", kBoth},
    {"k3.5.1", "k3.5.2", "完成外文会议论文_外文会议论文增长趋势内容下载", kBoth},
    {"k3.5.3", "k3.5.3", "完成外文会议论文_发文较多的机构内容下载", kBoth},
    {"k3.5.3", "k3.5.4", "完成外文会议论文_发文较多的人物内容下载", kBoth},
    {"k3.5.5", "k3.5.5", "完成外文会议论文_最近相关外文会议论文内容下载", kWordEdition},
    {"k4.1.1", "k4.1.1", "完成专利_近十年专利情况内容下载", kBoth},
    {"k4.1.2", "k4.1.2", "完成专利_专利类型分布内容下载", kBoth},
    {"k4.1.3", "k4.1.3", "完成专利_获得专利较多的机构内容下载", kBoth},
    {"k4.1.3", "k4.1.4", "完成专利_专利较多的人物内容下载", kBoth},
    {"k4.1.5", "k4.1.5", "完成专利_最新专利内容下载", kBoth},
    {"k4.1.6", "k4.1.6", "完成专利_失效专利内容下载", kBoth},
    {"k4.2.1", "k4.2.1", "完成科技成果_近十年科技成果情况内容下载", kBoth},
    {"k4.2.2", "k4.2.2", "完成科技成果_科技成果地区分布内容下载", kBoth},
    {"k4.2.3", "k4.2.3", "完成科技成果_获得科技成果较多的机构内容下载", kBoth},
    {"k4.2.3", "k4.2.4", "完成科技成果_获得科技成果较多的人物内容下载", kBoth},
    {"k4.2.5", "k4.2.5", "完成科技成果_最新科技成果内容下载", kBoth},
    {"k5.1", "k5.1", "完成主题相关国家法律法规及标准_国家法律法规内容下载", kBoth},
    {"k5.2", "k5.2", "完成主题相关国家法律法规及标准_中外标准内容下载", kBoth},
    {"k6.1", "k6.1", "完成主题相关产品及服务的机构_提供主题相关产品及服务的机构内容下载", kBoth},
    {"k7.1", "k7.1", "完成主题学科渗透性_主题学科渗透性内容下载", kBoth},
    {"k9.1", "k9.1", "完成主题研究领域创新实体_相关院士(排名不分先后)内容下载", kBoth},
    {"k9.1", "k9.2", "完成主题研究领域创新实体_研究领域推荐机构内容下载", kBoth},
    {"k9.1", "k9.3", "完成主题研究领域创新实体_研究领域推荐人物内容下载", kBoth},
};

constexpr SectionTriggerRow kSubjectTriggers[] = {
    {"s1.1", "s1.1", "完成学科简介内容下载", kBoth},
    {"s2.1.9", "s2.1.9", "完成学科相关科研产出总体分析_文献总体产出统计内容下载", kBoth},
    {"s3.1.1", "s3.1.1", "完成中文期刊论文_近十年中文期刊论文分布列表内容下载", kBoth},
    {"s3.1.1", "s3.1.2", "完成中文期刊论文_期刊论文增长趋势内容下载", kBoth},
    {"s3.1.3", "s3.1.3", "完成中文期刊论文_期刊论文学科分布内容下载", kBoth},
    {"s3.1.3", "s3.1.4", "完成中文期刊论文_发文较多的人物内容下载", kBoth},
    {"s3.2.1", "s3.2.1", "完成学位论文_近十年学位论文年代分布列表内容下载", kBoth},
    {"s3.2.1", "s3.2.2", "完成学位论文_学位论文增长趋势内容下载", kBoth},
    {"s3.2.3", "s3.2.3", "完成学位论文_硕博学位论文数量对比内容下载", kBoth},
    {"s3.2.4", "s3.2.4", "完成学位论文_发文较多的机构内容下载", kBoth},
    {"s3.2.4", "s3.2.5", "完成学位论文_发文较多的人物内容下载", kBoth},
    {"s3.3.1", "s3.3.1", "完成中文会议论文_近十年中文会议论文年代分布列表内容下载", kBoth},
    {"s3.3.1", "s3.3.2", "完成中文会议论文_中文会议论文增长趋势分布列表内容下载", kBoth},
    {"s3.3.3", "s3.3.3", "完成中文会议论文_中文会议论文主办单位分布内容下载", kBoth},
    {"s3.3.4", "s3.3.4", "完成中文会议论文_发文较多的机构内容下载", kBoth},
    {"s3.3.4", "s3.3.5", "完成中文会议论文_发文较多的人物内容下载", kBoth},
    {"s4.1", "s4.1", "完成学科相关科技成果产出分析_近十年专利情况内容下载", kBoth},
    {"s4.2", "s4.2", "完成学科相关科技成果产出分析_科技成果地区分布内容下载", kBoth},
    {"s4.3", "s4.3", "完成学科相关科技成果产出分析_科技成果类别分布内容下载", kBoth},
    {"s4.4", "s4.4", "完成学科相关科技成果产出分析_科技成果水平分布内容下载", kBoth},
    {"s4.5", "s4.5", "完成学科相关科技成果产出分析_获得科技成果较多的机构内容下载", kBoth},
    {"s4.5", "s4.6", "完成学科相关科技成果产出分析_获得科技成果较多的人物内容下载", kBoth},
    {"s4.7", "s4.7", "完成学科相关专利及科技成果产出状况_最新科技成果内容下载", kBoth},
    {"s5.1", "s5.1", "完成学科相关中外标准分析_近十年中外标准情况内容下载", kBoth},
    {"s5.2", "s5.2", "完成学科相关中外标准分析_中外标准国家分布内容下载", kBoth},
    {"s5.3", "s5.3", "完成学科相关中外标准分析_中外标准类别分布内容下载", kBoth},
    {"s5.3", "s5.4", "完成学科相关中外标准分析_中外标准类型分布内容下载", kBoth},
    {"s5.5", "s5.5", "完成学科相关中外标准分析_中外标准主要起草单位内容下载", kBoth},
    {"s5.6", "s5.6", "完成学科相关中外标准分析_最新中外标准内容下载", kBoth},
    {"s6.1", "s6.1", "完成学科相关发文期刊分析_主要发文期刊分布内容下载", kBoth},
    {"s6.2", "s6.2", "完成学科相关发文期刊分析_基金论文主要发文期刊分布内容下载", kBoth},
    {"s6.2", "s10.1", "完成学科研究领域创新实体_研究领域推荐机构内容下载", kBoth},
    {"s6.2", "s10.2", "完成学科研究领域创新实体_研究领域推荐人物内容下载", kBoth},
};

constexpr const char* ReplyHeaderMarker = "meta name=";

std::string WordPlaceholder(std::string_view code) {
    return "<w:p><w:r><w:t>{#" + std::string(code) + "}</w:t></w:r></w:p>";
}

std::string BlockOpening(std::string_view code, std::string_view cssClass = {}) {
    std::string tag = "<div name=\"" + std::string(code) + "\"";
    if (!cssClass.empty())
        tag += " class=\"" + std::string(cssClass) + "\"";
    return tag + ">";
}

std::string BlockClosing(std::string_view code) {
    return "</div name=\"" + std::string(code) + "\">";
}

// The block's place before filling holds this pattern text, which matches itself.
std::string BlockPattern(std::string_view code) {
    return BlockOpening(code) + "[\\s\\S]*" + BlockClosing(code);
}

using KindTable = std::array<SectionKindDocuments, 6>; // by report kind code

Guarded<KindTable>& InstalledKinds() {
    static Guarded<KindTable> kinds([] {
        KindTable table;
        table[KindCode(ReportKind::Topic)].triggers = kTopicTriggers;
        table[KindCode(ReportKind::Discipline)].triggers = kSubjectTriggers;
        return table;
    }());
    return kinds;
}

} // namespace

std::span<const SectionTriggerRow> TopicSectionTriggers() {
    return kTopicTriggers;
}

std::span<const SectionTriggerRow> SubjectSectionTriggers() {
    return kSubjectTriggers;
}

std::string SectionFileSuffix() {
    return "_" + std::to_string(GetTickCount()) + IntToStr(Random(1000000));
}

std::string SectionFileName(std::string_view title, std::string_view suffix,
                            std::string_view edition) {
    return std::string(title) + std::string(suffix) + (IsWordEdition(edition) ? ".doc" : ".htm");
}

void InstallSectionDocuments(ReportKind kind, SectionKindDocuments documents) {
    InstalledKinds().Update(
        [&](KindTable& table) { table[KindCode(kind)] = std::move(documents); });
}

SectionKindDocuments InstalledSectionDocuments(ReportKind kind) {
    SectionKindDocuments documents;
    InstalledKinds().Update([&](const KindTable& table) { documents = table[KindCode(kind)]; });
    return documents;
}

void SectionDone(const SectionKindDocuments& kind, std::string_view edition, ReportRun& run,
                 std::string_view code) {
    const bool word = IsWordEdition(edition);
    const SectionBuilder& build = word ? kind.buildWord : kind.buildHtml;
    if (!build)
        return;
    // One suffix for every document of the call: they differ by title only.
    const std::string suffix = SectionFileSuffix();
    const unsigned flag = word ? kWordEdition : kHtmlEdition;
    for (const SectionTriggerRow& row : kind.triggers) {
        if (code != row.trigger || (row.editions & flag) == 0)
            continue;
        if (run.StopRequested())
            return;
        const std::string fileName = SectionFileName(row.title, suffix, edition);
        build(run.State(), row.code, fileName);
        // The rendered code travels with the call; the section tables' current
        // section may already belong to another thread's document.
        ShowSectionReady(run, row.code, fileName);
    }
}

void KeySectionDoneWord(ReportRun& run, std::string_view code) {
    SectionDone(InstalledSectionDocuments(ReportKind::Topic), WordDocEdition, run, code);
}
void KeySectionDoneHtml(ReportRun& run, std::string_view code) {
    SectionDone(InstalledSectionDocuments(ReportKind::Topic), HtmlDocEdition, run, code);
}
void PersonSectionDoneWord(ReportRun& run, std::string_view code) {
    SectionDone(InstalledSectionDocuments(ReportKind::Person), WordDocEdition, run, code);
}
void PersonSectionDoneHtml(ReportRun& run, std::string_view code) {
    SectionDone(InstalledSectionDocuments(ReportKind::Person), HtmlDocEdition, run, code);
}
void OrgSectionDoneWord(ReportRun& run, std::string_view code) {
    SectionDone(InstalledSectionDocuments(ReportKind::Organisation), WordDocEdition, run, code);
}
void OrgSectionDoneHtml(ReportRun& run, std::string_view code) {
    SectionDone(InstalledSectionDocuments(ReportKind::Organisation), HtmlDocEdition, run, code);
}
void SubjectSectionDoneWord(ReportRun& run, std::string_view code) {
    SectionDone(InstalledSectionDocuments(ReportKind::Discipline), WordDocEdition, run, code);
}
void SubjectSectionDoneHtml(ReportRun& run, std::string_view code) {
    SectionDone(InstalledSectionDocuments(ReportKind::Discipline), HtmlDocEdition, run, code);
}

void RenderSectionDocuments(ReportRun& run, std::string_view code) {
    const std::string& format = run.Format;
    if (format == WordDocEdition) {
        KeySectionDoneWord(run, code);
        PersonSectionDoneWord(run, code);
        OrgSectionDoneWord(run, code);
        SubjectSectionDoneWord(run, code);
    } else if (format == HtmlDocEdition) {
        KeySectionDoneHtml(run, code);
        PersonSectionDoneHtml(run, code);
        OrgSectionDoneHtml(run, code);
        SubjectSectionDoneHtml(run, code);
    }
}

const std::string& WordDocumentHead() {
    static const std::string head =
        "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>"
        "<?mso-application progid=\"Word.Document\"?>"
        "<w:wordDocument xmlns:w=\"http://schemas.microsoft.com/office/word/2003/wordml\"  "
        "xmlns:v=\"urn:schemas-microsoft-com:vml\" "
        "xmlns:w10=\"urn:schemas-microsoft-com:office:word\" "
        "xmlns:sl=\"http://schemas.microsoft.com/schemaLibrary/2003/core\" "
        "xmlns:aml=\"http://schemas.microsoft.com/aml/2001/core\" "
        "xmlns:wx=\"http://schemas.microsoft.com/office/word/2003/auxHint\" "
        "xmlns:o=\"urn:schemas-microsoft-com:office:office\" "
        "xmlns:dt=\"uuid:C2F41010-65B3-11d1-A29F-00AA00C14882\" "
        "xmlns:ns0=\"http://schemas.openxmlformats.org/markup-compatibility/2006\" "
        "w:macrosPresent=\"no\" w:embeddedObjPresent=\"no\" w:ocxPresent=\"no\" "
        "xml:space=\"preserve\"><w:body>";
    return head;
}

SectionDocument::SectionDocument(std::string_view edition,
                                 std::vector<std::string> placeholderCodes)
    : edition_(edition) {
    const bool word = IsWordEdition(edition);
    TStringList lines;
    lines.Add(word ? WordDocumentHead() : std::string(HtmlDocumentHead));
    for (const std::string& code : placeholderCodes)
        lines.Add(word ? WordPlaceholder(code) : BlockPattern(code));
    lines.Add(word ? WordDocumentTail : HtmlDocumentTail);
    text_ = lines.Text();
}

void SectionDocument::Replace(std::string_view pattern, std::string_view content) {
    const Regex regex = Regex::Compile(pattern);
    // Content goes in as it is: "$0" or "\" in an answer are text.
    RegexReplaceResult result = regex.ReplaceAll(text_, content);
    if (!result.ok())
        throw std::runtime_error("section document not filled: " + result.error);
    text_ = std::move(result.text);
}

void SectionDocument::FillWordPlaceholder(std::string_view code, std::string_view content,
                                          std::string_view cutMarker) {
    std::string cut = TMyFunRptMain3Common::SkipReplyHeader(content, ReplyHeaderMarker, cutMarker);
    if (cut.empty())
        cut = EmptyWordContent;
    Replace(WordPlaceholder(code), cut);
}

void SectionDocument::FillWordPlaceholderWhole(std::string_view code, std::string_view content) {
    Replace(WordPlaceholder(code), content.empty() ? std::string_view(EmptyWordContent) : content);
}

void SectionDocument::FillHtmlBlock(std::string_view code, std::string_view content, bool cut,
                                    std::string_view cutMarker) {
    const std::string body =
        cut ? TMyFunRptMain3Common::SkipReplyHeader(content, ReplyHeaderMarker, cutMarker)
            : std::string(content);
    Replace(BlockPattern(code), BlockOpening(code) + body + BlockClosing(code));
}

void SectionDocument::FillHtmlChartBlock(std::string_view code, std::string_view content,
                                         std::string_view cssClass) {
    const std::string body =
        TMyFunRptMain3Common::SkipReplyHeader(content, ReplyHeaderMarker, "<li>");
    Replace(BlockPattern(code), BlockOpening(code, cssClass) + body + BlockClosing(code));
}

void SectionDocument::FillChart(std::string_view code, std::string_view chartXml,
                                const ChartRecipe& recipe) {
    std::string data = FormEncode(Utf8Encode(chartXml));
    TChartParams chart;
    chart.fvType = recipe.chartType;
    chart.fvTitle = recipe.seriesIds;
    chart.fvTitleCaption = recipe.seriesCaption;
    if (!IsWordEdition(edition_)) {
        if (recipe.escapeQueryChars)
            data = EscapeQueryChars(data);
        chart.fvXmlStr = data;
        FillHtmlChartBlock(code, TMyFunFlash::FlashChartObject(chart),
                           TMyFunFlash::ChartCssClass(chartXml, recipe.chartType));
        return;
    }
    const std::string sizeType =
        recipe.geometryType.empty() ? recipe.chartType : recipe.geometryType;
    const TChartGeometry geometry = TMyFunFlash::ChartGeometry(chartXml, sizeType, recipe.narrow);
    chart.fvXmlStr = data;
    chart.fvChartWidth = geometry.Width;
    chart.fvChartHight = geometry.Height;
    chart.fvPlotRight = geometry.PlotRight;
    chart.fvPlotLeft = geometry.PlotLeft;
    chart.fvFileName = TMyFunFlash::ChartPictureFileName(code);
    // A missing picture leaves the empty marker.
    FillWordPlaceholder(code, TMyFunFlash::PngChartWord(chart), "<li>");
}

void SectionDocument::FillTermChart(std::string_view code, std::string_view reply,
                                    const ChartRecipe& recipe) {
    if (!IsWordEdition(edition_) && reply.empty()) {
        FillHtmlChartBlock(code, "", TMyFunFlash::ChartCssClass("", recipe.chartType));
        return;
    }
    FillChart(code, TMyFunFlash::TermChartXml(reply), recipe);
}

void SectionDocument::Save(const TRptAnalyseGVar& run, const std::string& fileName,
                           std::string_view lineBreak) const {
    const std::string folder = RunOf(run).WinTmpPath;
    if (folder.empty())
        throw std::runtime_error("no folder for section documents");
    // A lone CR or LF left in the content still breaks the line.
    TStringList lines;
    lines.SetText(ReplaceAll(text_, "\r\n", lineBreak));
    const std::string path = folder + fileName;
    if (!SaveUtf8File(path, lines.Text(), false))
        throw std::runtime_error("section document not written: " + path);
}

} // namespace korim
