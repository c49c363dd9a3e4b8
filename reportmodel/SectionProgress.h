#pragma once
// Marking a finished section in the process grid of its run.
#include "common/settings/ReportCodes.h"

#include <string>
#include <string_view>

namespace korim {

class ReportRun;

// Marks the grid row of a section of a report kind and format code ready: the
// row's line of the run's PreviewFileList becomes the document's bare file
// name, column 1 the ready picture and column 2 the preview link. A code
// without a row, a kind without tables or a format other than "3" and "5"
// change nothing. So does a run that is stopped, or whose grid has been filled
// for another run since. A section whose requests failed on the calling
// thread (ThreadRequestsFailed) keeps its row waiting, with the document's
// name stored: the run's end decides how the row is shown. Carried out on the
// user-interface thread; the caller waits for it.
void MarkSectionReady(ReportRun& run, std::string_view code, ReportKind kind,
                      std::string_view format, const std::string& fileName);

// MarkSectionReady with the run's report kind and format code.
void ShowSectionReady(ReportRun& run, std::string_view code, const std::string& fileName);

} // namespace korim
