#pragma once
// Starts a report run in a test the way the report-run thread does for the
// formats "3", "4" and "5", until the real run thread exists.
#include "common/settings/SharedRecords.h"

#include <memory>
#include <string>

namespace korim {
class MainWindow;
class TMyFunRptMain3Common;
class TRptAnalyseGVar;
} // namespace korim

namespace korim::test {

struct ReportRun {
    std::shared_ptr<TRptAnalyseGVar> State;
    std::shared_ptr<TMyFunRptMain3Common> Common;
};

// On the UI thread: the window records the kind and format and clears its
// process grid; then a fresh run state is reset and published with its
// fragments object, the five elements set (the person without "(" and ")"),
// RptProgressBase set to 0 and the process grid filled from the section table.
ReportRun StartReportRun(MainWindow& window, const TFiveElement& inputs, int kind,
                         const std::string& format);

} // namespace korim::test
