/*
 * Drives the per-section preview documents of a report run. The run's format picks four kind
 * drivers. Each driver maps a stored code through its installed kind's trigger rows to file names,
 * hands each one to the kind's builder, then marks the grid row. Installed kind parts live in one
 * guarded table that is read out by copy. SectionDocument builds a document's text from a head,
 * one placeholder or block pattern per code, and a tail. The fill steps replace these by regex,
 * and the document is saved as one UTF-8 line under the owning run's WinTmpPath.
 */
#include "reportmodel/SectionDocuments.h"

#include "common/files/Utf8Files.h"
#include "common/text/TextHelpers.h"
#include "platform/Clock.h"
#include "platform/Guarded.h"
#include "platform/Regex.h"
#include "platform/StringList.h"
#include "platform/Text.h"
#include "platform/Thread.h"
#include "reportmodel/HtmlBlockTags.h"
#include "reportmodel/MyFunFlash.h"
#include "reportmodel/MyFunRptMain3Common.h"
#include "reportmodel/ReportRun.h"
#include "reportmodel/SafeWordFragment.h"
#include "reportmodel/SectionProgress.h"

#include <algorithm>
#include <array>
#include <memory>
#include <optional>
#include <stdexcept>

namespace korim {

namespace {

// Handed to every SkipReplyHeader call of this file together with the fill's cut marker.
constexpr const char* ReplyHeaderMarker = "meta name=";

// The same text is built when the document is made and when it is filled, and Replace uses it as
// the pattern. For example, code "A1" gives a paragraph whose text is "{#A1}".
std::string WordPlaceholder(std::string_view code) {
    return "<w:p><w:r><w:t>{#" + std::string(code) + "}</w:t></w:r></w:p>";
}

// The block's place before filling holds this pattern text, which matches itself.
std::string BlockPattern(std::string_view code) {
    // "[\\s\\S]*" is greedy, so the pattern reaches from the block's opening tag to the last
    // matching end tag in the document.
    return BlockOpeningTag(code) + "[\\s\\S]*" + BlockEndTag(code);
}

using KindTable = std::array<SectionKindDocuments, 6>; // by report kind code

// One table for the process, made on first use; each install and each read goes through its
// Update.
Guarded<KindTable>& InstalledKinds() {
    static Guarded<KindTable> kinds;
    return kinds;
}

} // namespace

// One suffix serves all documents of a driver call, which then differ by title only. For example,
// 52013 ms and random 7 give "_520137".
std::string SectionFileSuffix() {
    return "_" + std::to_string(GetTickCount()) + IntToStr(Random(1000000));
}

// For example, title "Pie", suffix "_520137" and format "5" give "Pie_520137.doc"; every other
// format gets ".htm".
std::string SectionFileName(std::string_view title, std::string_view suffix,
                            std::string_view format) {
    return std::string(title) + std::string(suffix) + (IsWordFormat(format) ? ".doc" : ".htm");
}

// Replaces the kind's slot whole, so a later install for the same kind overwrites the earlier one.
void InstallSectionDocuments(ReportKind kind, SectionKindDocuments documents) {
    InstalledKinds().Update(
        [&](KindTable& table) { table[KindCode(kind)] = std::move(documents); });
}

// The slot is copied out inside Update, so the caller keeps its own copy while another thread may
// install anew. The copied triggers span still views the installer's row array.
SectionKindDocuments InstalledSectionDocuments(ReportKind kind) {
    SectionKindDocuments documents;
    InstalledKinds().Update([&](const KindTable& table) { documents = table[KindCode(kind)]; });
    return documents;
}

namespace {

// Returns the first drawnFrom entry with the document's code, or nullptr; a document listed twice
// is judged by its first entry.
const SectionSources* SourcesOf(const SectionKindDocuments& kind, std::string_view code) {
    for (const SectionSources& document : kind.drawnFrom)
        if (document.code == code)
            return &document;
    return nullptr;
}

bool DrawsFrom(const SectionSources& document, std::string_view code) {
    return std::find(document.sources.begin(), document.sources.end(), code) !=
           document.sources.end();
}

// Draws the documents of the kind's trigger rows the filter takes, one
// suffix for the call: they differ by title only.
template <typename Filter>
void DrawRows(const SectionKindDocuments& kind, std::string_view format, ReportRun& run,
              Filter takes) {
    const bool word = IsWordFormat(format);
    const SectionBuilder& build = word ? kind.buildWord : kind.buildHtml;
    // A kind without a builder for the format, which includes an uninstalled kind, makes nothing
    // and takes no suffix.
    if (!build)
        return;
    const std::string suffix = SectionFileSuffix();
    const unsigned flag = word ? kWordEdition : kHtmlEdition;
    for (const SectionTriggerRow& row : kind.triggers) {
        // Rows are visited in table order. A row is skipped when its editions lack this format's
        // flag or the filter refuses it; for example, editions kWordEdition with format "3" skips
        // it.
        if ((row.editions & flag) == 0 || !takes(row))
            continue;
        // Checked before each document, so a stop ends the call between documents, and those
        // already made stay marked.
        if (run.StopRequested())
            return;
        const std::string fileName = SectionFileName(row.title, suffix, format);
        // Drawn from several sections, it may be drawn by several threads at
        // once: one at a time, so the one offered last read the run last.
        std::optional<CriticalSectionGuard> drawing;
        // Only documents listed in drawnFrom take the run's SourcedDocumentLock. The guard lives
        // to the end of this loop pass, so both the build and ShowSectionReady run under it.
        if (SourcesOf(kind, row.code))
            drawing.emplace(run.SourcedDocumentLock);
        // The builder gets the run's state, not the run. An exception from it leaves this row and
        // later ones unmarked, and leaves the loop.
        build(run.State(), row.code, fileName);
        // The rendered code travels with the call; the section tables' current
        // section may already belong to another thread's document.
        ShowSectionReady(run, row.code, fileName);
    }
}

} // namespace

void SectionDone(const SectionKindDocuments& kind, std::string_view format, ReportRun& run,
                 std::string_view code) {
    // Takes only the rows whose trigger equals code, so a code that is no trigger draws nothing.
    DrawRows(kind, format, run,
             [code](const SectionTriggerRow& row) { return code == row.trigger; });
}

void SectionRedrawn(const SectionKindDocuments& kind, std::string_view format, ReportRun& run,
                    std::string_view code) {
    // A row is taken only when its document draws from code, code is not its own trigger, and the
    // run reports that trigger as Had. For example, a totals document under trigger "T" drawing
    // from "C3" is redrawn for a late "C3" only once "T" was had.
    DrawRows(kind, format, run, [&kind, &run, code](const SectionTriggerRow& row) {
        const SectionSources* document = SourcesOf(kind, row.code);
        return document && code != row.trigger && DrawsFrom(*document, code) &&
               run.SectionHas(row.trigger) == SectionHaving::Had;
    });
}

// Each driver reads its kind's installed part anew on every call, so a kind installed later takes
// effect from the next stored section.
void KeySectionDoneWord(ReportRun& run, std::string_view code) {
    SectionDone(InstalledSectionDocuments(ReportKind::Topic), FormatWord, run, code);
}
void KeySectionDoneHtml(ReportRun& run, std::string_view code) {
    SectionDone(InstalledSectionDocuments(ReportKind::Topic), FormatHtmlFlash, run, code);
}
void PersonSectionDoneWord(ReportRun& run, std::string_view code) {
    SectionDone(InstalledSectionDocuments(ReportKind::Person), FormatWord, run, code);
}
void PersonSectionDoneHtml(ReportRun& run, std::string_view code) {
    SectionDone(InstalledSectionDocuments(ReportKind::Person), FormatHtmlFlash, run, code);
}
void OrgSectionDoneWord(ReportRun& run, std::string_view code) {
    SectionDone(InstalledSectionDocuments(ReportKind::Organisation), FormatWord, run, code);
}
void OrgSectionDoneHtml(ReportRun& run, std::string_view code) {
    SectionDone(InstalledSectionDocuments(ReportKind::Organisation), FormatHtmlFlash, run, code);
}
void SubjectSectionDoneWord(ReportRun& run, std::string_view code) {
    SectionDone(InstalledSectionDocuments(ReportKind::Discipline), FormatWord, run, code);
}
void SubjectSectionDoneHtml(ReportRun& run, std::string_view code) {
    SectionDone(InstalledSectionDocuments(ReportKind::Discipline), FormatHtmlFlash, run, code);
}

namespace {

using SectionDriver = void (*)(ReportRun&, std::string_view);
// The order of these arrays is the order the drivers run in: topic, person, organisation,
// discipline.
constexpr SectionDriver WordDrivers[] = {KeySectionDoneWord, PersonSectionDoneWord,
                                         OrgSectionDoneWord, SubjectSectionDoneWord};
constexpr SectionDriver HtmlDrivers[] = {KeySectionDoneHtml, PersonSectionDoneHtml,
                                         OrgSectionDoneHtml, SubjectSectionDoneHtml};

} // namespace

void RenderSectionDocuments(ReportRun& run, std::string_view code) {
    const std::string& format = run.Request.Format;
    // Any format other than Word or HTML returns before a driver runs.
    if (format != FormatWord && format != FormatHtmlFlash)
        return;
    const std::span<const SectionDriver> drivers =
        format == FormatWord ? std::span<const SectionDriver>(WordDrivers) : HtmlDrivers;
    // Drivers run one after another on the calling thread, so an exception from one leaves the
    // later kinds undrawn.
    for (SectionDriver driver : drivers)
        driver(run, code);
}

void RedrawDocumentsDrawingFrom(ReportRun& run, std::string_view code) {
    const std::string& format = run.Request.Format;
    if (format != FormatWord && format != FormatHtmlFlash)
        return;
    // Every kind is asked, in the same order as the drivers; only kinds whose drawnFrom has a
    // document drawing from code draw anything.
    for (ReportKind kind :
         {ReportKind::Topic, ReportKind::Person, ReportKind::Organisation, ReportKind::Discipline})
        SectionRedrawn(InstalledSectionDocuments(kind), format, run, code);
}

// Built once on first call; it opens the document and its body, which WordDocumentTail closes.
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
        "xml:space=\"preserve\">"
        // LibreOffice draws no table borders or cell shading in a document
        // without a styles element; an empty one leaves Word's defaults.
        "<w:styles/><w:body>";
    return head;
}

