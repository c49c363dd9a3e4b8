#pragma once
// The ten-year trend of a cluster section: the yearly counts of a cluster
// reply with their running total, shown as a table of year, count, cumulative
// count and growth (HTML, or WordML for the Word format) and as a chart.
#include <string>
#include <string_view>
#include <vector>

namespace korim {

// One year of a trend: its count and the cumulative count up to it (decimal).
struct TrendRow {
    std::string Count;
    std::string Cumulative;
};

// The year counts of a ten-year cluster reply: the first child's text of
// every TP element, trimmed ("0" when empty), with the running total. False
// when the reply is no XML or holds a count that is no number; the rows then
// hold what was read before.
bool ReadTrendRows(std::string_view reply, std::vector<TrendRow>& rows);

// The growth of a year: its count divided by the cumulative count of the year
// before, as a whole percent ("167%"); "0%" below half a percent and where
// the year before has no cumulative count (the first year), so it never
// divides by zero.
std::string TrendGrowth(std::string_view count, std::string_view previousCumulative);

// Exactly ten rows for the years from baseYear on; a year beyond the rows has
// empty cells.
std::string TrendTableHtml(int baseYear, const std::vector<TrendRow>& rows);
// One row per table row, at most ten, years counting up from firstYear.
std::string TrendTableWord(int firstYear, const std::vector<TrendRow>& rows);

} // namespace korim
