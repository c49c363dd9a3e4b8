#pragma once
// Plugs the Word analysis builders into the report-run thread's dispatch
// under their class names. The programs call it once at start-up; tests call
// it where they run whole reports through the report-run thread.
namespace korim {

void RegisterWordReportBuilders();

} // namespace korim
