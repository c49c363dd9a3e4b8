#pragma once
// The block tables of the HTML analysis reports as data: for every block of
// a report's template, in writing order, where its content comes from (a
// section's stored content or a text made from the run) and how it is put in
// (as text cut behind a reply header, as a chart, as a chart of a stored
// cluster answer), and whether the progress bar advances after it.
#include "reportmodel/SharedSectionFills.h"

#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace korim {

class TRptAnalyseGVar;
class THtmlReportTemplate;

enum class BlockFill {
    // The content cut behind its reply header (SkipReplyHeader with
    // "meta name=" and the block's cut marker); empty: the block stays.
    Text,
    // The same, written with the block's CSS class.
    ClassedText,
    // The content is chart XML: a chart, also over empty XML unless the
    // block's emptyXml says otherwise.
    Chart,
    // The content is a stored cluster answer drawn as a chart of its terms;
    // an empty answer leaves the block, and so may one without terms
    // (emptyXml).
    TermChart,
};

// What empty chart XML makes of a chart block.
enum class EmptyChartXml {
    Drawn,       // a chart without items
    LeavesBlock, // nothing: the block stays as the template has it
    // No item of the chart could be had (see MadeChartBlock): the block shows
    // the missing chart's note, and counts.
    Missing,
};

struct HtmlReportBlock {
    std::string code;
    BlockFill fill = BlockFill::Text;
    // The content; none: the stored content of the code.
    RunText make{};
    // Applied to the content before it is drawn (term charts: to the answer).
    ContentChange change = nullptr;
    // Term charts: applied to the chart XML made of the answer.
    ContentChange chartChange = nullptr;
    EmptyChartXml emptyXml = EmptyChartXml::Drawn;
    // Text: the marker the content is cut at ("": the content whole);
    // ClassedText: the class.
    std::string cutMarker = "<li>";
    std::string cssClass{};
    // Charts: fvType, fvTitle and fvTitleCaption.
    std::string chartType{};
    // Picture charts: the type the picture is sized by; empty: chartType.
    std::string geometryType{};
    std::string seriesIds{};
    std::string seriesCaption{};
    // The progress bar advances by one percent after this block.
    bool step = false;
    // A top-output table: the rankings it shows. A column that could not be
    // had makes the block a part of the report without data.
    RunRankings rankings = nullptr;
};

// --- rows ---
HtmlReportBlock TextBlock(std::string code, bool step = false);
HtmlReportBlock MadeBlock(std::string code, RunText make, bool step = false);
HtmlReportBlock ChartBlock(std::string code, std::string chartType, std::string seriesIds = {},
                           std::string seriesCaption = {}, bool step = false);
// A chart made from several parts of the run; `makeXml` gives "" only when
// none of them could be had, and the chart is then missing.
HtmlReportBlock MadeChartBlock(std::string code, RunText makeXml, std::string chartType);
HtmlReportBlock TermChartBlock(std::string code, std::string chartType, std::string seriesIds = {},
                               std::string seriesCaption = {}, ContentChange change = nullptr,
                               bool step = false);
// A text block whose content is written whole, not cut behind a reply header.
HtmlReportBlock WholeContent(HtmlReportBlock block);

// The trend chart of a ten-year section (yearly and cumulative counts).
HtmlReportBlock TrendChartBlock(std::string code);
// A chart of patent types, its type codes shown by name.
HtmlReportBlock PatentTypeChartBlock(std::string code);
// The top-output table of the organisations ranked in the run.
HtmlReportBlock OrgRankingBlock(std::string code);
// The top-output table of the persons ranked in the run; joined: each name's
// link joins its query to the report's with AND.
HtmlReportBlock PersonRankingBlock(std::string code, bool joined = true);
// The blocks of top-output tables a column of which could not be had.
std::vector<std::string> IncompleteRankingBlocks(std::span<const HtmlReportBlock> blocks,
                                                 const TRptAnalyseGVar& state);

// --- blocks every report has (x: the report's code letter) ---
// x0.1 today's date, x0.2 the data-source note, x0.3 the title block, x2.1.a
// the table of the nine document-type counts, x2.1.b their chart.
std::vector<HtmlReportBlock> HeadBlocks(std::string_view letter);
// A report's whole table: its head blocks with the profile block after the
// title block, then the rest in order.
std::vector<HtmlReportBlock> ReportBlocks(std::string_view letter, HtmlReportBlock profile,
                                          std::vector<HtmlReportBlock> rest);
// The block of a code in a table; throws std::logic_error when there is none.
HtmlReportBlock& BlockOf(std::vector<HtmlReportBlock>& blocks, std::string_view code);
// '<p class="date">' and today's date as "yyyy-mm-dd".
std::string ReportDateHtml();
// DataSourceNoteHtml without its heading "<h3>参照数据说明：</h3>" (any case).
std::string DataSourceNoteBody();

// How a report draws its charts.
struct HtmlChartStyle {
    // The form-encoded chart data also goes through EscapeQueryChars.
    bool escapeQueryChars = false;
    // Pictures drawn by the chart host (PictureCharts.h) instead of Flash objects.
    bool pictures = false;
};

// Chart XML as the chart movie and the chart host take it: UTF-8,
// form-encoded, and escaped once more where the style says so.
std::string ChartFormData(std::string_view chartXml, const HtmlChartStyle& style);

// The chart of a chart XML and its block's CSS class.
struct HtmlChart {
    std::string object;
    std::string cssClass;
};
HtmlChart FlashChart(std::string_view chartXml, const HtmlReportBlock& block,
                     const HtmlChartStyle& style);

// What a fill left undone, by code: the blocks that stay as the template has
// them, and the blocks that show the note of a chart picture that could not
// be made (PictureCharts.h).
struct HtmlFillGaps {
    std::vector<std::string> unfilled;
    std::vector<std::string> failedCharts;
    // Every block the template has, in table order.
    std::vector<std::string> present;
};

// Fills the template's blocks by the table, in order; step() runs after every
// block marked so. A block the template lacks is skipped and costs no chart
// request.
HtmlFillGaps FillReportBlocks(THtmlReportTemplate& page, std::span<const HtmlReportBlock> blocks,
                              const TRptAnalyseGVar& state, const HtmlChartStyle& style,
                              const std::function<void()>& step);

} // namespace korim
