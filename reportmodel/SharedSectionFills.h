#pragma once
// The terms the section-content tables of the report kinds are written in:
// a stored value as text or chart, texts made from the run, the chart cells,
// and the sections that several kinds show alike (document types, the title
// block, the top-output rankings). Each term gives the rendering of one
// format or of both.
#include "common/settings/SharedRecords.h"
#include "reportmodel/SectionContentTable.h"
#include "reportmodel/TopOutputTables.h"

#include <functional>
#include <string>
#include <string_view>

namespace korim {

class ReportRun;
class TRptAnalyseGVar;

// A change of the stored value before it is shown; nullptr keeps it.
using ContentChange = std::string (*)(std::string_view value);
// A text made from the run state.
using RunText = std::function<std::string(const TRptAnalyseGVar& run)>;

// --- text ---

// Word: the stored value (changed) replaces the placeholder from the cut
// marker on ("<w:p>" or "<li>").
SectionRendering WordText(std::string_view cutMarker, ContentChange change = nullptr);
// Word: the whole stored value (changed) replaces the placeholder.
SectionRendering WordWhole(ContentChange change = nullptr);
// HTML: the stored value (changed) fills the block, cut behind the reply
// header at cutMarker unless whole is set.
SectionRendering HtmlText(ContentChange change = nullptr, bool whole = false,
                          std::string_view cutMarker = "<li>");
// Both editions: a text made from the run, cut behind its reply header (Word
// at "<w:p>", HTML at "<li>"), or put whole.
SectionRendering MadeText(RunText make, bool whole = false);

// --- charts ---

// The recipe of a chart with its type, series ids and caption.
ChartRecipe Chart(std::string_view type, std::string_view ids = {}, std::string_view caption = {},
                  bool escapeQueryChars = false);

// A chart cell of the organisation and person kinds: Word draws the picture
// with chart type `type`, sized by the type `geometry` (narrow only for "2");
// HTML plays the Flash chart of the same type, its data also passed through
// EscapeQueryChars. Caption and series may be empty; plainFlash leaves both
// out of the Flash chart.
struct ChartCell {
    const char* geometry;
    const char* type;
    const char* caption;
    const char* series;
    bool plainFlash = false;
};
ChartRecipe PictureOf(const ChartCell& cell); // Word
ChartRecipe FlashOf(const ChartCell& cell);   // HTML
// The pie of two or three parts, captioned in Word only.
inline constexpr ChartCell PieCell = {"2", "2", "1", "1", true};

// When an HTML chart is left out: its block is then put empty, with the class
// of an empty chart. A Word chart without XML always gives the empty marker.
enum class EmptyChart {
    Drawn,       // never: an empty chart XML still gives a Flash object
    StoredEmpty, // when the stored value is empty
    ChartEmpty,  // when the chart XML made of it is empty
};
using ChartXmlMaker = std::function<std::string(std::string_view stored)>;

// The chart XML made from the stored value, drawn as the recipe says.
SectionRendering ChartOf(ChartRecipe recipe, ChartXmlMaker makeXml, EmptyChart empty);
// The stored value is the chart XML.
SectionRendering StoredChart(ChartRecipe recipe, EmptyChart empty = EmptyChart::Drawn);
// The stored value (changed; a change keeps an empty value empty) is a
// term-count reply drawn as chart.
SectionRendering StoredTermChart(ChartRecipe recipe, ContentChange change = nullptr);
// A term-count reply of patent type codes, drawn with the types' names.
SectionRendering PatentTypeChart(ChartRecipe recipe);

// The patent-type chart's category codes as captions ("myCategory="FMZL"" gives
// "myCategory="发明专利" "), ignoring case.
std::string PatentTypeCaptions(std::string_view chartXml);

// --- sections several kinds show alike ---

// The document-type counts of a kind (prefix "k", "s", "o" or "p"). Word holds
// the pie alone under the placeholder chartCode (empty: the section's own
// code); HTML holds the totals table (prefix + "2.1.a") and then the pie
// (prefix + "2.1.b"). The pie draws the counts had so far; with none it is a
// missing chart (SectionDocument::FillMissingChart).
SectionRendering DocTypeWord(std::string_view prefix, std::string_view chartCode = {});
SectionRendering DocTypeHtml(std::string_view prefix, bool escapeQueryChars);
// The document-type section of a kind (prefix + "2.1.9") draws the nine
// counts: it is drawn again when one of them is answered later.
SectionSources DocTypeSources(std::string_view prefix);

// The report's five elements as the title block of the format.
SectionRendering TitleBlock(std::string_view format);

// A top-output table of the run's rankings (OrgRankings or PersonRankings).
using RunRankings = TopOutputLists (*)(const TRptAnalyseGVar& run);
using TopOutputTable = std::string (*)(const TopOutputLists& lists, const TFiveElement& elements);
SectionRendering RankingText(RunRankings rankings, TopOutputTable table);
// The same for a table that works in the run (the Word tables).
using RunTopOutputTable = std::string (*)(ReportRun& run, const TopOutputLists& lists,
                                          const TFiveElement& elements);
SectionRendering RankingText(RunRankings rankings, RunTopOutputTable table);

// Media reports of the organisation and person kinds: the link targets of
// their w:dest attributes, up to the closing "\">", escaped for WordML.
std::string EscapeMediaLinks(std::string_view value);

// --- what the run holds ---

// The six column databases' organisation or person rankings, copied under the
// run's lock; a database whose ranking section is missing for the run that
// owns the state (ReportRun::RankingsMissing) is Missing.
TopOutputLists OrgRankings(const TRptAnalyseGVar& run);
TopOutputLists PersonRankings(const TRptAnalyseGVar& run);

} // namespace korim
