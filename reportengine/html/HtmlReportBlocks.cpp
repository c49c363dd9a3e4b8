/*
 * Makes the rows of the HTML report block tables and fills a loaded template from them. The row
 * makers only set HtmlReportBlock fields, and HeadBlocks and ReportBlocks join the shared head
 * rows with a report's own. FillReportBlocks walks a table in order: for each block the template
 * has, BlockContent reads the row's made or stored content, applies its changes and yields text or
 * a Flash or picture chart, and the fill records what stayed unfilled or shows a missing chart.
 */
#include "reportengine/html/HtmlReportBlocks.h"

#include "common/settings/Settings.h"
#include "common/text/TextHelpers.h"
#include "platform/Clock.h"
#include "platform/Text.h"
#include "reportengine/html/HtmlReportTemplate.h"
#include "reportengine/sections/PictureCharts.h"
#include "reportmodel/MyFunFlash.h"
#include "reportmodel/MyFunRptMain3Common.h"
#include "reportmodel/RptAnalyseGVar.h"
#include "reportmodel/TopOutputTables.h"

#include <stdexcept>
#include <utility>

namespace korim {

namespace {

// Passed with a row's cutMarker to SkipReplyHeader for Text and ClassedText rows.
constexpr const char* ReplyHeaderMarker = "meta name=";

std::string Changed(ContentChange change, std::string text) {
    return change ? change(text) : text;
}

// The picture chart of a block: sized by ChartGeometry (by the block's
// geometry type), named after the block's code, in the picture class.
HtmlChart PictureChart(std::string_view chartXml, const HtmlReportBlock& block,
                       const HtmlChartStyle& style) {
    // An empty geometryType falls back to chartType, so only rows that set it are sized
    // differently.
    const TChartGeometry geometry = TMyFunFlash::ChartGeometry(
        chartXml, block.geometryType.empty() ? block.chartType : block.geometryType, false);
    TChartParams chart;
    chart.fvType = block.chartType;
    chart.fvTitle = block.seriesIds;
    chart.fvTitleCaption = block.seriesCaption;
    // Encoded as for Flash, so escapeQueryChars also applies to pictures.
    chart.fvXmlStr = ChartFormData(chartXml, style);
    chart.fvChartWidth = geometry.Width;
    chart.fvChartHight = geometry.Height;
    chart.fvPlotRight = geometry.PlotRight;
    chart.fvPlotLeft = geometry.PlotLeft;
    chart.fvFileName = TMyFunFlash::ChartPictureFileName(block.code);
    return {PictureChartElement(chart), PictureChartClass};
}

HtmlChart DrawChart(std::string_view chartXml, const HtmlReportBlock& block,
                    const HtmlChartStyle& style) {
    return style.pictures ? PictureChart(chartXml, block, style)
                          : FlashChart(chartXml, block, style);
}

// A chart block over empty chart XML that is not drawn: the missing chart's
// note, or false when the block stays as the template has it.
bool EmptyChartContent(const HtmlReportBlock& block, const HtmlChartStyle& style,
                       std::string& content, std::string& cssClass) {
    // Callers get here only when emptyXml is not Drawn, so LeavesBlock returns false and the block
    // stays unfilled.
    if (block.emptyXml != EmptyChartXml::Missing)
        return false;
    content = MissingChartNote;
    // The Flash class is taken from empty XML here, as no chart is drawn.
    cssClass = style.pictures ? std::string(PictureChartClass)
                              : TMyFunFlash::ChartCssClass("", block.chartType);
    return true;
}

// The content of a block for its fill; false when the block stays as the
// template has it.
bool BlockContent(const HtmlReportBlock& block, const TRptAnalyseGVar& state,
                  const HtmlChartStyle& style, std::string& content, std::string& cssClass) {
    // A make function wins over stored content; every HeadBlocks row, for example, builds its text
    // from the run.
    const std::string source = block.make ? block.make(state) : state.Content(block.code);
    switch (block.fill) {
    case BlockFill::Text:
    case BlockFill::ClassedText:
        // The change runs on the whole reply before the cut; with the default "<li>" marker a
        // stored reply goes through SkipReplyHeader.
        content = block.cutMarker.empty()
                      ? Changed(block.change, source)
                      : TMyFunRptMain3Common::SkipReplyHeader(Changed(block.change, source),
                                                              ReplyHeaderMarker, block.cutMarker);
        cssClass = block.cssClass;
        break;
    case BlockFill::Chart: {
        // Empty XML: Drawn still draws an empty chart, LeavesBlock leaves the template's text,
        // Missing writes the note.
        if (source.empty() && block.emptyXml != EmptyChartXml::Drawn)
            return EmptyChartContent(block, style, content, cssClass);
        HtmlChart chart = DrawChart(Changed(block.change, source), block, style);
        content = std::move(chart.object);
        cssClass = std::move(chart.cssClass);
        break;
    }
    case BlockFill::TermChart: {
        // An empty answer never becomes a chart, whatever emptyXml says.
        if (source.empty())
            return false;
        // Order matters: change edits the answer, TermChartXml turns it into XML, then chartChange
        // edits that XML, as PatentTypeChartBlock's captions need.
        const std::string xml =
            Changed(block.chartChange, TMyFunFlash::TermChartXml(Changed(block.change, source)));
        // Empty XML made from a non-empty answer follows the same rule as a Chart row.
        if (xml.empty() && block.emptyXml != EmptyChartXml::Drawn)
            return EmptyChartContent(block, style, content, cssClass);
        HtmlChart chart = DrawChart(xml, block, style);
        content = std::move(chart.object);
        cssClass = std::move(chart.cssClass);
        break;
    }
    }
    // Text cut down to nothing, or an empty drawn object, counts as unfilled.
    return !content.empty();
}

} // namespace

HtmlReportBlock TextBlock(std::string code, bool step) {
    // Every other row maker builds on these defaults: a Text row cut at "<li>" with no make,
    // change or step.
    HtmlReportBlock block;
    block.code = std::move(code);
    block.step = step;
    return block;
}

HtmlReportBlock MadeBlock(std::string code, RunText make, bool step) {
    HtmlReportBlock block = TextBlock(std::move(code), step);
    block.make = std::move(make);
    return block;
}

HtmlReportBlock ChartBlock(std::string code, std::string chartType, std::string seriesIds,
                           std::string seriesCaption, bool step) {
    HtmlReportBlock block = TextBlock(std::move(code), step);
    block.fill = BlockFill::Chart;
    block.chartType = std::move(chartType);
    block.seriesIds = std::move(seriesIds);
    block.seriesCaption = std::move(seriesCaption);
    return block;
}

HtmlReportBlock MadeChartBlock(std::string code, RunText makeXml, std::string chartType) {
    HtmlReportBlock block = ChartBlock(std::move(code), std::move(chartType));
    block.make = std::move(makeXml);
    // So a makeXml that returns "" shows MissingChartNote instead of an empty chart.
    block.emptyXml = EmptyChartXml::Missing;
    return block;
}

HtmlReportBlock TermChartBlock(std::string code, std::string chartType, std::string seriesIds,
                               std::string seriesCaption, ContentChange change, bool step) {
    HtmlReportBlock block = ChartBlock(std::move(code), std::move(chartType), std::move(seriesIds),
                                       std::move(seriesCaption), step);
    // Built as a ChartBlock first so the series fields are set the same way; only fill and change
    // differ.
    block.fill = BlockFill::TermChart;
    block.change = change;
    return block;
}

HtmlReportBlock WholeContent(HtmlReportBlock block) {
    block.cutMarker.clear();
    return block;
}

HtmlReportBlock TrendChartBlock(std::string code) {
    // Both fields hold two entries separated by "##", one per series.
    return ChartBlock(std::move(code), "1", "1##2", "年发文量##累积发文量");
}

HtmlReportBlock PatentTypeChartBlock(std::string code) {
    HtmlReportBlock block = TermChartBlock(std::move(code), "2");
    // Set as chartChange, so the captions replace codes in the term-chart XML, not in the stored
    // answer.
    block.chartChange = &PatentTypeCaptions;
    return block;
}

HtmlReportBlock OrgRankingBlock(std::string code) {
    // OrgRankings runs here and again in IncompleteRankingBlocks, so the table and the
    // completeness check read the same source.
    HtmlReportBlock block = MadeBlock(std::move(code), [](const TRptAnalyseGVar& state) {
        return TopOutputTableHtml(OrgRankings(state), state.Elements());
    });
    block.rankings = OrgRankings;
    return block;
}

HtmlReportBlock PersonRankingBlock(std::string code, bool joined) {
    HtmlReportBlock block = MadeBlock(std::move(code), [joined](const TRptAnalyseGVar& state) {
        return joined ? TopOutputTableHtmlAnd(PersonRankings(state), state.Elements())
                      : TopOutputTableHtml(PersonRankings(state), state.Elements());
    });
    block.rankings = PersonRankings;
    return block;
}

std::vector<std::string> IncompleteRankingBlocks(std::span<const HtmlReportBlock> blocks,
                                                 const TRptAnalyseGVar& state) {
    std::vector<std::string> codes;
    for (const HtmlReportBlock& block : blocks)
        if (block.rankings && HasMissingColumn(block.rankings(state)))
            codes.push_back(block.code);
    return codes;
}

std::string ReportDateHtml() {
    return "<p class=\"date\">" + DateToStr(Now()) + "</p>";
}

std::string DataSourceNoteBody() {
    return ReplaceAll(DataSourceNoteHtml.Get(), "<h3>参照数据说明：</h3>", "", true);
}

std::vector<HtmlReportBlock> HeadBlocks(std::string_view letter) {
    // Copied so the lambdas capture x by value; a captured string_view could dangle. With letter
    // "s" the codes are s0.1 to s2.1.b.
    const std::string x(letter);
    return {
        MadeBlock(x + "0.1", [](const TRptAnalyseGVar&) { return ReportDateHtml(); }),
        MadeBlock(x + "0.2", [](const TRptAnalyseGVar&) { return DataSourceNoteBody(); }),
        MadeBlock(x + "0.3",
                  [](const TRptAnalyseGVar& state) {
                      const TFiveElement& e = state.Elements();
                      return TMyFunRptMain3Common::TitleBlockHtml(
                          e.OrgText, e.PersonText, e.TopicText, e.FundText, e.DisciplineText,
                          state.OrgNames());
                  }),
        MadeBlock(x + "2.1.a",
                  [x](const TRptAnalyseGVar& state) {
                      return TMyFunFlash::SectionTotalTableHtml(state, x);
                  }),
        MadeChartBlock(
            x + "2.1.b",
            [x](const TRptAnalyseGVar& state) { return TMyFunFlash::DocTypeChartXml(state, x); },
            "2"),
    };
}

std::vector<HtmlReportBlock> ReportBlocks(std::string_view letter, HtmlReportBlock profile,
                                          std::vector<HtmlReportBlock> rest) {
    // Index 3 relies on HeadBlocks returning its five rows in this order; with "s" the table
    // starts s0.1, s0.2, s0.3, s1.1, s2.1.a.
    std::vector<HtmlReportBlock> blocks = HeadBlocks(letter);
    // x0.1 to x0.3 come before the profile, x2.1.a and x2.1.b after it.
    blocks.insert(blocks.begin() + 3, std::move(profile));
    blocks.insert(blocks.end(), std::make_move_iterator(rest.begin()),
                  std::make_move_iterator(rest.end()));
    return blocks;
}

HtmlReportBlock& BlockOf(std::vector<HtmlReportBlock>& blocks, std::string_view code) {
    // Exact, case-sensitive match, and the first of duplicate codes wins; the reference points
    // into the vector and is lost if it reallocates.
    for (HtmlReportBlock& block : blocks)
        if (block.code == code)
            return block;
    throw std::logic_error("no block " + std::string(code) + " in the table");
}

std::string ChartFormData(std::string_view chartXml, const HtmlChartStyle& style) {
    // Order matters: UTF-8 first, then form encoding, and the extra escape acts on the
    // form-encoded text.
    const std::string data = FormEncode(Utf8Encode(chartXml));
    return style.escapeQueryChars ? EscapeQueryChars(data) : data;
}

HtmlChart FlashChart(std::string_view chartXml, const HtmlReportBlock& block,
                     const HtmlChartStyle& style) {
    TChartParams chart;
    chart.fvType = block.chartType;
    chart.fvTitle = block.seriesIds;
    chart.fvTitleCaption = block.seriesCaption;
    chart.fvXmlStr = ChartFormData(chartXml, style);
    // Unlike picture charts, whose class is fixed, the Flash class depends on the XML as well as
    // the chart type.
    return {TMyFunFlash::FlashChartObject(chart),
            TMyFunFlash::ChartCssClass(chartXml, block.chartType)};
}

HtmlFillGaps FillReportBlocks(THtmlReportTemplate& page, std::span<const HtmlReportBlock> blocks,
                              const TRptAnalyseGVar& state, const HtmlChartStyle& style,
                              const std::function<void()>& step) {
    HtmlFillGaps gaps;
    for (const HtmlReportBlock& block : blocks) {
        std::string content, cssClass;
        // Rows whose code the template lacks are neither drawn nor listed in present.
        if (page.HasBlock(block.code)) {
            gaps.present.push_back(block.code);
            if (BlockContent(block, state, style, content, cssClass))
                page.FillBlock(block.code, content, cssClass);
            else
                gaps.unfilled.push_back(block.code);
            // A section may have made a picture itself, so the filled text is
            // what tells.
            if (ShowsMissingChart(content))
                gaps.failedCharts.push_back(block.code);
        }
        // Runs for marked rows even when the template lacks the block, so the number of steps is
        // fixed by the table alone.
        if (block.step && step)
            step();
    }
    return gaps;
}

} // namespace korim