SectionDocument::SectionDocument(std::string_view format, std::vector<std::string> placeholderCodes)
    : format_(format) {
    // Head, one placeholder per code in the given order, then tail, each as one line of text_. An
    // empty code list gives a document with nothing to fill.
    const bool word = IsWordFormat(format);
    TStringList lines;
    lines.Add(word ? WordDocumentHead() : std::string(HtmlDocumentHead));
    for (const std::string& code : placeholderCodes)
        lines.Add(word ? WordPlaceholder(code) : BlockPattern(code));
    lines.Add(word ? WordDocumentTail : HtmlDocumentTail);
    text_ = lines.Text();
}

void SectionDocument::Replace(std::string_view pattern, std::string_view content) {
    // Every match is replaced, so a placeholder that appears twice is filled twice. A failing
    // replacement throws runtime_error before text_ is touched.
    const Regex regex = Regex::Compile(pattern);
    // Content goes in as it is: "$0" or "\" in an answer are text.
    RegexReplaceResult result = regex.ReplaceAll(text_, content);
    if (!result.ok())
        throw std::runtime_error("section document not filled: " + result.error);
    text_ = std::move(result.text);
}

void SectionDocument::FillWordPlaceholder(std::string_view code, std::string_view content,
                                          std::string_view cutMarker) {
    // The reply header is cut at cutMarker first; the cut content then goes the whole-content way,
    // so it is made safe as well.
    FillWordPlaceholderWhole(
        code, TMyFunRptMain3Common::SkipReplyHeader(content, ReplyHeaderMarker, cutMarker));
}

