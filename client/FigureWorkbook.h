#pragma once
// Report figures written as real spreadsheet files (.xlsx): the comparison's
// two sheets and a saved report's totals and five-year sheets.
#include "common/settings/SharedRecords.h"

#include <array>
#include <string>
#include <vector>

namespace korim {

// One report's five years of counts with the name and the years that label it.
struct FiveYearSeries {
    std::string name;
    std::array<int, 5> years{}; // oldest first
    TFvNineData block{};
};

// A workbook written, or why not: the system's reason when the file could not
// be written (the folder missing or refusing it), else the spreadsheet
// library's, as program text.
struct WorkbookWrite {
    bool written = false;
    std::string reason;
    explicit operator bool() const { return written; }
};

// The comparison: sheet "科研产出综合对比" (a row per report) and sheet
// "近5年科研产出对比" (a row per year and report).
WorkbookWrite WriteComparisonWorkbook(const std::string& path,
                                      const std::vector<std::string>& names,
                                      const TRecNineData& rows,
                                      const std::vector<FiveYearSeries>& series);

// One saved report: "综合科研产出" + n per totals row, then "近5年科研产出" + n
// per five-year block. Counts are link texts; a cell without a link gives "0",
// except one that says its count could not be had ("未取得数据", a text cell).
WorkbookWrite WriteReportWorkbook(const std::string& path, const std::string& name,
                                  const TRecNineData& rows,
                                  const std::vector<FiveYearSeries>& series);

} // namespace korim
