#pragma once
// The classic generator's five-year counts and searches of the nine literature
// databases, and the HTML tables and bar charts built from them and from a
// subject's nine totals. Counts become links into the service's search pages.
//
// All fragments are program text (GBK) carrying the class names of the report
// page's style sheet.
#include "platform/Guarded.h"

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace korim {

// The nine literature databases in the column order of every table and chart.
struct DocumentDatabase {
    const char* name;    // service database name, e.g. "MDS_qikan"
    const char* caption; // column caption, e.g. "期刊"
    const char* code;    // database code, e.g. "204"
};
extern const std::array<DocumentDatabase, 9> DocumentDatabases;

// The databases, in DocumentDatabases order, whose requests failed: their
// columns read "未取得数据" and draw no bar, since a count the service never
// gave is not a 0.
using FailedDatabases = std::array<bool, 9>;

// Count 1 is the current year's, count 5 that of four years before. The name
// is stored lower-cased.
struct lastFiveYearData {
    std::string DbName;
    std::array<std::int32_t, 5> Counts{};
};
// Query 1 is the search of the current year, query 5 that of four years back.
struct lastFiveYearDataQry {
    std::string DbName;
    std::array<std::string, 5> Queries;
};

using FiveYearCountTable = std::array<lastFiveYearData, 9>;
using FiveYearQueryTable = std::array<lastFiveYearDataQry, 9>;

// The two tables of one report run. Entry i belongs to DocumentDatabases[i].
// The workers of a pass store their own entries at once, so both tables sit
// behind a lock.
struct FiveYearTables {
    Guarded<FiveYearCountTable> LastFiveYearCounts;
    Guarded<FiveYearQueryTable> LastFiveYearQueries;
    // The databases whose five-year counts the service did not give.
    Guarded<FailedDatabases> Unfetched;
};

// Every entry gets an empty name and five counts 0.
void ClearFiveYearData(Guarded<FiveYearCountTable>& table);
// The database the name names (as in SetFiveYearCounts) has no counts: its
// columns read "未取得数据" until the tables' Unfetched mask is cleared.
void MarkFiveYearCountsMissing(FiveYearTables& tables, std::string_view dbName);
// Store under the database the name names (lower-cased, cut at the first ",");
// a name outside the nine changes nothing.
void SetFiveYearCounts(FiveYearTables& tables, std::string_view dbName, std::int32_t count1,
                       std::int32_t count2, std::int32_t count3, std::int32_t count4,
                       std::int32_t count5);
void SetFiveYearQueries(FiveYearTables& tables, std::string_view dbName, std::string_view query1,
                        std::string_view query2, std::string_view query3, std::string_view query4,
                        std::string_view query5);

// Year slots run in calendar order: slot 1 is the oldest year (count 5), slot 5
// the current one (count 1). A name no entry holds or a slot outside 1..5 gives
// 0 / "0"; a stored -1 reads as 0 / "0".
std::int32_t GetFiveYearCount(const FiveYearTables& tables, std::string_view dbName, int slot);
std::string GetFiveYearQuery(const FiveYearTables& tables, std::string_view dbName, int slot);

// The largest stored count, at least 1.
std::int32_t MaxFiveYearCount(const FiveYearTables& tables);
bool AnyNonZero(const std::array<std::int32_t, 9>& counts);

// CSS height of a bar: "1px" for a zero scale or a bar that rounds to 0,
// otherwise the rounded percentage of the scale followed by "%".
std::string BarHeightText(std::int32_t value, std::int32_t scale);
// The same number in pixels of a 100-pixel column ("91px", "1px"): the bars of
// the report charts stand in table cells whose height the browser works out
// itself, where a percentage resolves to nothing and every bar would be as
// high as its text.
std::string BarPixelHeightText(std::int32_t value, std::int32_t scale);

// SearchLinkBase, the link code, "&q=" and the query as UTF-8, form-encoded
// and with the query characters escaped: the service's search page of a query.
std::string SearchPageLink(std::string_view linkCode, std::string_view query);
// "0" stays plain; any other count text becomes a link to the search page of
// the query in the database of that code.
std::string CountLinkCell(std::string_view query, std::string_view dbCode,
                          std::string_view countText);

// Bar chart of one year: the nine counts in database order, scaled by the
// largest stored five-year count.
std::string YearBarChartHtml(const FiveYearTables& tables,
                             const std::array<std::int32_t, 9>& counts);
// Five-year bar chart and table of the stored counts and queries; an empty
// caption adds no caption row.
std::string FiveYearBarChartHtml(const FiveYearTables& tables, std::string_view caption);
std::string FiveYearTableHtml(const FiveYearTables& tables, std::string_view caption);

// The classic generator keeps a subject's nine totals in report order:
// achievements, patents, journals, theses, conferences, standards, laws,
// foreign journals, foreign conferences. Queries come in database order.
std::string TotalTableHtml(const std::array<std::string, 9>& queries,
                           const std::array<std::int32_t, 9>& totals, std::string_view caption,
                           const FailedDatabases& failed = {});
// The hidden totals table followed by the totals bar chart.
std::string TotalBarChartHtml(const std::array<std::string, 9>& queries,
                              const std::array<std::int32_t, 9>& totals,
                              const FailedDatabases& failed = {});

} // namespace korim
