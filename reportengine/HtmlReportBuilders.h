#pragma once

// dispatch: TMyFunRptMain3Key and TMyFunRptMain3Org under their class names.
// The programs call it once at start-up; tests call it where they run whole
// reports through the report-run thread.
namespace korim {

void RegisterHtmlReportBuilders();

} // namespace korim
