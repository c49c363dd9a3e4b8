#pragma once
// The picture-chart editions of the HTML analysis reports (format "4"): each
// chart is drawn by the chart host and the page shows the picture from the
// picture host. A picture the host could not make is shown as a short note
// instead of a broken picture, and the finished report says how many there
// are (FillGapsHint).
#include "reportengine/html/HtmlReportBlocks.h"
#include "reportengine/html/HtmlReportTables.h"

#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace korim {

struct TChartParams;

// The class of every chart block of a picture edition.
inline constexpr const char* PictureChartClass = "flainNull";
// What stands in a chart block whose picture could not be made.
inline constexpr const char* MissingChartNote = "<p class=\"nochart\">图表暂不可用</p>";

// Asks the chart host for the picture of a chart: its picture element, or
// MissingChartNote when the host did not make it.
std::string PictureChartElement(const TChartParams& chart);
// True when a block's content is, or holds, the note of a missing picture.
bool ShowsMissingChart(std::string_view content);

// The picture chart of a block: sized by ChartGeometry (by the block's
// geometry type), named after the block's code, in the picture class.
HtmlChart PictureChart(std::string_view chartXml, const HtmlReportBlock& block,
                       const HtmlChartStyle& style);

// The block table of a picture edition made from its Flash edition's table:
// the trend picture a section made itself takes the picture class, and a
// term chart whose answer gives no chart data leaves its block as the
// template has it. (The charts themselves become pictures by the style.)
std::vector<HtmlReportBlock> PictureEditionBlocks(std::span<const HtmlReportBlock> flashBlocks);

// The picture edition of a Flash edition's report: the same template, plan,
// gap filler and hint of empty blocks, without the watch-list request; the
// blocks of PictureEditionBlocks, then changed by adjust.
struct PictureEditionOptions {
    int searchPageNo = 0;
    bool escapeQueryChars = false;
    const char* requestDumpName = nullptr;
    const char* contentDumpName = nullptr;
    std::function<void(std::vector<HtmlReportBlock>&)> adjust{};
};
class PictureEdition {
public:
    PictureEdition(const HtmlReportKind& flash, const PictureEditionOptions& options);
    PictureEdition(const PictureEdition&) = delete;
    PictureEdition& operator=(const PictureEdition&) = delete;
    const HtmlReportKind& Kind() const { return kind_; }

private:
    SectionPlan plan_;
    std::vector<HtmlReportBlock> blocks_;
    HtmlReportKind kind_;
};

} // namespace korim
