// The report's bar charts as the embedded browser (the Chromium engine) lays
// them out: every bar stands as high as its share of the largest count.
#include "platform/Files.h"
#include "platform/Text.h"
#include "platform/gui/Browser.h"
#include "reportengine/run/CreatRpt.h"
#include "reportmodel/FiveYearData.h"
#include "tests/support/TestSupport.h"
#include "tests/support/gui/QtTestSupport.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace korim {
namespace {

// A bar as the browser laid it out, in pixels.
struct RenderedBar {
    int height = -1;
    int bottom = -1; // of its box, from the page's top
};

// A chart as the browser laid it out: its bars in page order, and the tops
// of its year labels' text (cells "td3").
struct RenderedChart {
    std::vector<RenderedBar> bars;
    std::vector<int> labelTops;
};

RenderedChart RenderedLayout(const std::string& chartHtml) {
    test::TempDir dir;
    const std::string page =
        ReportPageHead("图表", "") + chartHtml +
        "<script>window.onload = function() { var h = [], t = [];"
        " var bars = document.querySelectorAll('div[style^=\"height\"]');"
        " for (var i = 0; i < bars.length; ++i) h.push(bars[i].offsetHeight + ':' +"
        " Math.round(bars[i].getBoundingClientRect().bottom));"
        " var labels = document.querySelectorAll('td.td3');"
        " for (var i = 0; i < labels.length; ++i)"
        " { var r = document.createRange(); r.selectNodeContents(labels[i]);"
        " t.push(Math.round(r.getBoundingClientRect().top)); }"
        " document.title = 'bars:' + h.join(',') + ';' + t.join(','); };</script></body></html>";
    const std::string file = dir.path() + "chart.htm";
    EXPECT_TRUE(WriteFileBytes(file, page));
    WebBrowser browser;
    browser.resize(900, 700);
    browser.Navigate(file);
    EXPECT_TRUE(
        test::PumpQtUntil([&] { return browser.title().startsWith(QStringLiteral("bars:")); }));
    RenderedChart chart;
    const std::vector<std::string> lists = Split(browser.title().toStdString().substr(5), ";");
    for (const std::string& bar : Split(lists.empty() ? "" : lists[0], ",")) {
        const std::vector<std::string> parts = Split(bar, ":");
        if (parts.size() == 2)
            chart.bars.push_back({StrToIntDef(parts[0], -1), StrToIntDef(parts[1], -1)});
    }
    if (lists.size() > 1)
        for (const std::string& top : Split(lists[1], ","))
            chart.labelTops.push_back(StrToIntDef(top, -1));
    return chart;
}

// The bars of a page, in page order.
std::vector<RenderedBar> RenderedBars(const std::string& chartHtml) {
    return RenderedLayout(chartHtml).bars;
}

std::vector<int> RenderedBarHeights(const std::string& chartHtml) {
    std::vector<int> heights;
    for (const RenderedBar& bar : RenderedBars(chartHtml))
        heights.push_back(bar.height);
    return heights;
}

// Bars of one chart stand on one base line, not hang from the row's top.
void ExpectOneBaseLine(const std::vector<RenderedBar>& bars, size_t first, size_t count) {
    ASSERT_LE(first + count, bars.size());
    for (size_t i = first; i < first + count; ++i)
        EXPECT_NEAR(bars[i].bottom, bars[first].bottom, 1) << "bar " << i;
}

TEST(ReportBarChartsInBrowser, TotalBarsShowTheirProportions) {
    const std::array<std::int32_t, 9> totals = {1, 2, 3, 4, 5, 6, 7, 8, 9};
    const std::array<std::string, 9> queries = {"a", "b", "c", "d", "e", "f", "g", "h", "i"};
    const std::vector<int> heights = RenderedBarHeights(TotalBarChartHtml(queries, totals));
    // Columns in database order: journals 3, theses 4, conferences 5,
    // achievements 1, patents 2, then 6 to 9; the scale is 9 + 1.
    const std::vector<int> counts = {3, 4, 5, 1, 2, 6, 7, 8, 9};
    ASSERT_EQ(heights.size(), counts.size());
    for (size_t i = 0; i < counts.size(); ++i)
        EXPECT_NEAR(heights[i], counts[i] * 10, 2) << "bar " << i;
}

TEST(ReportBarChartsInBrowser, YearBarsShowTheirProportions) {
    FiveYearTables tables;
    SetFiveYearCounts(tables, "MDS_qikan", 20, 10, 5, 0, 0);
    const std::vector<int> heights = RenderedBarHeights(FiveYearBarChartHtml(tables, "图"));
    // Five years of nine bars; the journals' bar leads each year.
    ASSERT_EQ(heights.size(), 45u);
    // Scale 22: 0, 0, 5, 10 and 20 of it, oldest year first.
    const int expected[] = {1, 1, 23, 45, 91};
    for (int year = 0; year < 5; ++year)
        EXPECT_NEAR(heights[static_cast<size_t>(year) * 9], expected[year], 2) << year;
}

TEST(ReportBarChartsInBrowser, BarsOfAChartStandOnOneBaseLine) {
    const std::array<std::int32_t, 9> totals = {1, 20, 3, 4, 5, 6, 7, 8, 9};
    const std::array<std::string, 9> queries = {"a", "b", "c", "d", "e", "f", "g", "h", "i"};
    const std::vector<RenderedBar> totalBars = RenderedBars(TotalBarChartHtml(queries, totals));
    ExpectOneBaseLine(totalBars, 0, 9);

    FiveYearTables tables;
    SetFiveYearCounts(tables, "MDS_qikan", 20, 10, 5, 0, 0);
    SetFiveYearCounts(tables, "MDS_XueWei", 2, 15, 1, 0, 7);
    const std::vector<RenderedBar> yearBars = RenderedBars(FiveYearBarChartHtml(tables, "图"));
    ASSERT_EQ(yearBars.size(), 45u);
    for (size_t year = 0; year < 5; ++year)
        ExpectOneBaseLine(yearBars, year * 9, 9);
}

// The year labels sit right under their bars: no empty band between the base
// line and the labels, however tall the legend beside them.
TEST(ReportBarChartsInBrowser, YearLabelsSitRightUnderTheirBars) {
    FiveYearTables tables;
    SetFiveYearCounts(tables, "MDS_qikan", 20, 10, 5, 0, 0);
    SetFiveYearCounts(tables, "MDS_XueWei", 2, 15, 1, 0, 7);
    const RenderedChart chart = RenderedLayout(FiveYearBarChartHtml(tables, "图"));
    ASSERT_EQ(chart.bars.size(), 45u);
    ASSERT_EQ(chart.labelTops.size(), 5u);
    for (size_t year = 0; year < 5; ++year) {
        const int gap = chart.labelTops[year] - chart.bars[year * 9].bottom;
        // The cells' padding and the tables' spacing, nothing more.
        EXPECT_GE(gap, 0) << "year " << year;
        EXPECT_LE(gap, 12) << "year " << year;
    }
}

} // namespace
} // namespace korim
