/*
 * Derives the picture edition of a Flash report kind. PictureEditionBlocks copies and retags the
 * blocks, and AdjustedBlocks then applies the caller's adjust. The constructor builds the
 * edition's kind from its own plan and block table, with a chart style made from the options.
 */
#include "reportengine/html/PictureEdition.h"

#include "reportengine/sections/PictureCharts.h"

namespace korim {

std::vector<HtmlReportBlock> PictureEditionBlocks(std::span<const HtmlReportBlock> flashBlocks) {
    std::vector<HtmlReportBlock> blocks(flashBlocks.begin(), flashBlocks.end());
    for (HtmlReportBlock& block : blocks) {
        if (block.fill == BlockFill::ClassedText)
            block.cssClass = PictureChartClass;
        else if (block.fill == BlockFill::TermChart)
            block.emptyXml = EmptyChartXml::LeavesBlock;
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

// plan_ and blocks_ are declared before kind_, so both are complete when kind_ is built from them.
// The plan keeps the Flash rows and dbQueriesAfter but takes the search page from the options and
// uses NoWatchRequest.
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
