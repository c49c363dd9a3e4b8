#pragma once
// The picture-chart editions of the HTML analysis reports (format "4"): the
// report of a Flash edition with every chart drawn as a picture by the chart
// host (PictureCharts.h).
#include "reportengine/html/HtmlReportBlocks.h"
#include "reportengine/html/HtmlReportTables.h"

#include <functional>
#include <span>
#include <vector>

namespace korim {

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
