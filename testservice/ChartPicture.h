#pragma once
// The chart host's drawing: the picture a chart request asks for, drawn from
// the request's own values (its chart item XML, type, series captions, size
// and plot margins) with Cairo, as a PNG.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace korim::standin {

// One item of the chart item XML: its series ("1" for the document-type
// form), category and value. Texts are UTF-8, entities resolved.
struct ChartItem {
    std::string series;
    std::string category;
    double value = 0;
};

// The items of chart item XML in document order; a value that is no number
// counts 0. Also takes the XML still form-encoded, as the request carries it,
// and the ";lt;" spelling term charts use for an escaped "<".
std::vector<ChartItem> ReadChartItems(std::string_view xml);

// The chart as the request gives it (fields fvType, fvTitleCaption,
// fvXmlStr, fvChartWidth, fvChartHight, fvPlotLeft, fvPlotRight).
struct ChartDrawing {
    std::string type;                        // "1" lines, "2" pie, "3" (and any other) bars
    std::vector<std::string> seriesCaptions; // fvTitleCaption split at "##"
    std::vector<ChartItem> items;
    int width = 560;
    int height = 300;
    int plotLeft = 100;
    int plotRight = 120;
};

// The fields of a chart request made into a drawing; sizes that are missing
// or out of bounds take bounded defaults.
ChartDrawing ChartDrawingOf(const std::string& type, const std::string& captions,
                            const std::string& xml, const std::string& width,
                            const std::string& height, const std::string& plotLeft,
                            const std::string& plotRight);

// The PNG bytes of the drawing, width x height pixels; "" when Cairo fails.
std::string DrawChartPng(const ChartDrawing& chart);

// The drawing's pixels as 0xRRGGBB, row by row; empty when Cairo fails.
struct ChartPixels {
    int width = 0;
    int height = 0;
    std::vector<uint32_t> rgb;
    uint32_t At(int x, int y) const {
        return rgb[static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)];
    }
};
ChartPixels DrawChartPixels(const ChartDrawing& chart);

// The colour of the index-th series (lines) or category (pie) as 0xRRGGBB;
// bars are drawn in the first.
uint32_t ChartColour(size_t index);

} // namespace korim::standin
