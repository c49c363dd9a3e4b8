#include "reportengine/html/MyFunRptMain3OrgPng.h"

#include "reportengine/html/PictureEdition.h"

#include <string>
#include <vector>

namespace korim {

const HtmlReportKind& OrgPictureReport() {
    static const PictureEdition edition(
        OrgHtmlReport(), {OrgHtmlReport().plan.searchPageNo, false, OrgPictureRequestDump,
                          OrgPictureContentDump, [](std::vector<HtmlReportBlock>& table) {
                              // The profile from its list on, the name line above it cut.
                              BlockOf(table, "o1.1").cutMarker = "<li>";
                              // The patent types are drawn whenever their answer holds anything.
                              BlockOf(table, "o4.1.2").emptyXml = EmptyChartXml::Drawn;
                              // The five-year media chart: a line chart as high as a bar chart.
                              const std::string barChart = "2";
                              BlockOf(table, "o11.1").geometryType = barChart;
                          }});
    return edition.Kind();
}

TMyFunRptMain3OrgPng::TMyFunRptMain3OrgPng(std::shared_ptr<ReportRun> run)
    : THtmlReportFrame(std::move(run), OrgPictureReport()) {}

} // namespace korim
