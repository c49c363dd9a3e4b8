#pragma once
// Plugs the classic generators into the report-run thread's dispatch under
// their class names: TRptMainFunction (combined report) and TRptMainFunOrg
// (single-element reports in the classic formats, the fund report in every
// format). RegisterHtmlReportBuilders calls it as well.
namespace korim {

void RegisterClassicReportBuilders();

} // namespace korim
