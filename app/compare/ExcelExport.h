#pragma once
// The spreadsheet exports: the figures of the last comparison, and those of one
// saved report. The workbook is written as an .xlsx file in the temporary
// report folder and handed to the desktop's spreadsheet program, where the
// user saves it. The export's error box is for a workbook that could not be
// written, and names it with the system's reason; one that was written but
// that no program opens is told so, with where it lies, since the figures are
// then not lost.
#include "client/ComparePage.h"

#include <string>

namespace korim {

// The comparison's figures; true when the file was written and handed to the
// desktop.
bool ExportComparisonToExcel(const CompareRun& run, const std::string& folder);

// One saved report's figures (classic reports only carry them).
bool ExportReportToExcel(const std::string& reportFile, const std::string& folder);

} // namespace korim
