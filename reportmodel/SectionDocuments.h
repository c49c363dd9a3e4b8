#pragma once
// Section documents: while an analysis report runs in format "3" (HTML) or "5"
// (Word), every stored section is rendered as a small document of its own in
// the run's WinTmpPath, and its row in the run's process grid then offers a
// preview of it.
//
// A driver maps a stored section code through its kind's trigger table to the
// documents to render, names each file, has the kind's builder write it and
// marks the grid row. Builders use SectionDocument: the document text of an
// format with its placeholders, the fill steps, the two chart recipes and the
// one-line UTF-8 save.
//
// Drivers and builders run on the section threads, many at once; they share
// nothing but what they read. An error while a document is built or written
// throws out of the builder and the driver, leaving the later documents of
// that call unmade and their rows unmarked, for the section thread to handle.
#include "common/settings/ReportCodes.h"
#include "reportmodel/SectionTables.h"

#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace korim {

class ReportRun;
class TRptAnalyseGVar;

// Section documents exist in two format codes: FormatWord (WordprocessingML
// 2003, ".doc") and FormatHtmlFlash (HTML, ".htm").
inline bool IsWordFormat(std::string_view format) {
    return format == FormatWord;
}

// Where a WordML document's content has nothing to show.
inline constexpr const char* EmptyWordContent = "<w:p><w:r><w:t>空</w:t></w:r></w:p>";

// What a report shows for a section, or a count, it could not get (its
// requests failed, or it stored nothing): never "空" or "0", which are what
// the service answered.
inline constexpr const char* NoDataText = "未取得数据";
inline constexpr const char* NoDataWordContent = "<w:p><w:r><w:t>未取得数据</w:t></w:r></w:p>";
// A count cell's run: its text in a CDATA section like every count cell's,
// since readers of a Word report's totals take one CDATA section per database.
inline constexpr const char* NoDataWordRun = "<w:r><w:t><![CDATA[未取得数据]]></w:t></w:r>";
inline constexpr const char* NoDataHtmlContent = "<p class=\"empty\">未取得数据</p>";
// What stands for a chart the service answered without an item to draw.
inline constexpr const char* EmptyHtmlContent = "<p class=\"empty\">空</p>";
// What stands in an HTML chart block whose chart could not be drawn: its
// picture could not be made, or no item of its data could be had.
inline constexpr const char* MissingChartNote = "<p class=\"nochart\">图表暂不可用</p>";

// --- trigger tables ---
// A trigger's documents are its rows in table order: the first row's code is
// the trigger itself, further rows are sections the same answer completes.
// editions: kWordEdition and/or kHtmlEdition (SectionTables.h).
struct SectionTriggerRow {
    const char* trigger;
    const char* code;
    const char* title; // completion title: the file name's start
    unsigned editions;
};

// --- file names ---
// "_", the clock's milliseconds since start and a random number from 0 to
// 999999, both decimal without leading zeros. One per driver call.
std::string SectionFileSuffix();
// title + suffix + ".doc" (format "5") or ".htm" (format "3").
std::string SectionFileName(std::string_view title, std::string_view suffix,
                            std::string_view format);

// --- drivers ---
// Builds and saves the document of a code under a file name (without folder).
// A builder that does not know the code writes nothing.
using SectionBuilder = std::function<void(const TRptAnalyseGVar& run, const std::string& code,
                                          const std::string& fileName)>;

// A document that draws other sections' answers besides its trigger's (the
// document-type pie and totals draw the nine counts): the document's code (a
// code of the trigger table) and the sections it draws from.
struct SectionSources {
    std::string code;
    std::vector<std::string> sources;
};

// A report kind's part: its trigger table and its builder per format (an
// format without builder makes no documents), and its documents drawn from
// other sections.
struct SectionKindDocuments {
    std::span<const SectionTriggerRow> triggers;
    SectionBuilder buildWord;
    SectionBuilder buildHtml;
    std::vector<SectionSources> drawnFrom{};
};

// The kinds' parts, installed by their content code before a report runs
// (the organisation, person, topic and discipline kinds). Until then a kind
// makes no documents.
void InstallSectionDocuments(ReportKind kind, SectionKindDocuments documents);
SectionKindDocuments InstalledSectionDocuments(ReportKind kind);

// The driver: one suffix for the call; for each document of the code's
// trigger in the format: file name, builder (with the run's state), then the
// grid row of that document's code is marked (ShowSectionReady). A code that
// is no trigger does nothing, and so does a stopped run. A document drawn
// from other sections is drawn and offered by one call of the run at a time,
// so the one offered last has read the run last.
void SectionDone(const SectionKindDocuments& kind, std::string_view format, ReportRun& run,
                 std::string_view code);
// The same for a section decided after documents drawn from it may have been
// drawn (a restart answered it, say): each document of the
// kind in the format that draws from code is drawn again as above, when the
// run has the document's trigger; one whose trigger the run does not have
// yet draws code when its own thread draws it. The trigger's own documents
// are not drawn again. Nothing for a stopped run.
void SectionRedrawn(const SectionKindDocuments& kind, std::string_view format, ReportRun& run,
                    std::string_view code);