void SectionDocument::FillWordPlaceholderWhole(std::string_view code, std::string_view content) {
    // The service's markup is rebuilt by SafeWordFragment before it enters the document. When
    // nothing is left of it, EmptyWordContent stands in.
    const std::string safe = SafeWordFragment(content);
    Replace(WordPlaceholder(code), safe.empty() ? std::string_view(EmptyWordContent) : safe);
}

void SectionDocument::FillHtmlBlock(std::string_view code, std::string_view content, bool cut,
                                    std::string_view cutMarker) {
    const std::string body =
        cut ? TMyFunRptMain3Common::SkipReplyHeader(content, ReplyHeaderMarker, cutMarker)
            : std::string(content);
    // The body is inserted as given between fresh opening and end tags. The filled block therefore
    // still matches BlockPattern, and a second fill of the same code replaces it again.
    Replace(BlockPattern(code), BlockOpeningTag(code) + body + BlockEndTag(code));
}

void SectionDocument::FillHtmlChartBlock(std::string_view code, std::string_view content,
                                         std::string_view cssClass) {
    // Chart blocks are always cut at "<li>".
    const std::string body =
        TMyFunRptMain3Common::SkipReplyHeader(content, ReplyHeaderMarker, "<li>");
    Replace(BlockPattern(code), BlockOpeningTag(code, cssClass) + body + BlockEndTag(code));
}

