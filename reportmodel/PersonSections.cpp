/*
 * Renders the person report's section documents in Word and HTML. The trigger table pairs each
 * stored code with the document codes, file titles and editions it yields. The content table is
 * built once on first use and gives each document code its Word and HTML rendering; both builders
 * look a code up there through BuildSectionFromTable. The Word row of "t5.1_J" hands over to
 * BuildCitationSections. That step sets the run's three citation file names from the indicator
 * file's name, then saves the indicator document and the three rankings under those names.
 */
#include "reportmodel/PersonSections.h"

#include "common/service/DbCodes.h"
#include "common/service/Replies.h"
#include "common/settings/Settings.h"
#include "common/text/TextHelpers.h"
#include "platform/Text.h"
#include "reportmodel/CitationIndicators.h"
#include "reportmodel/MyFunFlash.h"
#include "reportmodel/MyFunRptMain3Common.h"
#include "reportmodel/ReportFragments.h"
#include "reportmodel/ReportRun.h"
#include "reportmodel/RptAnalyseGVar.h"
#include "reportmodel/SharedSectionFills.h"

#include <array>
#include <vector>

namespace korim {

namespace {

// The indicator title is also the prefix that FileNameTail strips from the given file name, so its
// tail can be reused for the three ranking titles below.
constexpr const char* CitationIndicatorsTitle = "完成学术网络_学术引用指标";
constexpr const char* CitedPapersTitle = "学术网络_高被引论文";
constexpr const char* CitedAuthorsTitle = "学术引用关系_被引作者";
constexpr const char* CitingAuthorsTitle = "学术引用关系_引用作者";

// Each row gives the stored code, the document code it yields, the file title and the editions.
// "t5.1_J" yields the indicator document and p11.1 to p11.3 in Word only. "p10.2" yields p6.1,
// p7.1 and p8.1 besides itself.
constexpr SectionTriggerRow kPersonTriggers[] = {
    {"p0.3", "p0.3", "完成报告核心要素内容下载", kBothEditions},
    {"p1.1", "p1.1", "完成人物简介内容下载", kBothEditions},
    {"p2.1.9", "p2.1.9", "完成文献类型产出总量表内容下载", kBothEditions},
    {"p3.1.1", "p3.1.1", "完成中文期刊论文_中文期刊论文年度发文量内容下载", kBothEditions},
    {"p3.1.2", "p3.1.2", "完成中文期刊论文_中文期刊论文产出表下载", kBothEditions},
    {"p3.1.3", "p3.1.3", "完成中文期刊论文_所发表中文期刊论文所分布刊情况内容下载", kBothEditions},
    {"p3.1.4", "p3.1.4", "完成中文期刊论文_最近发表中文期刊论文情况内容下载", kBothEditions},
    {"p3.2.1", "p3.2.1", "完成学位论文_学位论文年度指导数量内容下载", kBothEditions},
    {"p3.2.2", "p3.2.2", "完成学位论文_所导硕博论文数量饼状图内容下载", kBothEditions},
    {"p3.2.3", "p3.2.3", "完成学位论文_所导学位论文内容下载", kBothEditions},
    {"p3.3.1", "p3.3.1", "完成中文会议论文_会议论文年度发文量内容下载", kBothEditions},
    {"p3.3.2", "p3.3.2", "完成中文会议论文_所发表的中文会议论文内容下载", kBothEditions},
    {"p3.4.1", "p3.4.1", "完成外文期刊论文_外文期刊论文年度发文量内容下载", kBothEditions},
    {"p3.4.2", "p3.4.2", "完成外文期刊论文_所发表的外文期刊论文内容下载", kBothEditions},
    {"p3.5.1", "p3.5.1", "完成外文会议论文_外文会议论文年发文量内容下载", kBothEditions},
    {"p3.5.1", "p3.5.2", "完成外文会议论文_所发表的外文会议论文内容下载", kWordEdition},
    {"p4.1.1", "p4.1.1", "完成人物相关专利及科技成果产出情况_所获得专利内容下载", kBothEditions},
    {"p4.2.1", "p4.2.1", "完成人物相关专利及科技成果产出情况_所获得科技成果", kBothEditions},
    {"t5.1_J", "t5.1_J", CitationIndicatorsTitle, kWordEdition},
    {"t5.1_J", "p11.1", CitedPapersTitle, kWordEdition},
    {"t5.1_J", "p11.2", CitedAuthorsTitle, kWordEdition},
    {"t5.1_J", "p11.3", CitingAuthorsTitle, kWordEdition},
    {"p10.1", "p10.1", "媒体相关报道_媒体年度关注曲线图", kBothEditions},
    {"p10.2", "p10.2", "媒体相关报道 近3年媒体报道情况", kBothEditions},
    {"p10.2", "p6.1", "人物科研合作关系", kBothEditions},
    {"p10.2", "p7.1", "人物学科渗透性", kBothEditions},
    {"p10.2", "p8.1", "人物相关关键词", kBothEditions},
};

// The expert count sits between these two markers in the stored introduction's meta header.
constexpr const char* ExpertCountStart = "<meta name=\"DbnameCount\" content=\"MDS_Experts=";
constexpr const char* ExpertCountEnd = ",\">";
constexpr const char* RptTypeMarker = "<!--RptType-->";
constexpr const char* CrLf = "\r\n";

// The suffix and extension of a file name made from a title; a name of
// another making gets a suffix of its own.
std::string FileNameTail(const std::string& fileName, std::string_view title) {
    // Example: with title "T" and fileName "T_x.doc" the tail is "_x.doc". Because of the strict
    // size check, a name equal to the title also falls to SectionFileSuffix() plus ".doc", so the
    // tail is never empty.
    if (fileName.size() > title.size() && fileName.compare(0, title.size(), title) == 0)
        return fileName.substr(title.size());
    return SectionFileSuffix() + ".doc";
}

void SaveRankingDocument(const TRptAnalyseGVar& run, std::string_view code,
                         const std::string& table, const std::string& fileName) {
    // Each ranking is a Word document of its own, keyed by its code; the table fills that code's
    // placeholder.
    SectionDocument doc(FormatWord, {std::string(code)});
    doc.FillWordPlaceholder(code, table, "<w:p>");
    doc.Save(run, fileName);
}

// The introduction with the document-type count links, as the Word
// document shows it: the links go into the text left after the reply header.
std::string IntroductionWithLinksWord(const TRptAnalyseGVar& run) {
    const std::string cut =
        TMyFunRptMain3Common::SkipReplyHeader(PersonIntroduction(run), "meta name=", "<w:p>");
    // Prefix "p" takes the counts from p2.1.1 to p2.1.9, and the marker gets the numeric code of
    // the request's kind.
    return FillDocTypeLinksWord(cut, run, "p", KindCode(RunOf(run).Request.Kind));
}

// Total and first-author counts of the Chinese journal papers.
RunText FirstAuthors(std::string (*table)(std::string_view total, std::string_view first)) {
    // The stored p2.1.1 is read as the total and p3.1.2 as the first-author figure when the
    // document is built, so one wrapper serves the Word and the HTML table makers.
    return [table](const TRptAnalyseGVar& run) {
        return table(run.Content("p2.1.1"), run.Content("p3.1.2"));
    };
}

constexpr ChartCell kJournals = {"2", "3", "期刊分布及发文量", "1"};
constexpr ChartCell kSubjects = {"2", "3", "学科分布及发文量", "1"};
constexpr ChartCell kYearly = {"2", "1", "年发文量", "1"};

std::vector<SectionContentRow> MakePersonContents() {
    const SectionRendering wordText = WordText("<w:p>");
    const SectionRendering htmlText = HtmlText();
    const SectionRendering htmlYears = HtmlText(TMyFunFlash::YearCountTableHtml);
    const SectionRendering none;

    // Each row lists the codes it serves, then the Word rendering, then the HTML rendering; a row
    // with several codes renders each of them alike.
    return {
        {{"p0.3"}, TitleBlock(FormatWord), TitleBlock(FormatHtmlFlash)},
        {{"p1.1"}, MadeText(IntroductionWithLinksWord, true), MadeText(PersonIntroduction, true)},
        {{"p2.1.9"}, DocTypeWord("p", "p2.1.b"), DocTypeHtml("p", true)},
        {{"p3.1.1"}, WordWhole(TMyFunFlash::YearCountTableWord), htmlYears},
        {{"p3.2.1", "p3.3.1", "p3.4.1", "p3.5.1"},
         WordText("<w:p>", TMyFunFlash::YearCountTableWord),
         htmlYears},
        {{"p3.1.2"},
         MadeText(FirstAuthors(TMyFunFlash::FirstAuthorTableWord), true),
         MadeText(FirstAuthors(TMyFunFlash::FirstAuthorTableHtml), true)},
        {{"p3.1.3"}, StoredTermChart(PictureOf(kJournals)), StoredTermChart(FlashOf(kJournals))},
        {{"p3.2.2"}, StoredTermChart(PictureOf(PieCell)), StoredTermChart(FlashOf(PieCell))},
        {{"p3.1.4", "p3.2.3", "p3.3.2", "p3.4.2", "p3.5.2", "p4.1.1", "p4.2.1"},
         wordText,
         htmlText},
        // Word: the stored co-operation table; HTML: the person's network.
        {{"p6.1"}, WordWhole(), MadeText([](const TRptAnalyseGVar& run) {
             // The HTML edition draws the network from the run's organisation and person texts,
             // not from a stored document.
             return TMyFunFlash::PersonNetworkIframe(run.Elements().OrgText,
                                                     run.Elements().PersonText);
         })},
        {{"p7.1"},
         StoredChart(PictureOf(kSubjects), EmptyChart::StoredEmpty),
         StoredChart(FlashOf(kSubjects), EmptyChart::StoredEmpty)},
        {{"p8.1"}, WordWhole(), HtmlText(nullptr, true)},
        {{"p10.1"}, StoredChart(PictureOf(kYearly)), StoredChart(FlashOf(kYearly))},
        {{"p10.2"}, WordText("<w:p>", EscapeMediaLinks), HtmlText(EscapeMediaLinks)},
        // The citation step writes its four documents itself.
        {{"t5.1_J"},
         {{},
          {},
          [](const TRptAnalyseGVar& run, const std::string&, const std::string& fileName) {
              // The code argument is ignored; the step always reads "t5.1_J", "p11.1", "p11.3" and
              // "p11.3_1".
              BuildCitationSections(run, fileName);
          }},
         none},
    };
}

} // namespace

std::span<const SectionTriggerRow> PersonSectionTriggers() {
    return kPersonTriggers;
}

std::span<const SectionContentRow> PersonSectionContents() {
    // Built on the first call and kept for the program's life, so the returned span stays valid; a
    // function-local static is initialised once, even when first calls run concurrently.
    static const std::vector<SectionContentRow> table = MakePersonContents();
    return table;
}

void BuildPersonSectionWord(const TRptAnalyseGVar& run, const std::string& code,
                            const std::string& fileName) {
    BuildSectionFromTable(PersonSectionContents(), FormatWord, run, code, fileName);
}

void BuildPersonSectionHtml(const TRptAnalyseGVar& run, const std::string& code,
                            const std::string& fileName) {
    BuildSectionFromTable(PersonSectionContents(), FormatHtmlFlash, run, code, fileName);
}

SectionKindDocuments PersonSectionDocuments() {
    return {
        kPersonTriggers, &BuildPersonSectionWord, &BuildPersonSectionHtml, {DocTypeSources("p")}};
}

std::string PersonIntroduction(const TRptAnalyseGVar& run) {
    const std::string intro = run.Content("p1.1");
    // Example: "MDS_Experts=0," yields "0" and switches to the stored "p1.1AA"; "MDS_Experts=12,"
    // keeps "p1.1". Only the first match of the markers is tested.
    if (TextBetweenNth(ExpertCountStart, ExpertCountEnd, intro, 1, 1) == "0")
        return run.Content("p1.1AA");
    return intro;
}

std::string CountLinkCellWord(std::string_view text, std::string_view cellName,
                              std::string_view query, std::string_view dbCode,
                              std::string_view count) {
    const std::string cell = "<w:r><w:t>{#" + std::string(cellName) + "}</w:t></w:r>";
    // A blank or whitespace-only count shows as "0"; any other count is shown as given, so only an
    // exact "0" gets no link.
    const std::string shown = Trim(count).empty() ? std::string("0") : std::string(count);
    std::string replacement;
    if (shown == "0") {
        replacement = "<w:r><w:t><![CDATA[0]]></w:t></w:r>";
    } else {
        // The target is the search base plus the database's link code. The query is UTF-8 encoded,
        // form-encoded, then escaped. Its "&" is written as "&amp;" because it sits inside an XML
        // attribute.
        const std::string target =
            NormalizeXmlEntities(SearchLinkBase.Get() + DbCodeToLinkCode(dbCode));
        const std::string queryPart = EscapeQueryChars(FormEncode(Utf8Encode(query)));
        replacement = "<w:hlink w:dest=\"" + target + "&amp;q=" + queryPart + "\">" + CrLf +
                      "<w:r>" + CrLf + "<w:rPr><w:rStyle w:val=\"HyperlinkNew\"/></w:rPr>" + CrLf +
                      "<w:t>" + CDataSection(shown) + "</w:t>" + CrLf + "</w:r>" + CrLf +
                      "</w:hlink>";
    }
    // Every copy of the cell in the text is replaced, not just the first.
    return ReplaceAll(text, cell, replacement);
}

std::string FillDocTypeLinksWord(std::string_view text, const TRptAnalyseGVar& run,
                                 std::string_view prefix, int reportKind) {
    // Example: kind 2 turns the marker into "<!--RptType2-->".
    std::string filled =
        ReplaceAll(text, RptTypeMarker, "<!--RptType" + IntToStr(reportKind) + "-->");
    // The count cells t.1 to t.9 in the order of the run's queries.
    const std::array<std::string, 9> queries = run.DbQueries();
    // Each pass works on the previous pass's result. Example: i = 0 with prefix "p" fills "{#t.1}"
    // from content "p2.1.1", using queries[0] and DocTypeDatabases[0].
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
    // The three ranking names are stored on the run before any document is saved, and the saves
    // below read them back from the run.
    owner.CitedPapersDocFile.Set(CitedPapersTitle + tail);
    owner.CitedAuthorsDocFile.Set(CitedAuthorsTitle + tail);
    owner.CitingAuthorsDocFile.Set(CitingAuthorsTitle + tail);

    const TStringList titles = PaperTitleList(run.Content("t5.1_J"));
    // Cited and citing records lose their DbnameCount meta header before the counting.
    const std::string citedRecords = StripDbnameCountMeta(run.Content("p11.1"));
    const std::string citingRecords = StripDbnameCountMeta(run.Content("p11.3"));
    const PersonCitationLists lists = CountPersonCitations(
        citedRecords, citingRecords, titles, CollectRecFieldNonEmpty(citedRecords, titles));
    const CitationList& citedPapers = lists.citedPapers;

    // The indicators take the person's text, the cited papers, the number of titles, and "p11.3_1"
    // as a 64-bit integer (0 when blank or not a number).
    const CitationIndicatorValues values =
        SectionCitationIndicators(run.Elements().PersonText, citedPapers, titles.Count(),
                                  StrToInt64Def(Trim(run.Content("p11.3_1")), 0));
    SectionDocument indicators(FormatWord, {"t5.1_J"});
    indicators.FillWordPlaceholder(
        "t5.1_J", FillCitationIndicatorCells(CitationIndicatorTableWord(), values), "<w:p>");
    indicators.Save(run, fileName);

    // The rankings are saved after the indicator document, each under the name set on the run
    // above.
    SaveRankingDocument(run, "p11.1",
                        CitationRankTableWord(citedPapers, "论文题目", "被引次数", 20),
                        owner.CitedPapersDocFile.Get());
    SaveRankingDocument(run, "p11.2",
                        CitationRankTableWord(lists.citedAuthors, "被引作者", "被引次数", 20),
                        owner.CitedAuthorsDocFile.Get());
    SaveRankingDocument(run, "p11.3",
                        CitationRankTableWord(lists.citingAuthors, "引用作者", "引用次数", 20),
                        owner.CitingAuthorsDocFile.Get());
}

} // namespace korim