// The drivers of the kinds (topic "Key", person, organisation, discipline
// "Subject") in the two formats: SectionDone with the installed kind.
void KeySectionDoneWord(ReportRun& run, std::string_view code);
void KeySectionDoneHtml(ReportRun& run, std::string_view code);
void PersonSectionDoneWord(ReportRun& run, std::string_view code);
void PersonSectionDoneHtml(ReportRun& run, std::string_view code);
void OrgSectionDoneWord(ReportRun& run, std::string_view code);
void OrgSectionDoneHtml(ReportRun& run, std::string_view code);
void SubjectSectionDoneWord(ReportRun& run, std::string_view code);
void SubjectSectionDoneHtml(ReportRun& run, std::string_view code);

// What a section thread calls after storing its answer: for the run's format
// code, Word ("5") or HTML ("3"), the four drivers of that format in the
// order topic, person, organisation, discipline; none for any other format.
void RenderSectionDocuments(ReportRun& run, std::string_view code);
// What a section thread calls once it ended: SectionRedrawn in the
// four kinds, for the run's format code as above. Every preview drawn from a
// section that was answered late then shows what the report shows.
void RedrawDocumentsDrawingFrom(ReportRun& run, std::string_view code);

// --- the document of one builder call ---

// How a chart is drawn; the content table of the section says.
struct ChartRecipe {
    std::string chartType;     // fvType: "1", "2" or "3"
    std::string seriesIds;     // fvTitle, e.g. "1##2"; may be empty
    std::string seriesCaption; // fvTitleCaption; may be empty
    // Word: the type ChartGeometry sizes the picture by (empty: chartType) and
    // its narrow flag.
    std::string geometryType;
    bool narrow = true;
    // HTML: the form-encoded data also goes through EscapeQueryChars.
    bool escapeQueryChars = false;
};

// The WordML picture paragraph of a chart drawn by the chart host, its
// picture named after the code; "" when there is nothing to draw (no chart
// data, or a chart without an item) or the picture could not be had (then
// `missing` is set and `failure` says why, see PngChartWord).
std::string WordChartParagraph(std::string_view code, std::string_view chartXml,
                               const ChartRecipe& recipe, bool* missing = nullptr,
                               std::string* failure = nullptr);

class SectionDocument {
public:
    // The document text of a format: head, placeholders, tail. Format "5"
    // holds the placeholder paragraph of each code, format "3" the block
    // pattern of each code (usually one code: the section's own).
    SectionDocument(std::string_view format, std::vector<std::string> placeholderCodes);

    const std::string& Format() const { return format_; }
    // The document text: its lines, each followed by CR LF.
    const std::string& Text() const { return text_; }

    // Format "5": the content, cut behind the reply header at cutMarker
    // ("<w:p>" or "<li>"), replaces the code's placeholder; an empty content
    // becomes EmptyWordContent. Content is inserted literally.
    void FillWordPlaceholder(std::string_view code, std::string_view content,
                             std::string_view cutMarker);
    // Format "5" without the cut: the whole content replaces the code's
    // placeholder; an empty content becomes EmptyWordContent.
    void FillWordPlaceholderWhole(std::string_view code, std::string_view content);
    // Format "3": the code's block pattern becomes the opening tag, the
    // content and the closing tag; with cut, the content is first cut behind the
    // reply header at cutMarker. An empty content leaves an empty block.
    void FillHtmlBlock(std::string_view code, std::string_view content, bool cut,
                       std::string_view cutMarker = "<li>");
    // The same with cut at "<li>" and the CSS class on the opening tag.
    void FillHtmlChartBlock(std::string_view code, std::string_view content,
                            std::string_view cssClass);

    // Charts. Format "3": the Flash chart block; format "5": the picture
    // chart paragraph (an empty chart XML gives EmptyWordContent). The
    // picture file name carries the code.
    void FillChart(std::string_view code, std::string_view chartXml, const ChartRecipe& recipe);
    // A chart no item of which could be had, as the report shows it: format
    // "3" the missing chart's note in the class of an empty chart, format
    // "5" NoDataWordContent.
    void FillMissingChart(std::string_view code, const ChartRecipe& recipe);
    // A stored Termset reply as chart: its terms become the chart XML first.
    // Format "3" with an empty reply gives an empty chart block.
    void FillTermChart(std::string_view code, std::string_view reply, const ChartRecipe& recipe);

    // Writes the document to the WinTmpPath of the run that owns the run state
    // + fileName as one line of UTF-8 (no byte-order mark) followed by CR LF:
    // every CR LF pair becomes lineBreak (the organisation's documents keep a
    // blank for most codes); a lone CR or LF in the content still starts a new
    // line. Throws std::runtime_error when the file cannot be written or the
    // run state belongs to no run.
    void Save(const TRptAnalyseGVar& run, const std::string& fileName,
              std::string_view lineBreak = "") const;

private:
    void Replace(std::string_view pattern, std::string_view content);

    std::string format_;
    std::string text_;
};

// The document heads and tails of both editions.
const std::string& WordDocumentHead();
inline constexpr const char* WordDocumentTail = "</w:body></w:wordDocument> ";
inline constexpr const char* HtmlDocumentHead =
    "<HTML> <head> <meta charset=\"utf-8\"> </head> <body>";
inline constexpr const char* HtmlDocumentTail = "</BODY> </HTML>";

} // namespace korim