void SectionDocument::FillChart(std::string_view code, std::string_view chartXml,
                                const ChartRecipe& recipe) {
    if (!IsWordFormat(format_)) {
        // HTML: the chart XML is UTF-8 encoded, then form-encoded, then query-escaped when the
        // recipe asks, and wrapped in the Flash chart object. The CSS class is taken from the raw
        // chart XML.
        std::string data = FormEncode(Utf8Encode(chartXml));
        TChartParams chart;
        chart.fvType = recipe.chartType;
        chart.fvTitle = recipe.seriesIds;
        chart.fvTitleCaption = recipe.seriesCaption;
        if (recipe.escapeQueryChars)
            data = EscapeQueryChars(data);
        chart.fvXmlStr = data;
        FillHtmlChartBlock(code, TMyFunFlash::FlashChartObject(chart),
                           TMyFunFlash::ChartCssClass(chartXml, recipe.chartType));
        return;
    }
    // A missing picture leaves the empty marker. The report makes its own
    // picture of the chart and tells it when that one is missing.
    FillWordPlaceholder(code, WordChartParagraph(code, chartXml, recipe), "<li>");
}

std::string WordChartParagraph(std::string_view code, std::string_view chartXml,
                               const ChartRecipe& recipe, bool* missing, std::string* failure) {
    TChartParams chart;
    chart.fvType = recipe.chartType;
    chart.fvTitle = recipe.seriesIds;
    chart.fvTitleCaption = recipe.seriesCaption;
    // Geometry may follow another type than the chart drawn. For example, chartType "3" with
    // geometryType "1" is sized as type "1" but drawn as type "3".
    const std::string sizeType =
        recipe.geometryType.empty() ? recipe.chartType : recipe.geometryType;
    const TChartGeometry geometry = TMyFunFlash::ChartGeometry(chartXml, sizeType, recipe.narrow);
    // The data is encoded as in the HTML branch, but never query-escaped.
    chart.fvXmlStr = FormEncode(Utf8Encode(chartXml));
    chart.fvChartWidth = geometry.Width;
    chart.fvChartHight = geometry.Height;
    chart.fvPlotRight = geometry.PlotRight;
    chart.fvPlotLeft = geometry.PlotLeft;
    chart.fvFileName = TMyFunFlash::ChartPictureFileName(code);
    // missing and failure are passed straight through; FillChart passes neither.
    return TMyFunFlash::PngChartWord(chart, missing, failure);
}

void SectionDocument::FillMissingChart(std::string_view code, const ChartRecipe& recipe) {
    // Both branches stand for a chart with no data: Word gets NoDataWordContent, and HTML gets the
    // note in the class ChartCssClass gives for empty XML.
    if (IsWordFormat(format_))
        FillWordPlaceholderWhole(code, NoDataWordContent);
    else
        FillHtmlChartBlock(code, MissingChartNote,
                           TMyFunFlash::ChartCssClass("", recipe.chartType));
}

void SectionDocument::FillTermChart(std::string_view code, std::string_view reply,
                                    const ChartRecipe& recipe) {
    // Only HTML with an empty reply stops here, with an empty block. Word with an empty reply
    // still goes through TermChartXml and FillChart.
    if (!IsWordFormat(format_) && reply.empty()) {
        FillHtmlChartBlock(code, "", TMyFunFlash::ChartCssClass("", recipe.chartType));
        return;
    }
    FillChart(code, TMyFunFlash::TermChartXml(reply), recipe);
}

void SectionDocument::Save(const TRptAnalyseGVar& run, const std::string& fileName,
                           std::string_view lineBreak) const {
    ReportRun& owner = RunOf(run);
    // The folder is joined to fileName with no separator added, so WinTmpPath must end in one for
    // the file to land inside it.
    const std::string folder = owner.WinTmpPath;
    if (folder.empty())
        throw std::runtime_error("no folder for section documents");
    // A lone CR or LF left in the content still breaks the line.
    TStringList lines;
    // CR LF pairs are replaced before SetText splits the text. With the default "", the document
    // becomes one line; for example, "a\r\nb" with lineBreak " " gives "a b".
    lines.SetText(ReplaceAll(text_, "\r\n", lineBreak));
    const std::string path = folder + fileName;
    // The run's own file from the start: even one written in part goes with it.
    owner.KeepWorkingFile(path);
    // A failed write throws with the full path, after the path was already kept by the run.
    if (!SaveUtf8File(path, lines.Text(), false))
        throw std::runtime_error("section document not written: " + path);
}

} // namespace korim
