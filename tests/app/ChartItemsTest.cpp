// A chart never draws a count that could not be had. With the conference
// papers' database (dbType 103) failing, a report of each kind and edition,
// made in the window, draws its document-type chart of the other eight
// databases and no item of the failed one: no chart the chart host is asked
// to draw (the picture and Word editions, the Word section documents
// included), nor a Flash chart of the page, nor a bar of the classic
// reports' charts, draws it. With every count failing, the document-type chart has no
// item left: it is not drawn and is counted as a missing chart; so is the
// Word topic report's trend chart (k2.2) when the journals' yearly counts
// it is made from could not be had.
#include "app/reports/ReportInputPanel.h"
#include "app/reports/ReportTabs.h"
#include "app/widgets/CompletionBar.h"
#include "app/window/MainForm.h"
#include "common/mainwindow/MainWindow.h"
#include "common/mainwindow/ReportInputs.h"
#include "common/settings/Settings.h"
#include "common/text/TextHelpers.h"
#include "platform/Files.h"
#include "platform/Text.h"
#include "platform/gui/QtText.h"
#include "reportengine/run/CreatRpt.h"
#include "reportmodel/ReportRun.h"
#include "tests/app/AppFixture.h"
#include "tests/app/ReportsPageFixture.h"
#include "tests/support/NamedCases.h"
#include "tests/support/ReportFaults.h"
#include "tests/support/ScopedSettings.h"
#include "tests/support/gui/QtTestSupport.h"
#include "testservice/ChartPicture.h"
#include "testservice/ClassicReplies.h"
#include "testservice/SectionReplies.h"
#include "testservice/TestService.h"
#include "wordreports/WordReportBuilders.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <memory>
#include <string>
#include <vector>

