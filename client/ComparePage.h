#pragma once
// The comparison page: two tables and two bar charts of the figures of two or
// more saved reports, as program text (gb2312 page).
#include "client/FigureWorkbook.h"
#include "common/settings/SharedRecords.h"

#include <string>
#include <vector>

namespace korim {

struct CompareData {
    int kind = 0;                   // report kind code of the first report
    std::vector<std::string> names; // display names, in list order
    TRecNineData rows;              // one totals row per report
    TRecFvNineData blocks;          // one five-year block per report that has one
    int firstYear = 0;              // oldest of the five years
};

std::string WriteCompareHead(const std::vector<std::string>& names);
std::string TotalCompareTable(const CompareData& data);
// The charts draw no bar for a count the report could not get
// ("未取得数据"): it is no count of 0.
std::string TotalCompareChart(const CompareData& data);
std::string FiveYearCompareTable(const CompareData& data);
std::string FiveYearCompareChart(const CompareData& data);
// What a comparison run read from the report files, in list order. A run
// that stops at a file without figures keeps what it read before it.
struct CompareRun {
    bool ok = false;
    std::string message; // why it stopped, for the user
    CompareData data;
    // Each five-year block with its own report's name and years.
    std::vector<FiveYearSeries> series;
};
CompareRun ReadComparison(const std::vector<std::string>& files);

// The whole page; section 2 only when every report has a five-year block.
std::string BuildComparePage(const CompareData& data);

} // namespace korim
