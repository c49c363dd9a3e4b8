/*
 * Builds the report-comparison page as one HTML string. ReadComparison reads each saved report's
 * figures into CompareData and per-report five-year series. BuildComparePage joins the head, the
 * totals table and chart, and, when every report has a five-year block, the five-year table and
 * chart. Names, rows and blocks share one index per report, and that index also picks the report's
 * bar colour, so legend and bars match. Bars are scaled against the largest count across all
 * reports, and a cell without data gets no bar.
 */
#include "client/ComparePage.h"

#include "client/ReportFigures.h"
#include "platform/Clock.h"
#include "platform/Text.h"
#include "reportmodel/FiveYearData.h"
#include "reportmodel/ReportFragments.h"

namespace korim {
namespace {

// The nine div_chartN classes are the bar colours that Colour cycles through. The table classes
// size the vertical total bars and the horizontal five-year bars.
constexpr const char* StyleSheet =
    "<style type=\"text/css\">\r\n"
    ".div_chart1{background:#cc0000}.div_chart2{background:#ff9900}"
    ".div_chart3{background:#ffcc00}.div_chart4{background:#66cc00}"
    ".div_chart5{background:#339900}.div_chart6{background:#66ccff}"
    ".div_chart7{background:#6699cc}.div_chart8{background:#990099}"
    ".div_chart9{background:#cc3399}\r\n"
    ".div_chart_sb{width:6px;margin:0 auto;line-height:0;font-size:0}\r\n"
    ".div_chart_lb{width:4px;height:4px;float:left;margin:8px 5px;font-size:0}\r\n"
    ".div_chart_l{height:8px;float:left;font-size:0;line-height:0}\r\n"
    ".table3b td,.table3b .td2{width:6px}.table3b{height:200px}\r\n"
    ".td2{text-align:center;vertical-align:bottom}.td3{border-top:1px solid #000;"
    "text-align:center}\r\n"
    ".table6 .td1{width:250px;height:8px}\r\n"
    ".t9 td.ti{width:60px;text-align:center}.t9in td{text-align:right}\r\n"
    ".tableall{border:0}.table4{background:#000}.table4 td{background:#fff}"
    ".table4 th,.table4 td.time,td.time{background:#eeeeee}\r\n"
    "</style>";

// The column order of every table and chart, one per database. Cells and the chart loops take each
// row's nine cells in this same order.
constexpr const char* DatabaseHeaders[9] = {"期刊", "学位",     "会议",     "成果",    "专利",
                                            "标准", "法律法规", "外文期刊", "外文会议"};

// Long names are cut by characters, not bytes.
std::string ShortName(const std::string& name) {
    // Bytes not of the form 10xxxxxx start a character, so starts holds one offset per character
    // of the UTF-8 form.
    const std::string utf8 = Utf8Encode(name);
    std::vector<size_t> starts;
    for (size_t i = 0; i < utf8.size(); ++i)
        if ((static_cast<unsigned char>(utf8[i]) & 0xC0) != 0x80)
            starts.push_back(i);
    // Names of up to 32 characters stay whole. Longer ones keep 30 characters plus "...", so a
    // 40-character name is shown as 33 characters.
    if (starts.size() <= 32)
        return name;
    return Utf8Decode(utf8.substr(0, starts[30])) + "...";
}

std::string NameAt(const CompareData& data, size_t r) {
    // A row without a name gets an empty label rather than an out-of-range read.
    return r < data.names.size() ? data.names[r] : std::string();
}

std::string Colour(size_t r) {
    // Colours repeat every nine reports: report 0 gets div_chart1, and report 9 gets div_chart1
    // again.
    return std::to_string(r % 9 + 1);
}

std::string Caption(const char* label, int kind, const char* title) {
    // First closes the inner table and its cell, then adds the centred caption, so it must follow
    // the markup each table or chart function opened.
    return std::string("</table></td></tr><tr><td><center><samp>") + label + ReportKindName(kind) +
           title + "</samp></center></td></tr></table>";
}

std::string HeaderCells() {
    std::string out;
    for (const char* h : DatabaseHeaders)
        out += std::string("<th>") + h + "</th>";
    return out;
}

std::string Cells(const TAryNineData& row, bool emptyAsZero) {
    std::string out;
    for (const auto& cell : row)
        out += "<td>" + (cell.empty() && emptyAsZero ? std::string("0") : cell) + "</td>";
    return out;
}

} // namespace

std::string WriteCompareHead(const std::vector<std::string>& names) {
    std::string joined;
    for (size_t i = 0; i < names.size(); ++i)
        joined += (i ? "、" : "") + names[i];
    return "<!DOCTYPE html PUBLIC \"-//W3C//DTD XHTML 1.0 Transitional//EN\" "
           "\"http://www.w3.org/TR/xhtml1/DTD/xhtml1-transitional.dtd\">\r\n"
           "<html xmlns=\"http://www.w3.org/1999/xhtml\">\r\n<head>\r\n"
           "<meta http-equiv=\"Content-Type\" content=\"text/html; charset=gb2312\" />\r\n" +
           std::string(StyleSheet) +
           "\r\n<title>Velmora报告</title>\r\n</head>\r\n"
           "<body><center><h2>报告比较</h2></center><hr class=\"h\">\r\n"
           "<dl class=\"title_dl\">\r\n<dt>生成日期：</dt><dd>" +
           DateToStr(Now()) +
           "</dd>\r\n</dl>\r\n<dl class=\"title_dl\">\r\n<dt>比较对象：</dt><dd>" + joined +
           "</dd>\r\n</dl><hr>";
}

std::string TotalCompareTable(const CompareData& data) {
    std::string out = "<table class=\"tableall\"><tr><td><table  class=\"table4\" "
                      "cellspacing=\"1\" cellpadding=\"5\"><tr><th>&nbsp;</th>" +
                      HeaderCells() + "</tr>";
    for (size_t r = 0; r < data.rows.size(); ++r)
        out += "<tr><td  class=\"time\">" + ShortName(NameAt(data, r)) + "</td>" +
               Cells(data.rows[r], true) + "</tr>";
    return out + Caption("表1.1 ", data.kind, "科研产出综合对比表");
}

std::string TotalCompareChart(const CompareData& data) {
    // One maximum is taken over all reports and all databases, so bar heights compare across
    // columns as well as within one.
    const int max = TRptNineData().MaxRowCount(data.rows);
    std::string out = "<table class=\"tableall\"><tr><td><table class=\"table2b\" border=\"0\" "
                      "cellpadding=\"0\" cellspacing=\"0\"><tr valign=\"top\">";
    for (size_t db = 0; db < 9; ++db) {
        out += "<td class=\"td2\"><table class=\"table3b\" border=\"0\" cellpadding=\"0\" "
               "cellspacing=\"0\"><tr valign=\"top\" style=\"height:120px;\">";
        // Each database column holds one bar per report, side by side in report order.
        for (size_t r = 0; r < data.rows.size(); ++r) {
            const std::string& cell = data.rows[r][db];
            // The title always carries the count text, so hovering shows it even where no bar is
            // drawn.
            out +=
                "<td class=\"td2\" title=\"" + CellCountText(cell) + "\">" +
                (CellHasNoData(cell)
                     ? std::string()
                     : "<div style=\"height:" + BarHeightText(CellCount(cell), max) +
                           ";\" class=\"div_chart_sb div_chart" + Colour(r) + "\">&nbsp;</div> ") +
                "</td>";
        }
        out += "</tr></table></td>";
    }
    out += "<td rowspan=\"2\" style=\"width: 13px\"></td><td rowspan=\"2\" valign=\"middle\" "
           "class=\"textte\">";
    // The legend gives a colour box and the shortened name for each report, matched to the bars by
    // index.
    for (size_t r = 0; r < data.rows.size(); ++r)
        out += "<div class=\"div_chart_lb div_chart" + Colour(r) + "\"></div>" +
               ShortName(NameAt(data, r)) + "<br/>";
    out += "</td></tr><tr style=\"height:20px;\">";
    for (const char* h : DatabaseHeaders)
        out += std::string("<td class=\"td3\">") + h + "</td>";
    out += "</tr>";
    return out + Caption("图1.2 ", data.kind, "科研产出综合对比图");
}

std::string FiveYearCompareTable(const CompareData& data) {
    const size_t n = data.blocks.size();
    std::string out = "<table class=\"tableall\"><tr><td><table  class=\"table4\" "
                      "cellspacing=\"1\" cellpadding=\"5\"><tr><th colspan=\"2\"></th>" +
                      HeaderCells() + "</tr>";
    // Rows run year by year, with one row per report in each year.
    for (size_t y = 0; y < 5; ++y)
        for (size_t r = 0; r < n; ++r) {
            // Only the first report's row opens the year cell, whose rowspan is the report count.
            // With firstYear 2019 and two reports the rows are 2019 A, B, then 2020 A, B, and so
            // on.
            out += r == 0 ? "<tr><td rowspan=\"" + std::to_string(n) + "\" class=\"time\">" +
                                std::to_string(data.firstYear + static_cast<int>(y)) +
                                "</td> <td  class=\"time\">"
                          : std::string("<tr><td  class=\"time\">");
            // Block r is labelled with name r. This pairing holds because BuildComparePage shows
            // this table only when every report gave a block.
            out += ShortName(NameAt(data, r)) + "</td>" + Cells(data.blocks[r][y], false) + "</tr>";
        }
    return out + Caption("表2.1 ", data.kind, "近5年科研产出对比表");
}

std::string FiveYearCompareChart(const CompareData& data) {
    // As in the totals chart, one maximum is taken over every report, year and database.
    const int max = TRptNineData().MaxBlockCount(data.blocks);
    std::string out = "<table class=\"tableall\"><tr><td><table class=\"t9\" cellspacing=\"1\">";
    for (size_t y = 0; y < 5; ++y) {
        out += "<tr><td class=\"ti\">" + std::to_string(data.firstYear + static_cast<int>(y)) +
               "   </td><td><table border=\"0\" cellspacing=\"0\" class=\"t9in\">";
        for (size_t db = 0; db < 9; ++db) {
            // Each year nests nine database rows, each holding one horizontal bar per report; here
            // the width carries the scaled count.
            out += "<tr><td> " + DatabaseKindName(static_cast<int>(db)) +
                   "</td><td><table class=\"table6\" cellpadding=\"0\">";
            for (size_t r = 0; r < data.blocks.size(); ++r) {
                const std::string& cell = data.blocks[r][y][db];
                out += "<tr><td class=\"td1\" title=\"" + CellCountText(cell) + "\">" +
                       (CellHasNoData(cell)
                            ? std::string()
                            : "<div style=\"width:" + BarHeightText(CellCount(cell), max) +
                                  ";\" class=\"div_chart_l div_chart" + Colour(r) +
                                  "\">&nbsp;</div>") +
                       "</td></tr>";
            }
            out += "</table></td></tr>";
        }
        out += "</table></td></tr>";
    }
    return out + Caption("图2.2 ", data.kind, "近5年科研产出对比图");
}

CompareRun ReadComparison(const std::vector<std::string>& files) {
    CompareRun run;
    // firstYear comes from FirstFiveYear, not from the files; a file's own years go only into its
    // series.
    run.data.firstYear = FirstFiveYear();
    for (const auto& file : files)
        run.data.names.push_back(ReportDisplayName(file));
    for (size_t k = 0; k < files.size(); ++k) {
        const CompareFigures figures = ReadCompareFigures(files[k]);
        if (k == 0) {
            // The kind is the first report's leading digit; an empty or non-digit kind text gives
            // kind 0.
            const char first = figures.kindText.empty() ? '0' : figures.kindText[0];
            run.data.kind = first >= '0' && first <= '9' ? first - '0' : 0;
        }
        // The first file without totals stops the run with ok false; the rows read before it stay
        // in data.
        if (!figures.hasTotals) {
            run.message = "“" + run.data.names[k] + "”文件，没有找到可比较数据。";
            return run;
        }
        run.data.rows.push_back(figures.totals);
        // A file with totals but no five-year block still counts. It leaves blocks shorter than
        // rows, which drops section 2 from the page.
        if (figures.hasFiveYears) {
            run.data.blocks.push_back(figures.fiveYears);
            FiveYearSeries series{run.data.names[k], {}, figures.fiveYears};
            for (size_t y = 0; y < 5; ++y)
                series.years[y] =
                    figures.years[y] ? figures.years[y] : run.data.firstYear + static_cast<int>(y);
            run.series.push_back(series);
        }
    }
    run.ok = true;
    return run;
}

std::string BuildComparePage(const CompareData& data) {
    std::string page = WriteCompareHead(data.names) + "\r\n<h3>1. 科研产出综合对比</h3>\r\n" +
                       TotalCompareTable(data) + "\r\n" + TotalCompareChart(data) + "\r\n";
    // Equal counts mean every report gave a five-year block.
    if (data.rows.size() == data.blocks.size())
        page += "<h3>2. 近5年科研产出对比</h3>\r\n" + FiveYearCompareTable(data) + "\r\n" +
                FiveYearCompareChart(data) + "\r\n";
    return page + "</body> </html>";
}

} // namespace korim
