#include "reportmodel/PersonSections.h"

#include "common/service/DbCodes.h"
#include "common/service/Replies.h"
#include "common/settings/Settings.h"
#include "common/text/TextHelpers.h"
#include "platform/Text.h"
#include "reportmodel/CitationIndicators.h"
#include "reportmodel/MyFunFlash.h"
#include "reportmodel/MyFunRptMain3Common.h"
#include "reportmodel/OrgSections.h"
#include "reportmodel/ReportFragments.h"
#include "reportmodel/ReportRun.h"
#include "reportmodel/RptAnalyseGVar.h"
#include "reportmodel/RptModelGVar.h"

#include <algorithm>
#include <array>
#include <iterator>

namespace korim {

namespace {

constexpr unsigned kBoth = kWordEdition | kHtmlEdition;

constexpr const char* CitationIndicatorsTitle = "完成学术网络_学术引用指标";
constexpr const char* CitedPapersTitle = "学术网络_高被引论文";
constexpr const char* CitedAuthorsTitle = "学术引用关系_被引作者";
constexpr const char* CitingAuthorsTitle = "学术引用关系_引用作者";

constexpr SectionTriggerRow kPersonTriggers[] = {
    {"p0.3", "p0.3", "完成报告核心要素内容下载", kBoth},
    {"p1.1", "p1.1", "完成人物简介内容下载", kBoth},
    {"p2.1.9", "p2.1.9", "完成文献类型产出总量表内容下载", kBoth},
    {"p3.1.1", "p3.1.1", "完成中文期刊论文_中文期刊论文年度发文量内容下载", kBoth},
    {"p3.1.2", "p3.1.2", "完成中文期刊论文_中文期刊论文产出表下载", kBoth},
    {"p3.1.3", "p3.1.3", "完成中文期刊论文_所发表中文期刊论文所分布刊情况内容下载", kBoth},
    {"p3.1.4", "p3.1.4", "完成中文期刊论文_最近发表中文期刊论文情况内容下载", kBoth},
    {"p3.2.1", "p3.2.1", "完成学位论文_学位论文年度指导数量内容下载", kBoth},
    {"p3.2.2", "p3.2.2", "完成学位论文_所导硕博论文数量饼状图内容下载", kBoth},
    {"p3.2.3", "p3.2.3", "完成学位论文_所导学位论文内容下载", kBoth},
    {"p3.3.1", "p3.3.1", "完成中文会议论文_会议论文年度发文量内容下载", kBoth},
    {"p3.3.2", "p3.3.2", "完成中文会议论文_所发表的中文会议论文内容下载", kBoth},
    {"p3.4.1", "p3.4.1", "完成外文期刊论文_外文期刊论文年度发文量内容下载", kBoth},
    {"p3.4.2", "p3.4.2", "完成外文期刊论文_所发表的外文期刊论文内容下载", kBoth},
    {"p3.5.1", "p3.5.1", "完成外文会议论文_外文会议论文年发文量内容下载", kBoth},
    {"p3.5.1", "p3.5.2", "完成外文会议论文_所发表的外文会议论文内容下载", kWordEdition},
    {"p4.1.1", "p4.1.1", "完成人物相关专利及科技成果产出情况_所获得专利内容下载", kBoth},
    {"p4.2.1", "p4.2.1", "完成人物相关专利及科技成果产出情况_所获得科技成果", kBoth},
    {"t5.1_J", "t5.1_J", CitationIndicatorsTitle, kWordEdition},
    {"t5.1_J", "p11.1", CitedPapersTitle, kWordEdition},
    {"t5.1_J", "p11.2", CitedAuthorsTitle, kWordEdition},
    {"t5.1_J", "p11.3", CitingAuthorsTitle, kWordEdition},
    {"p10.1", "p10.1", "媒体相关报道_媒体年度关注曲线图", kBoth},
    {"p10.2", "p10.2", "媒体相关报道 近3年媒体报道情况", kBoth},
    {"p10.2", "p6.1", "人物科研合作关系", kBoth},
    {"p10.2", "p7.1", "人物学科渗透性", kBoth},
    {"p10.2", "p8.1", "人物相关关键词", kBoth},
};

enum class PersonContent {
    TitleBlock,   // the report's elements
    Intro,        // introduction; Word also gets the count links
    DocTypes,     // totals table and document-type chart
    YearTable,    // yearly counts of a term reply
    FirstAuthor,  // total and first-author counts
    TermChart,    // stored is a term reply
    StoredChart,  // stored is the chart XML
    Stored,       // stored, cut
    Whole,        // stored, uncut
    Network,      // Word: stored, uncut; HTML: the co-operation network
    MediaReports, // stored with its link targets escaped
    Citations,    // Word only: the citation step
};

struct PersonContentRule {
    const char* code;
    PersonContent content;
    ChartCell chart = {};
    bool htmlChartPlain = false; // the Flash chart gets no caption nor series
    bool wordWhole = false;      // Word puts the content uncut
    bool testStored = false;     // HTML: an empty stored value gives an empty chart
};

constexpr PersonContentRule kPersonContents[] = {
    {"p0.3", PersonContent::TitleBlock},
    {"p1.1", PersonContent::Intro},
    {"p2.1.9", PersonContent::DocTypes},
    {"p3.1.1", PersonContent::YearTable, {}, false, true},
    {"p3.2.1", PersonContent::YearTable},
    {"p3.3.1", PersonContent::YearTable},
    {"p3.4.1", PersonContent::YearTable},
    {"p3.5.1", PersonContent::YearTable},
    {"p3.1.2", PersonContent::FirstAuthor},
    {"p3.1.3", PersonContent::TermChart, {"2", "3", "期刊分布及发文量", "1"}},
    {"p3.2.2", PersonContent::TermChart, {"2", "2", "1", "1"}, true},
    {"p3.1.4", PersonContent::Stored},
    {"p3.2.3", PersonContent::Stored},
    {"p3.3.2", PersonContent::Stored},
    {"p3.4.2", PersonContent::Stored},
    {"p3.5.2", PersonContent::Stored},
    {"p4.1.1", PersonContent::Stored},
    {"p4.2.1", PersonContent::Stored},
    {"p6.1", PersonContent::Network},
    {"p7.1", PersonContent::StoredChart, {"2", "3", "学科分布及发文量", "1"}, false, false, true},
    {"p8.1", PersonContent::Whole},
    {"p10.1", PersonContent::StoredChart, {"2", "1", "年发文量", "1"}},
    {"p10.2", PersonContent::MediaReports},
    {"t5.1_J", PersonContent::Citations},
};

constexpr const char* ExpertCountStart = "<meta name=\"DbnameCount\" content=\"MDS_Experts=";
constexpr const char* ExpertCountEnd = ",\">";
constexpr const char* RptTypeMarker = "<!--RptType-->";
constexpr const char* LinkTargetStart = "w:dest=\"";
constexpr const char* LinkTargetEnd = "\">";
constexpr const char* CrLf = "\r\n";

const PersonContentRule* FindPersonContent(std::string_view code) {
    const auto it = std::find_if(std::begin(kPersonContents), std::end(kPersonContents),
                                 [&](const PersonContentRule& rule) { return code == rule.code; });
    return it == std::end(kPersonContents) ? nullptr : &*it;
}

void FillUncut(SectionDocument& doc, std::string_view code, std::string_view content) {
    if (IsWordEdition(doc.Edition()))
        doc.FillWordPlaceholderWhole(code, content);
    else
        doc.FillHtmlBlock(code, content, false);
}

void FillPersonContent(const TRptAnalyseGVar& run, const PersonContentRule& rule,
                       SectionDocument& doc) {
    const bool word = IsWordEdition(doc.Edition());
    const std::string code = rule.code;
    const std::string stored = run.Content(code);
    ChartCell cell = rule.chart;
    if (!word && rule.htmlChartPlain)
        cell.caption = cell.series = "";
    switch (rule.content) {
    case PersonContent::TitleBlock:
        FillTitleBlock(doc, code, run);
        break;
    case PersonContent::Intro:
        if (word) {
            // The links go into the introduction as the document shows it.
            const std::string cut = TMyFunRptMain3Common::SkipReplyHeader(PersonIntroduction(run),
                                                                          "meta name=", "<w:p>");
            doc.FillWordPlaceholderWhole(
                code, FillDocTypeLinksWord(cut, run, "p", KindCode(RunOf(run).Kind)));
        } else {
            doc.FillHtmlBlock(code, PersonIntroduction(run), false);
        }
        break;
    case PersonContent::DocTypes:
        break; // the document was made whole by DocTypeSectionDocument
    case PersonContent::YearTable:
        if (word) {
            const std::string table = TMyFunFlash::YearCountTableWord(stored);
            if (rule.wordWhole)
                doc.FillWordPlaceholderWhole(code, table);
            else
                doc.FillWordPlaceholder(code, table, "<w:p>");
        } else {
            doc.FillHtmlBlock(code, TMyFunFlash::YearCountTableHtml(stored), true);
        }
        break;
    case PersonContent::FirstAuthor: {
        const std::string total = run.Content("p2.1.1");
        FillUncut(doc, code,
                  word ? TMyFunFlash::FirstAuthorTableWord(total, stored)
                       : TMyFunFlash::FirstAuthorTableHtml(total, stored));
        break;
    }
    case PersonContent::TermChart:
        FillStoredTermChart(doc, code, stored, TMyFunFlash::TermChartXml(stored), cell);
        break;
    case PersonContent::StoredChart:
        if (rule.testStored)
            FillStoredTermChart(doc, code, stored, stored, cell);
        else
            doc.FillChart(code, stored, ChartCellRecipe(cell, doc.Edition()));
        break;
    case PersonContent::Stored:
        FillReplyContent(doc, code, stored);
        break;
    case PersonContent::Whole:
        FillUncut(doc, code, stored);
        break;
    case PersonContent::Network:
        if (word)
            doc.FillWordPlaceholderWhole(code, stored);
        else
            doc.FillHtmlBlock(code, TMyFunFlash::PersonNetworkIframe(run.OrgText, run.PersonText),
                              true);
        break;
    case PersonContent::MediaReports:
        FillReplyContent(doc, code, EscapeMarkedSegments(stored, LinkTargetStart, LinkTargetEnd));
        break;
    case PersonContent::Citations:
        break; // BuildCitationSections writes its own documents
    }
}

void BuildPersonSection(const TRptAnalyseGVar& run, const std::string& code,
                        const std::string& fileName, std::string_view edition) {
    RptModelGVar().SetCurrentSection(code);
    const PersonContentRule* rule = FindPersonContent(code);
    if (rule == nullptr)
        return;
    if (rule->content == PersonContent::Citations) {
        if (IsWordEdition(edition))
            BuildCitationSections(run, fileName);
        return;
    }
    SectionDocument doc = rule->content == PersonContent::DocTypes
                              ? DocTypeSectionDocument(run, "p", edition)
                              : SectionDocument(edition, {code});
    FillPersonContent(run, *rule, doc);
    doc.Save(run, fileName);
}

// The suffix and extension of a file name made from a title; a name of
// another making gets a suffix of its own.
std::string FileNameTail(const std::string& fileName, std::string_view title) {
    if (fileName.size() > title.size() && fileName.compare(0, title.size(), title) == 0)
        return fileName.substr(title.size());
    return SectionFileSuffix() + ".doc";
}

void SaveRankingDocument(const TRptAnalyseGVar& run, std::string_view code,
                         const std::string& table, const std::string& fileName) {
    SectionDocument doc(WordDocEdition, {std::string(code)});
    doc.FillWordPlaceholder(code, table, "<w:p>");
    doc.Save(run, fileName);
}

} // namespace

std::span<const SectionTriggerRow> PersonSectionTriggers() {
    return kPersonTriggers;
}

void BuildPersonSectionWord(const TRptAnalyseGVar& run, const std::string& code,
                            const std::string& fileName) {
    BuildPersonSection(run, code, fileName, WordDocEdition);
}

void BuildPersonSectionHtml(const TRptAnalyseGVar& run, const std::string& code,
                            const std::string& fileName) {
    BuildPersonSection(run, code, fileName, HtmlDocEdition);
}

SectionKindDocuments PersonSectionDocuments() {
    return {kPersonTriggers, &BuildPersonSectionWord, &BuildPersonSectionHtml};
}

void InstallPersonSectionDocuments() {
    InstallSectionDocuments(ReportKind::Person, PersonSectionDocuments());
}

std::string PersonIntroduction(const TRptAnalyseGVar& run) {
    const std::string intro = run.Content("p1.1");
    if (TextBetweenNth(ExpertCountStart, ExpertCountEnd, intro, 1, 1) == "0")
        return run.Content("p1.1AA");
    return intro;
}

std::string CountLinkCellWord(std::string_view text, std::string_view cellName,
                              std::string_view query, std::string_view dbCode,
                              std::string_view count) {
    const std::string cell = "<w:r><w:t>{#" + std::string(cellName) + "}</w:t></w:r>";
    const std::string shown = Trim(count).empty() ? std::string("0") : std::string(count);
    std::string replacement;
    if (shown == "0") {
        replacement = "<w:r><w:t><![CDATA[0]]></w:t></w:r>";
    } else {
        const std::string target =
            NormalizeXmlEntities(SearchLinkBase.Get() + DbCodeToLinkCode(dbCode));
        const std::string queryPart = EscapeQueryChars(FormEncode(Utf8Encode(query)));
        replacement = "<w:hlink w:dest=\"" + target + "&amp;q=" + queryPart + "\">" + CrLf +
                      "<w:r>" + CrLf + "<w:rPr><w:rStyle w:val=\"HyperlinkNew\"/></w:rPr>" + CrLf +
                      "<w:t>" + CDataSection(shown) + "</w:t>" + CrLf + "</w:r>" + CrLf +
                      "</w:hlink>";
    }
    return ReplaceAll(text, cell, replacement);
}

std::string FillDocTypeLinksWord(std::string_view text, const TRptAnalyseGVar& run,
                                 std::string_view prefix, int reportKind) {
    std::string filled =
        ReplaceAll(text, RptTypeMarker, "<!--RptType" + IntToStr(reportKind) + "-->");
    // The count cells t.1 to t.9 in the order of the run's queries.
    const std::array<std::string, 9> queries = run.DbQueries();
    for (size_t i = 0; i < DocTypeDatabases.size(); ++i) {
        const std::string n = IntToStr(static_cast<long long>(i) + 1);
        filled = CountLinkCellWord(filled, "t." + n, queries[i], DocTypeDatabases[i],
                                   run.Content(std::string(prefix) + "2.1." + n));
    }
    return filled;
}

void BuildCitationSections(const TRptAnalyseGVar& run, const std::string& fileName) {
    ReportRun& owner = RunOf(run);
    const std::string tail = FileNameTail(fileName, CitationIndicatorsTitle);
    owner.CitedPapersDocFile.Set(CitedPapersTitle + tail);
    owner.CitedAuthorsDocFile.Set(CitedAuthorsTitle + tail);
    owner.CitingAuthorsDocFile.Set(CitingAuthorsTitle + tail);

    const TStringList titles = PaperTitleList(run.Content("t5.1_J"));
    const std::string citedRecords = StripDbnameCountMeta(run.Content("p11.1"));
    const std::string citingRecords = StripDbnameCountMeta(run.Content("p11.3"));
    CitationList citedPapers, citedAuthors, citingAuthors;
    CountCitationPieces(citedPapers, FilterRecFieldByList(citedRecords, titles));
    CountCitationPieces(citedAuthors, CollectRecFieldByList(citingRecords, titles));
    CountCitationPieces(citingAuthors, CollectRecFieldNonEmpty(citedRecords, titles));
    SortCitationList(citedPapers);
    SortCitationList(citedAuthors);
    SortCitationList(citingAuthors);

    const CitationIndicatorValues values =
        SectionCitationIndicators(run.PersonText, citedPapers, titles.Count(),
                                  StrToInt64Def(Trim(run.Content("p11.3_1")), 0));
    SectionDocument indicators(WordDocEdition, {"t5.1_J"});
    indicators.FillWordPlaceholder(
        "t5.1_J", FillCitationIndicatorCells(CitationIndicatorTableWord(), values), "<w:p>");
    indicators.Save(run, fileName);

    SaveRankingDocument(run, "p11.1",
                        CitationRankTableWord(citedPapers, "论文题目", "被引次数", 20),
                        owner.CitedPapersDocFile.Get());
    SaveRankingDocument(run, "p11.2",
                        CitationRankTableWord(citedAuthors, "被引作者", "被引次数", 20),
                        owner.CitedAuthorsDocFile.Get());
    SaveRankingDocument(run, "p11.3",
                        CitationRankTableWord(citingAuthors, "引用作者", "引用次数", 20),
                        owner.CitingAuthorsDocFile.Get());
}

} // namespace korim
