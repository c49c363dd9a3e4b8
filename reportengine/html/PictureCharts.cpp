/*
 * Turns report blocks into picture charts and derives a picture edition from a Flash edition's
 * report kind. PictureChart fills TChartParams from the block and from the geometry TMyFunFlash
 * computes. PictureChartElement puts MissingChartNote in place of a picture that was not drawn,
 * and ShowsMissingChart later finds that note. PictureEdition copies the Flash blocks and retags
 * them with PictureEditionBlocks, then lets the options adjust them and builds its kind from its
 * own plan and blocks.
 */
#include "reportengine/html/PictureCharts.h"

#include "reportmodel/MyFunFlash.h"

namespace korim {

std::string PictureChartElement(const TChartParams& chart) {
    // Starts false, so the note is returned unless PngChartImg reports a drawn picture, whatever
    // text it returned.
    bool drawn = false;
    std::string element = TMyFunFlash::PngChartImg(chart, &drawn);
    return drawn ? element : MissingChartNote;
}

bool ShowsMissingChart(std::string_view content) {
    // A substring search: content that only holds the note among other text counts too, and empty
    // content gives false.
    return content.find(MissingChartNote) != std::string_view::npos;
}

HtmlChart PictureChart(std::string_view chartXml, const HtmlReportBlock& block,
                       const HtmlChartStyle& style) {
    const TChartGeometry geometry = TMyFunFlash::ChartGeometry(
        chartXml, block.geometryType.empty() ? block.chartType : block.geometryType, false);
    TChartParams chart;
    chart.fvType = block.chartType;
    chart.fvTitle = block.seriesIds;
    chart.fvTitleCaption = block.seriesCaption;
    chart.fvXmlStr = ChartFormData(chartXml, style);
    chart.fvChartWidth = geometry.Width;
    chart.fvChartHight = geometry.Height;
    chart.fvPlotRight = geometry.PlotRight;
    chart.fvPlotLeft = geometry.PlotLeft;
    chart.fvFileName = TMyFunFlash::ChartPictureFileName(block.code);
    return {PictureChartElement(chart), PictureChartClass};
}

std::vector<HtmlReportBlock> PictureEditionBlocks(std::span<const HtmlReportBlock> flashBlocks) {
    std::vector<HtmlReportBlock> blocks(flashBlocks.begin(), flashBlocks.end());
    // A copy, so the Flash edition's table stays as it was; blocks of other fills pass through
    // unchanged.
    for (HtmlReportBlock& block : blocks) {
        if (block.fill == BlockFill::ClassedText)
            block.cssClass = PictureChartClass;
        else if (block.fill == BlockFill::TermChart)
            block.needsChartXml = true;
    }
    return blocks;
}

namespace {

std::vector<HtmlReportBlock> AdjustedBlocks(std::span<const HtmlReportBlock> flashBlocks,
                                            const PictureEditionOptions& options) {
    std::vector<HtmlReportBlock> blocks = PictureEditionBlocks(flashBlocks);
    if (options.adjust)
        options.adjust(blocks);
    return blocks;
}

} // namespace

PictureEdition::PictureEdition(const HtmlReportKind& flash, const PictureEditionOptions& options)
    : plan_{flash.plan.rows, options.searchPageNo, flash.plan.dbQueriesAfter, NoWatchRequest},
      blocks_(AdjustedBlocks(flash.blocks, options)), kind_{flash.templateName,
                                                            plan_,
                                                            flash.refill,
                                                            blocks_,
                                                            HtmlChartStyle{options.escapeQueryChars,
                                                                           true},
                                                            options.requestDumpName,
                                                            options.contentDumpName} {}

} // namespace korim
