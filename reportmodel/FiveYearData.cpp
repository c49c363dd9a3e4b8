/*
 * Keeps five-year document counts and queries for the nine databases of DocumentDatabases in
 * guarded tables, and renders them as HTML bar charts and tables. The setters turn a stored
 * database name into a catalog index and write the entry at that index under the catalog's
 * lowercased name. The getters then look entries up by lowercased name and turn a slot from 1
 * (oldest) to 5 into an array index. A -1 value reads back as 0, or as "0" for queries, and
 * databases marked unfetched show NoDataText instead of numbers. Charts scale bars against the
 * largest value plus a tenth, so a bar never fills its cell.
 */
#include "reportmodel/FiveYearData.h"

#include "common/service/DbCodes.h"
#include "common/settings/Settings.h"
#include "common/text/TextHelpers.h"
#include "platform/Clock.h"
#include "platform/Text.h"
#include "reportmodel/SectionDocuments.h"

#include <algorithm>

namespace korim {

// The order of this array sets the column order of every table and chart, the index of each
// database in the count, query and failed tables, and the colour class div_chartN, which uses
// index + 1.
const std::array<DocumentDatabase, 9> DocumentDatabases = {{
    {"MDS_qikan", "期刊", "204"},
    {"MDS_XueWei", "学位", "102"},
    {"MDS_HuiYi", "会议", "103"},
    {"MDS_Vorel", "成果", "104"},
    {"MDS_ZhuanLi", "专利", "105"},
    {"MDS_BiaoZhun", "标准", "106"},
    {"MDS_Pesh", "法律法规", "107"},
    {"MDS_enps_qikan", "外文期刊", "110"},
    {"MDS_enps_huiyi", "外文会议", "111"},
}};

namespace {

constexpr int kSlots = 5;

// Report-order index of the total shown in each database column.
constexpr std::array<int, 9> kReportIndexOfColumn = {2, 3, 4, 0, 1, 5, 6, 7, 8};

// Index of the database a stored name belongs to; -1 for none of the nine.
int DatabaseIndex(std::string_view dbName) {
    std::string name = LowerCase(dbName);
    // Pos is 1-based and gives 0 when there is no comma; "MDS_qikan,x" has its comma at 10, so
    // Copy keeps characters 1 to 9, "mds_qikan".
    if (const size_t comma = Pos(",", name))
        name = LowerCase(Copy(name, 1, static_cast<long long>(comma) - 1));
    for (size_t i = 0; i < DocumentDatabases.size(); ++i)
        if (name == LowerCase(DocumentDatabases[i].name))
            return static_cast<int>(i);
    return -1;
}

// Slot k (1 = oldest year) reads value 6 - k, i.e. array index 5 - k.
bool SlotIndex(int slot, size_t& index) {
    if (slot < 1 || slot > kSlots)
        return false;
    // Slot 1 maps to index 4 and slot 5 to index 0; any other slot makes the getters return their
    // defaults.
    index = static_cast<size_t>(kSlots - slot);
    return true;
}

// A chart's scale leaves a tenth of headroom above its tallest bar.
std::int32_t ChartScale(std::int32_t largest) {
    const std::int32_t m = std::max<std::int32_t>(largest, 1);
    // The headroom is rounded up: 95 gives 95 + 10 = 105, and 100 gives 110. A largest value of 0
    // or less counts as 1 and gives 2, so the scale is never 0.
    return m + (m + 9) / 10;
}

int CurrentYear() {
    // This is only a year if the date text begins with four digits; otherwise StrToIntDef gives 0.
    return StrToIntDef(Copy(DateToStr(Now()), 1, 4), 0);
}

std::array<std::int32_t, 9> CountsOfSlot(const FiveYearTables& tables, int slot) {
    // Index d of the result matches DocumentDatabases[d], not the report order used for totals.
    std::array<std::int32_t, 9> counts{};
    for (size_t d = 0; d < DocumentDatabases.size(); ++d)
        counts[d] = GetFiveYearCount(tables, DocumentDatabases[d].name, slot);
    return counts;
}

std::int32_t TotalOfColumn(const std::array<std::int32_t, 9>& totals, size_t column) {
    // column must be below 9, because it indexes kReportIndexOfColumn directly.
    return totals[static_cast<size_t>(kReportIndexOfColumn[column])];
}

std::string CaptionRow(std::string_view caption) {
    // An empty caption adds no row, which is how TotalBarChartHtml's table ends up with no
    // caption.
    if (caption.empty())
        return {};
    return "<tr><td> <center><samp>" + std::string(caption) + "</samp></center> </td> </tr>";
}

// The outer table, the inner count table and its header row of captions.
std::string CountTableHead() {
    std::string s = "<table class=\"tableall\">   <tr>      <td><table  class=\"table4\" "
                    "cellspacing=\"1\" cellpadding=\"5\">";
    s += "\r\n\t<tr>";
    s += "\r\n\t\t<th>&nbsp;</th>";
    for (const DocumentDatabase& db : DocumentDatabases)
        s += "\r\n\t\t<th>" + std::string(db.caption) + "</th>";
    s += "\r\n\t</tr>";
    return s;
}

} // namespace

void ClearFiveYearData(Guarded<FiveYearCountTable>& table) {
    // Every entry loses its name, so lookups fall through to 0 until the counts are set again; the
    // unfetched flags are left as they are.
    table.Set(FiveYearCountTable{});
}

void SetFiveYearCounts(FiveYearTables& tables, std::string_view dbName, std::int32_t count1,
                       std::int32_t count2, std::int32_t count3, std::int32_t count4,
                       std::int32_t count5) {
    const int index = DatabaseIndex(dbName);
    // A name outside the nine databases is dropped without any error.
    if (index < 0)
        return;
    tables.LastFiveYearCounts.Update([&](FiveYearCountTable& table) {
        lastFiveYearData& entry = table[static_cast<size_t>(index)];
        // The catalog name is stored instead of the given one, so "MDS_QiKan,x" is found later as
        // "mds_qikan".
        entry.DbName = LowerCase(DocumentDatabases[static_cast<size_t>(index)].name);
        // count1 lands at index 0, which slot 5 (newest) reads; count5 is read by slot 1 (oldest).
        entry.Counts = {count1, count2, count3, count4, count5};
    });
}

void MarkFiveYearCountsMissing(FiveYearTables& tables, std::string_view dbName) {
    const int index = DatabaseIndex(dbName);
    // This file only ever sets the flag; nothing here clears it.
    if (index >= 0)
        tables.Unfetched.Update(
            [index](FailedDatabases& failed) { failed[static_cast<size_t>(index)] = true; });
}

void SetFiveYearQueries(FiveYearTables& tables, std::string_view dbName, std::string_view query1,
                        std::string_view query2, std::string_view query3, std::string_view query4,
                        std::string_view query5) {
    const int index = DatabaseIndex(dbName);
    if (index < 0)
        return;
    tables.LastFiveYearQueries.Update([&](FiveYearQueryTable& table) {
        lastFiveYearDataQry& entry = table[static_cast<size_t>(index)];
        entry.DbName = LowerCase(DocumentDatabases[static_cast<size_t>(index)].name);
        entry.Queries = {std::string(query1), std::string(query2), std::string(query3),
                         std::string(query4), std::string(query5)};
    });
}

std::int32_t GetFiveYearCount(const FiveYearTables& tables, std::string_view dbName, int slot) {
    size_t index = 0;
    if (!SlotIndex(slot, index))
        return 0;
    // The given name is lowercased but not cut at a comma, so it has to match a catalog name in
    // full.
    const std::string name = LowerCase(dbName);
    for (const lastFiveYearData& entry : tables.LastFiveYearCounts.Get())
        if (entry.DbName == name)
            return entry.Counts[index] == -1 ? 0 : entry.Counts[index];
    return 0;
}

std::string GetFiveYearQuery(const FiveYearTables& tables, std::string_view dbName, int slot) {
    size_t index = 0;
    if (!SlotIndex(slot, index))
        return "0";
    const std::string name = LowerCase(dbName);
    for (const lastFiveYearDataQry& entry : tables.LastFiveYearQueries.Get())
        if (entry.DbName == name)
            return entry.Queries[index] == "-1" ? "0" : entry.Queries[index];
    return "0";
}

std::int32_t MaxFiveYearCount(const FiveYearTables& tables) {
    // Values of -1 and 0 never raise largest; an empty table gives 1, which keeps the chart scale
    // positive.
    std::int32_t largest = 0;
    for (const lastFiveYearData& entry : tables.LastFiveYearCounts.Get())
        for (std::int32_t count : entry.Counts)
            largest = std::max(largest, count);
    return largest > 0 ? largest : 1;
}

bool AnyNonZero(const std::array<std::int32_t, 9>& counts) {
    return std::any_of(counts.begin(), counts.end(), [](std::int32_t c) { return c != 0; });
}

std::string BarHeightText(std::int32_t value, std::int32_t scale) {
    if (scale == 0)
        return "1px";
    // With value 50 and scale 105: 47.6 rounds to 48, giving "48%".
    const long long percent = DelphiRound(static_cast<double>(value) / scale * 100.0);
    if (percent == 0)
        return "1px";
    return IntToStr(percent) + "%";
}

std::string BarPixelHeightText(std::int32_t value, std::int32_t scale) {
    const std::string percent = BarHeightText(value, scale);
    // "48%" becomes "48px", and "1px" passes through unchanged. The chart row is 120px high, and
    // values up to the largest stay below about 91px.
    return percent.ends_with('%') ? percent.substr(0, percent.size() - 1) + "px" : percent;
}

std::string SearchPageLink(std::string_view linkCode, std::string_view query) {
    // The query is UTF-8 encoded, form-encoded and then run through EscapeQueryChars before being
    // appended after the link code.
    return SearchLinkBase.Get() + std::string(linkCode) +
           "&q=" + EscapeQueryChars(FormEncode(Utf8Encode(query)));
}

std::string CountLinkCell(std::string_view query, std::string_view dbCode,
                          std::string_view countText) {
    // A zero count is written as plain text with no search link.
    if (countText == "0")
        return "0";
    return "<a HREF=" + SearchPageLink(DbCodeToLinkCode(dbCode), query) + "  TARGET=_BLANK>" +
           std::string(countText) + "</a>";
}

std::string YearBarChartHtml(const FiveYearTables& tables,
                             const std::array<std::int32_t, 9>& counts) {
    const FailedDatabases failed = tables.Unfetched.Get();
    // The scale comes from the largest count over all slots and databases, so all five yearly
    // charts share it and their bars compare directly.
    const std::int32_t scale = ChartScale(MaxFiveYearCount(tables));
    std::string s = "<table class=\"table3\" border=\"0\" cellpadding=\"0\" cellspacing=\"0\"> "
                    "\r\n<tr valign=\"top\" style=\"height:120px;\">";
    for (size_t d = 0; d < DocumentDatabases.size(); ++d) {
        const std::string caption = DocumentDatabases[d].caption;
        if (failed[d]) {
            s += "<td class=\"td2\" title=\"" + caption + NoDataText + "\"></td>";
            continue;
        }
        s += "<td class=\"td2\" title=\"" + caption + IntToStr(counts[d]) + "篇\">";
        s += "<div style=\"height:" + BarPixelHeightText(counts[d], scale) +
             ";\" class=\"div_chart_s div_chart" + IntToStr(static_cast<long long>(d) + 1) +
             "\">&nbsp;</div></td>";
    }
    return s + "</tr>  </table>";
}

std::string FiveYearBarChartHtml(const FiveYearTables& tables, std::string_view caption) {
    const int year = CurrentYear();
    std::string s = "<table class=\"tableall\">   <tr>      <td><table class=\"table2\" "
                    "border=\"0\" cellpadding=\"0\" cellspacing=\"0\"><tr valign=\"top\">";
    for (int slot = 1; slot <= kSlots; ++slot)
        s += "<td class=\"td2\">" + YearBarChartHtml(tables, CountsOfSlot(tables, slot)) + "</td>";

    // The legend is written as three lines.
    s += "<td rowspan=\"2\"></td><td rowspan=\"2\" valign=\"middle\">";
    for (size_t d = 0; d < DocumentDatabases.size(); ++d) {
        const bool last = d + 1 == DocumentDatabases.size();
        s += "<div class=\"div_chart_l div_chart" + IntToStr(static_cast<long long>(d) + 1) +
             "\"></div>" + DocumentDatabases[d].caption + (last ? "</td>" : "<br>");
        if (d == 2 || d == 6)
            s += "\r\n";
    }

    s += "</tr><tr>";
    // n running from 5 down to 1 labels the years Y-4 to Y, matching slots 1 to 5 above.
    for (int n = kSlots; n >= 1; --n)
        s += "<td class=\"td3\">" + IntToStr(year - n + 1) + "年</td>";
    s += "</tr>";
    s += "</table></td></tr>";
    s += CaptionRow(caption);
    return s + "</table>";
}

std::string FiveYearTableHtml(const FiveYearTables& tables, std::string_view caption) {
    const FailedDatabases failed = tables.Unfetched.Get();
    const int year = CurrentYear();
    std::string s = "<div name=\"TableFiveYear\" style=\"display:block\" >" + CountTableHead();
    for (int n = kSlots; n >= 1; --n) {
        // n = 5 gives slot 1 and year Y-4, so the rows run from oldest to newest.
        const int slot = kSlots + 1 - n;
        s += "<tr><td class=\"time\">" + IntToStr(year - n + 1) + "年</td>";
        for (size_t d = 0; d < DocumentDatabases.size(); ++d) {
            const DocumentDatabase& db = DocumentDatabases[d];
            s += "<td>" +
                 (failed[d] ? std::string(NoDataText)
                            : CountLinkCell(GetFiveYearQuery(tables, db.name, slot), db.code,
                                            IntToStr(GetFiveYearCount(tables, db.name, slot)))) +
                 "</td>";
        }
        s += "</tr>";
    }
    s += "</table></td></tr>";
    s += CaptionRow(caption);
    return s + "</table>" + "</div name=\"TableFiveYear\">";
}

std::string TotalTableHtml(const std::array<std::string, 9>& queries,
                           const std::array<std::int32_t, 9>& totals, std::string_view caption,
                           const FailedDatabases& failed) {
    // This div starts hidden, while the five-year table's div starts shown.
    std::string s = "<div name=\"TableTotal\" style=\"display:none\" >" + CountTableHead();
    s += "<tr><td>统合统计</td>";
    for (size_t d = 0; d < DocumentDatabases.size(); ++d)
        s += "<td>" +
             (failed[d] ? std::string(NoDataText)
                        : CountLinkCell(queries[d], DocumentDatabases[d].code,
                                        IntToStr(TotalOfColumn(totals, d)))) +
             "</td>";
    s += "</tr>";
    s += "</table></td></tr>";
    s += CaptionRow(caption);
    return s + "</table>" + "</div name=\"TableTotal\">";
}

std::string TotalBarChartHtml(const std::array<std::string, 9>& queries,
                              const std::array<std::int32_t, 9>& totals,
                              const FailedDatabases& failed) {
    // The scale uses all nine totals, including those of databases marked failed.
    const std::int32_t scale = ChartScale(*std::max_element(totals.begin(), totals.end()));
    std::string chart = "<table class=\"table1\" border=\"0\" cellpadding=\"0\" cellspacing=\"0\"> "
                        "\r\n<tr valign=\"top\" class=\"tr2\">";
    for (size_t d = 0; d < DocumentDatabases.size(); ++d) {
        if (failed[d]) {
            chart += "<td class=\"td2\">" + std::string(NoDataText) + "</td>";
            continue;
        }
        const std::int32_t total = TotalOfColumn(totals, d);
        chart += "<td class=\"td2\">" +
                 CountLinkCell(queries[d], DocumentDatabases[d].code, IntToStr(total)) +
                 "<div style=\"height:" + BarPixelHeightText(total, scale) +
                 ";\" class=\"div_chart div_chart" + IntToStr(static_cast<long long>(d) + 1) +
                 "\">&nbsp;</div></td>";
    }
    chart += "</tr> <tr style=\"height:20px;\">";
    for (const DocumentDatabase& db : DocumentDatabases)
        chart += "<td class=\"td2\">" + std::string(db.caption) + "</td>";
    chart += "</tr>  </table>";
    // The total table comes before the chart, and its empty caption adds no caption row.
    return TotalTableHtml(queries, totals, "", failed) + chart;
}

} // namespace korim
