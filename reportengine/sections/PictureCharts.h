#pragma once
// The chart pictures of the HTML analysis reports (format "4"): a chart is
// drawn by the chart host and the page shows the picture from the picture
// host. A picture the host could not make is shown as a short note instead of
// a broken picture, and the finished report says how many there are
// (FillGapsHint). The block tables draw their charts so (PictureChart), and
// so do the sections that make a picture themselves.
#include "reportmodel/SectionDocuments.h"

#include <string>
#include <string_view>

namespace korim {

struct TChartParams;

// The class of every chart block of a picture edition.
inline constexpr const char* PictureChartClass = "flainNull";

// Asks the chart host for the picture of a chart: its picture element, or
// MissingChartNote when the host did not make it.
std::string PictureChartElement(const TChartParams& chart);
// True when a block's content is, or holds, the note of a missing picture.
bool ShowsMissingChart(std::string_view content);

} // namespace korim
