#pragma once
// The charts of the picture-chart editions (format "4"): the chart host draws
// each chart as a picture that the page loads from the picture host. A
// picture the host did not draw becomes a short note, so the page never
// shows a broken picture.
#include "reportengine/HtmlReportBlocks.h"

#include <string_view>

namespace korim {

// The CSS class of every chart block of a picture-chart edition.
inline constexpr const char* PictureChartClass = "flainNull";
// What stands in place of a picture the chart host did not draw.
inline constexpr const char* PictureMissingNote = "<p class=\"chartmissing\">图表暂不可用</p>";

// Asks the chart host for the block's chart, sized by the block's geometry
// type (its chart type when it names none), and returns the picture element
// or, failed, the note.
HtmlChart PictureChart(std::string_view chartXml, const HtmlReportBlock& block,
                       const HtmlChartStyle& style);

} // namespace korim
