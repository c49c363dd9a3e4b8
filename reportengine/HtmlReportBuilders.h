#pragma once
// Plugs the HTML analysis builders into the report-run thread's dispatch
// under their class names: the topic, organisation and discipline reports
// with Flash charts (format "3") and with picture charts (format "4").
// The programs call it once at start-up; tests call it where they run whole
// reports through the report-run thread.
namespace korim {

void RegisterHtmlReportBuilders();

} // namespace korim
