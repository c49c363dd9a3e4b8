#pragma once
// Plugs the HTML analysis builders into the report-run thread's dispatch
// under their class names: the topic, organisation, discipline and person
// reports with Flash charts (format "3") and with picture charts (format "4"),
// and the classic generators.
// The programs call it once at start-up; tests call it where they run whole
// reports through the report-run thread.
namespace korim {

void RegisterHtmlReportBuilders();

} // namespace korim
