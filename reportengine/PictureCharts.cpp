/*
 * Turns one block's chart XML into a picture element: it measures the chart from the XML, fills
 * TChartParams from the block, the encoded XML and that geometry, then has PngChartImg draw it.
 */
#include "reportengine/PictureCharts.h"

#include "reportmodel/MyFunFlash.h"

namespace korim {

HtmlChart PictureChart(std::string_view chartXml, const HtmlReportBlock& block,
                       const HtmlChartStyle& style) {
    // An empty geometryType falls back to chartType, so only blocks that set one are measured
    // differently.
    const std::string& geometryType =
        block.geometryType.empty() ? block.chartType : block.geometryType;
    const TChartGeometry geometry = TMyFunFlash::ChartGeometry(chartXml, geometryType, false);
    TChartParams chart;
    chart.fvType = block.chartType;
    chart.fvTitle = block.seriesIds;
    chart.fvTitleCaption = block.seriesCaption;
    chart.fvXmlStr = EncodedChartData(chartXml, style);
    chart.fvChartWidth = geometry.Width;
    chart.fvChartHight = geometry.Height;
    chart.fvPlotRight = geometry.PlotRight;
    chart.fvPlotLeft = geometry.PlotLeft;
    chart.fvFileName = TMyFunFlash::ChartPictureFileName(block.code);
    bool drawn = false;
    std::string picture = TMyFunFlash::PngChartImg(chart, &drawn);
    // A failed draw yields the note with the third field set to true; the picture text is dropped.
    if (!drawn)
        return {PictureMissingNote, PictureChartClass, true};
    // A picture element has no end tag in an HTML page.
    constexpr std::string_view EndTag = "</img>";
    if (picture.ends_with(EndTag))
        picture.resize(picture.size() - EndTag.size());
    return {std::move(picture), PictureChartClass, false};
}

} // namespace korim