namespace korim {
namespace {

using test::PrintTo;
using test::PumpQtUntil;

constexpr const char* ChartPath = "/makepng/ChartTelerikXml.aspx";
constexpr const char* TenYearsUtf8 = "\xE5\x8D\x81\xE5\xB9\xB4"; // "十年"

// The document types as the charts name them, the conference papers' third.
constexpr std::array<const char*, 9> DocTypes = {"期刊论文", "学位论文", "会议论文",
                                                 "科技成果", "中外专利", "中外标准",
                                                 "法律法规", "外文期刊", "外文会议"};

enum class Failing {
    Conference, // every request of dbType 103
    Counts,     // every hit count of the nine databases
    Trend,      // the journals' ten-year clustering (k3.1.1)
};

struct ChartItemsCase {
    std::string name;
    int tab;
    const char* input;
    const char* entry; // of the make button's menu
    int reportType;    // the analysis report's format: 0 HTML (Flash), 1 pictures, 2 Word
    Failing failing;
    const char* prefix; // of the analysis report's codes; "" for a classic report
};

std::vector<ChartItemsCase> ChartItemsCases() {
    struct Kind {
        const char* name;
        int tab;
        const char* input;
        const char* prefix;
    };
    const Kind kinds[] = {
        {"topic", KindTabTopic, "储能", "k"},
        {"organisation", KindTabOrganisation, "清华大学", "o"},
        {"person", KindTabPerson, "张三", "p"},
        {"discipline", KindTabDiscipline, "TP", "s"},
    };
    const std::pair<const char*, int> formats[] = {{"html", 0}, {"pictures", 1}, {"word", 2}};
    std::vector<ChartItemsCase> cases;
    for (const Kind& kind : kinds)
        for (const auto& [format, type] : formats)
            cases.push_back({std::string(kind.name) + "_" + format, kind.tab, kind.input,
                             "NbtnAnalyse", type, Failing::Conference, kind.prefix});
    for (const auto& [format, type] : formats)
        cases.push_back({std::string("topic_") + format + "_no_count", KindTabTopic, "储能",
                         "NbtnAnalyse", type, Failing::Counts, "k"});
    cases.push_back(
        {"topic_word_no_trend", KindTabTopic, "储能", "NbtnAnalyse", 2, Failing::Trend, "k"});
    const std::pair<const char*, const char*> classics[] = {{"simple", "NbtnSimple"},
                                                            {"detailed", "NbtnComplex"}};
    for (const auto& [format, entry] : classics) {
        cases.push_back({std::string("combined_") + format, KindTabCombined, "清华大学", entry, 0,
                         Failing::Conference, ""});
        cases.push_back({std::string("fund_") + format, KindTabFund, "国家自然科学基金", entry, 0,
                         Failing::Conference, ""});
    }
    return cases;
}

ServiceReply Refused() {
    ServiceReply refused;
    refused.status = 500;
    return refused;
}

// The chart item XML of every Flash chart of a page, still form-encoded.
std::vector<std::string> FlashChartData(const std::string& page) {
    std::vector<std::string> charts;
    const std::string name = "flashVars = \"";
    for (size_t at = 0; (at = page.find(name, at)) != std::string::npos; ++at) {
        const size_t from = at + name.size();
        const std::string vars = page.substr(from, page.find('"', from) - from);
        const size_t data = vars.find("fvXmlStr=");
        if (data != std::string::npos)
            charts.push_back(vars.substr(data + 9));
    }
    return charts;
}

// The categories of a chart's items, as program text.
std::vector<std::string> Categories(const std::string& chartData) {
    std::vector<std::string> categories;
    for (const standin::ChartItem& item : standin::ReadChartItems(chartData))
        categories.push_back(Utf8Decode(item.category));
    return categories;
}

bool IsDocType(const std::string& category) {
    return std::find(DocTypes.begin(), DocTypes.end(), category) != DocTypes.end();
}

// A chart picture named after a code: the user id, the code, fourteen digits
// of time and ".png".
bool NamedAfter(const std::string& pictureName, const std::string& code) {
    const size_t tail = code.size() + 14 + 4;
    return pictureName.size() > tail &&
           pictureName.compare(pictureName.size() - tail, code.size(), code) == 0;
}

// The chart data of the Flash chart in a page's block, still form-encoded.
std::string FlashChartDataOf(const std::string& page, const std::string& code) {
    const size_t block = page.find("<div name=\"" + code + "\"");
    const size_t data = block == std::string::npos ? block : page.find("fvXmlStr=", block);
    if (data == std::string::npos)
        return {};
    const size_t from = data + 9;
    return page.substr(from, page.find('"', from) - from);
}

class ChartItemsTest : public ReportsPageFixture,
                       public ::testing::WithParamInterface<ChartItemsCase> {};

TEST_P(ChartItemsTest, NoChartDrawsACountThatCouldNotBeHad) {
    const ChartItemsCase& c = GetParam();
    const bool word = c.reportType == 2;
    const bool classic = !MakesAnalysisReports(c.tab);
    if (c.failing == Failing::Conference) {
        service.handle("/es/DataFactory.ashx", [](const ServiceRequest& request) {
            return request.field("dbType") == "103" ? Refused()
                                                    : standin::ClassicSearchReply(request);
        });
    } else if (c.failing == Failing::Trend) {
        service.handle("/es/RMSClusterFactory.ashx", [](const ServiceRequest& request) {
            return request.field("rmsName") == "301" && request.field("cName") == TenYearsUtf8
                       ? Refused()
                       : standin::SectionClusterReply(request);
        });
    } else {
        service.handle("/es/DataFactory.ashx", [](const ServiceRequest& request) {
            // A hit count asks for the first record of page 0.
            return request.field("pageno") == "0" && request.field("pagerecno") == "1"
                       ? Refused()
                       : standin::ClassicSearchReply(request);
        });
    }
    ReportType = c.reportType;
    const std::string file = dir.path() + "report" + (word ? ".doc" : ".htm");
    const std::shared_ptr<TCreatRpt> thread =
        MadeReport(prompts, {.tab = c.tab, .input = c.input, .entry = c.entry, .file = file});
    ASSERT_NE(thread, nullptr);
    ASSERT_EQ(thread->Outcome(), ReportRunOutcome::Finished);
    const std::shared_ptr<ReportRun> run = thread->Run();
    const std::string page =
        ReadFileBytes(word || classic ? file : run->Request.OutputFile).value_or("");
    ASSERT_FALSE(page.empty());

    if (classic) {
        // The bars of the conference papers (the third database) are left
        // out; their legend stays.
        EXPECT_EQ(page.find("class=\"div_chart_s div_chart3\""), std::string::npos);
        EXPECT_EQ(page.find("class=\"div_chart div_chart3\""), std::string::npos);
        EXPECT_NE(page.find("class=\"div_chart_s div_chart1\""), std::string::npos)
            << "the journals' bars are drawn";
        return;
    }

    // Every chart the report drew: those the chart host was asked for, and
    // the Flash charts of an HTML page.
    std::vector<std::string> charts;
    for (const ServiceRequest& request : service.requestsTo(ChartPath))
        charts.push_back(request.field("fvXmlStr"));
    if (c.reportType == 0)
        for (std::string& data : FlashChartData(page))
            charts.push_back(std::move(data));
    ASSERT_FALSE(charts.empty());
    int docTypeCharts = 0;
    for (const std::string& chart : charts) {
        const std::vector<std::string> categories = Categories(chart);
        if (std::any_of(categories.begin(), categories.end(), IsDocType))
            ++docTypeCharts;
        if (c.failing == Failing::Conference) {
            EXPECT_EQ(std::count(categories.begin(), categories.end(), "会议论文"), 0)
                << Join(categories, ",");
        } else if (c.failing == Failing::Counts) {
            EXPECT_FALSE(std::any_of(categories.begin(), categories.end(), IsDocType))
                << Join(categories, ",");
        }
    }
    const std::string missingChart =
        c.failing == Failing::Trend ? std::string("k2.2") : std::string(c.prefix) + "2.1.b";
    const std::vector<std::string> failedCharts = run->FailedCharts.Get();
    const bool counted =
        std::any_of(failedCharts.begin(), failedCharts.end(),
                    [&](const std::string& code) { return SameText(code, missingChart); });
    if (c.failing == Failing::Conference) {
        // The report's chart draws the other eight types, and is whole. (Its
        // picture is asked for after those of the section previews.)
        EXPECT_GT(docTypeCharts, 0);
        const std::string code = std::string(c.prefix) + "2.1.b";
        std::string reportChart;
        if (c.reportType == 0) {
            reportChart = FlashChartDataOf(page, code);
        } else {
            for (const ServiceRequest& request : service.requestsTo(ChartPath))
                if (NamedAfter(request.field("fvFileName"), code))
                    reportChart = request.field("fvXmlStr");
        }
        std::vector<std::string> others;
        for (const char* type : DocTypes)
            if (type != std::string("会议论文"))
                others.emplace_back(type);
        EXPECT_EQ(Join(Categories(reportChart), ","), Join(others, ","));
        EXPECT_FALSE(counted) << Join(failedCharts, ",");
        return;
    }
    // No item left: a missing chart, counted with the others in the
    // finished line.
    EXPECT_TRUE(counted) << Join(failedCharts, ",");
    CompletionBar* const hint = test::Control<CompletionBar>(*form, "CompletionHint");
    ASSERT_TRUE(PumpQtUntil([&] { return !hint->isHidden(); }));
    const std::string said = hint->FullText();
    EXPECT_NE(
        said.find("有" + IntToStr(static_cast<long long>(failedCharts.size())) + "幅图表未能生成"),
        std::string::npos)
        << said;
}

INSTANTIATE_TEST_SUITE_P(Kinds, ChartItemsTest, ::testing::ValuesIn(ChartItemsCases()),
                         test::CaseName());

} // namespace
} // namespace korim
