/*
 * Wraps the chart host's picture call, replacing an undrawn chart with a note that
 * ShowsMissingChart can later find by substring.
 */
#include "reportengine/sections/PictureCharts.h"

#include "reportmodel/MyFunFlash.h"

namespace korim {

std::string PictureChartElement(const TChartParams& chart) {
    bool drawn = false;
    std::string element = TMyFunFlash::PngChartImg(chart, &drawn);
    return drawn ? element : MissingChartNote;
}

bool ShowsMissingChart(std::string_view content) {
    return content.find(MissingChartNote) != std::string_view::npos;
}

} // namespace korim
