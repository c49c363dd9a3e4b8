// Charts made of other parts of a topic report, in whole reports against the
// in-process stand-in: the document-type pie of the section's preview and of
// the report, and the Word report's journal trend (k2.2).
#include "common/text/TextHelpers.h"
#include "platform/Files.h"
#include "platform/Guarded.h"
#include "platform/Text.h"
#include "reportengine/html/MyFunRptMain3Key.h"
#include "reportengine/html/MyFunRptMain3Org.h"
#include "reportengine/run/ReportDispatch.h"
#include "reportmodel/ReportRun.h"
#include "reportmodel/SectionDocuments.h"
#include "tests/support/HeldRequests.h"
#include "tests/support/NamedCases.h"
#include "tests/support/ScopedReportBuilder.h"
#include "tests/wordreports/WordReportFixture.h"
#include "testservice/ChartPicture.h"
#include "testservice/SearchReplies.h"
#include "testservice/SectionReplies.h"
#include "wordreports/MyFunRptMain3KeyWord.h"
#include "wordreports/MyFunRptMain3OrgWord.h"
#include "wordreports/WordReportTemplate.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace korim {
namespace {

using test::PrintTo;

using test::TenYearsUtf8;

// The document types in the order of their counts k2.1.1 to k2.1.9.
constexpr std::array<const char*, 9> DocTypes = {"期刊论文", "学位论文", "会议论文",
                                                 "科技成果", "中外专利", "中外标准",
                                                 "法律法规", "外文期刊", "外文会议"};

ServiceReply Refused() {
    ServiceReply refused;
    refused.status = 500;
    return refused;
}

// A database's hit count: the first record of page 0.
bool IsCount(const ServiceRequest& request) {
    return request.field("pageno") == "0" && request.field("pagerecno") == "1";
}

// The categories of chart data, form-encoded or not, as program text.
std::string Categories(const std::string& chartData) {
    std::vector<std::string> categories;
    for (const standin::ChartItem& item : standin::ReadChartItems(chartData))
        categories.push_back(Utf8Decode(item.category));
    return Join(categories, ",");
}

// The chart data of the Flash chart in a page's block, still form-encoded.
std::string FlashChartDataOf(const std::string& page, const std::string& code) {
    const size_t block = page.find("<div name=\"" + code + "\"");
    const size_t data = page.find("fvXmlStr=", block);
    if (block == std::string::npos || data == std::string::npos)
        return {};
    const size_t from = data + 9;
    return page.substr(from, page.find('"', from) - from);
}

class ChartPartsTest : public test::WordReportTest {
protected:
    // A request of tab "1" into the reports folder: its page, and for Word
    // its document.
    ReportRequest TabRequest(ReportKind kind, bool word) const {
        ReportRequest request;
        request.Kind = kind;
        request.OutputFile = reports_.path() + "TempRpt1.htm";
        request.WordFile = word ? reports_.path() + "report.doc" : std::string();
        request.TabTag = "1";
        request.TabState = "0";
        return request;
    }
    // The chart requests whose picture is named after a code.
    std::vector<ServiceRequest> ChartRequestsOf(const std::string& code) const {
        const std::string prefix = IntToStr(test::ThreadTestUserId) + code;
        std::vector<ServiceRequest> found;
        for (const ServiceRequest& r : service.requestsTo(test::ChartPath)) {
            const std::string name = r.field("fvFileName");
            if (name.starts_with(prefix) && name.size() == prefix.size() + 14 + 4)
                found.push_back(r);
        }
        return found;
    }
};

struct PreviewCase {
    std::string name;
    const char* format;
    bool conferenceFails; // every request of the conference papers (dbType 103)
};

class DocTypePreviewTest : public ChartPartsTest,
                           public ::testing::WithParamInterface<PreviewCase> {};

// The preview of the document-type section, made by the thread of the last
// count (k2.1.9) just after it stored that count, draws the items of the
// report's chart: all nine, or the eight had when a database fails. The last
// count is held until the other eight have ended, so what the preview may
// draw is known.
TEST_P(DocTypePreviewTest, DrawsTheItemsOfTheReportsChart) {
    const PreviewCase& c = GetParam();
    const bool word = c.format == std::string(FormatWord);
    const auto held = std::make_shared<test::HeldRequests>();
    service.handle(test::DataPath, [c, held](const ServiceRequest& r) {
        if (c.conferenceFails && r.field("dbType") == "103")
            return Refused();
        if (r.field("dbType") == "111" && IsCount(r))
            held->Hold();
        return standin::DataFactoryReply(r);
    });
    std::vector<std::string> expected;
    for (const char* type : DocTypes)
        if (!c.conferenceFails || type != std::string("会议论文"))
            expected.emplace_back(type);

    const test::ScopedReportBuilder builder(
        word ? "TMyFunRptMain3KeyWord" : "TMyFunRptMain3Key", [word](const ReportBuildCall& call) {
            const ReportRequest& request = RequestOf(call);
            if (word)
                TMyFunRptMain3KeyWord(call.Run, request.WordFile).MakeReport();
            else
                TMyFunRptMain3Key(call.Run).MakeReport(request.OutputFile);
        });
    // A topic of one word the stand-in translates, so the foreign
    // conferences' count (k2.1.9) is asked for, and can be held, too.
    ReportRequest request = TabRequest(ReportKind::Topic, word);
    request.Inputs.TopicText = "大数据";
    const std::string page = request.OutputFile;
    const std::string wordFile = request.WordFile;
    const auto thread = StartReportThread(request, c.format);
    // A hang guard only, as for every whole report.
    loop_.PumpUntil(
        [&] {
            const std::shared_ptr<ReportRun> run = thread->Run();
            bool othersEnded = run != nullptr;
            for (int n = 1; n <= 8 && othersEnded; ++n)
                othersEnded = run->SectionEnded("k2.1." + IntToStr(n));
            if (othersEnded)
                held->Release();
            return thread->Finished();
        },
        std::chrono::minutes(2));
    held->Release();
    ASSERT_EQ(thread->Outcome(), ReportRunOutcome::Finished);
    const std::string report = ReadFileBytes(word ? wordFile : page).value_or("");
    ASSERT_FALSE(report.empty());
    EXPECT_GE(held->Held(), 1);

    std::vector<std::string> previews;
    std::string reportChart;
    if (word) {
        // The preview's picture is asked for first, the report's last.
        for (const ServiceRequest& r : ChartRequestsOf("k2.1.b"))
            previews.push_back(Categories(r.field("fvXmlStr")));
        ASSERT_GE(previews.size(), 2u);
        reportChart = previews.back();
        previews.pop_back();
    } else {
        for (const std::string& name :
             Documents("完成主题相关科研产出总体分析_文献总体产出统计内容下载"))
            previews.push_back(Categories(
                FlashChartDataOf(ReadFileBytes(folder_.path() + name).value_or(""), "k2.1.b")));
        ASSERT_FALSE(previews.empty());
        reportChart = Categories(FlashChartDataOf(report, "k2.1.b"));
    }
    EXPECT_EQ(reportChart, Join(expected, ","));
    for (const std::string& drawn : previews)
        EXPECT_EQ(drawn, Join(expected, ",")) << "a preview";
}

INSTANTIATE_TEST_SUITE_P(
    Editions, DocTypePreviewTest,
    ::testing::Values(PreviewCase{"word", FormatWord, false},
                      PreviewCase{"word_one_database_failing", FormatWord, true},
                      PreviewCase{"html", FormatHtmlFlash, false},
                      PreviewCase{"html_one_database_failing", FormatHtmlFlash, true}),
    test::CaseName());

struct RestartCase {
    std::string name;
    ReportKind kind;
    const char* format;
};

class RestartedCountTest : public ChartPartsTest,
                           public ::testing::WithParamInterface<RestartCase> {};

// The foreign conferences' count (x2.1.9) is refused in its first attempt,
// which fails, and answered in the next: the gap filler starts it again (its ten-year
// partner has data) and the restart stores it. From then on the run has it,
// whatever its first attempt was: every preview of the document types and
// the report draw all nine items, and the totals table agrees with the chart
// (no "未取得数据"). The failed attempt makes no preview (nor asks for its
// chart): it could not be offered, and would leave the count out.
TEST_P(RestartedCountTest, EveryChartOfTheDocumentTypesDrawsTheRestartsCount) {
    const RestartCase& c = GetParam();
    const bool word = c.format == std::string(FormatWord);
    const bool topic = c.kind == ReportKind::Topic;
    const std::string prefix = topic ? "k" : "o";
    const std::string code = prefix + "2.1.9";
    const auto current = std::make_shared<Guarded<std::shared_ptr<ReportRun>>>();
    const auto firstAttempt = std::make_shared<std::atomic<std::uint64_t>>(0);
    const auto answering = std::make_shared<std::atomic<bool>>(false);
    const auto refused = std::make_shared<std::atomic<int>>(0);
    service.handle(test::DataPath, [=](const ServiceRequest& r) {
        const std::shared_ptr<ReportRun> run = current->Get();
        if (run && r.field("dbType") == "111" && IsCount(r)) {
            const std::uint64_t attempt = run->CurrentSectionAttempt(code).number;
            std::uint64_t first = 0;
            firstAttempt->compare_exchange_strong(first, attempt);
            if (attempt == firstAttempt->load()) {
                ++*refused;
                return Refused();
            }
            *answering = true;
        }
        return standin::DataFactoryReply(r);
    });
    const char* builderName = topic ? (word ? "TMyFunRptMain3KeyWord" : "TMyFunRptMain3Key")
                                    : (word ? "TMyFunRptMain3OrgWord" : "TMyFunRptMain3Org");
    const test::ScopedReportBuilder builder(builderName, [=](const ReportBuildCall& call) {
        current->Set(call.Run);
        const ReportRequest& request = RequestOf(call);
        if (word && topic)
            TMyFunRptMain3KeyWord(call.Run, request.WordFile).MakeReport();
        else if (word)
            TMyFunRptMain3OrgWord(call.Run, request.WordFile).MakeReport();
        else if (topic)
            TMyFunRptMain3Key(call.Run).MakeReport(request.OutputFile);
        else
            TMyFunRptMain3Org(call.Run).MakeReport(request.OutputFile);
    });
    ReportRequest request = TabRequest(c.kind, word);
    if (topic)
        request.Inputs.TopicText = "大数据";
    else
        request.Inputs.OrgText = "清华大学";
    const std::string page = request.OutputFile;
    const std::string wordFile = request.WordFile;
    const auto thread = StartReportThread(request, c.format);
    // A hang guard only, as for every whole report.
    loop_.PumpUntil([&] { return thread->Finished(); }, std::chrono::minutes(2));
    ASSERT_EQ(thread->Outcome(), ReportRunOutcome::Finished);
    const std::shared_ptr<ReportRun> run = thread->Run();
    ASSERT_GE(*refused, 1);
    ASSERT_TRUE(*answering) << "the count was not asked for again";
    EXPECT_EQ(run->SectionHas(code), SectionHaving::Had);
    EXPECT_TRUE(run->MissingCodes.Get().empty()) << Join(run->MissingCodes.Get(), ",");
    const std::string report = ReadFileBytes(word ? wordFile : page).value_or("");
    ASSERT_FALSE(report.empty());
    const std::string nine = Join(std::vector<std::string>(DocTypes.begin(), DocTypes.end()), ",");

    const std::string chart = prefix + "2.1.b";
    if (word) {
        // The previews' pictures and the report's last.
        const std::vector<ServiceRequest> charts = ChartRequestsOf(chart);
        ASSERT_GE(charts.size(), 2u);
        for (const ServiceRequest& r : charts)
            EXPECT_EQ(Categories(r.field("fvXmlStr")), nine);
        // The count cells of the report's totals table.
        const std::string totals =
            TextBetween(TableTotalMarker, EndTableTotalMarker, Utf8Decode(report));
        EXPECT_FALSE(totals.empty());
        EXPECT_EQ(totals.find(NoDataText), std::string::npos) << totals;
        return;
    }
    const std::string totalsBlock = "<div name=\"" + prefix + "2.1.a\"";
    const auto expectAgrees = [&](const std::string& html, const char* what) {
        EXPECT_EQ(Categories(FlashChartDataOf(html, chart)), nine) << what;
        const size_t at = html.find(totalsBlock);
        ASSERT_NE(at, std::string::npos) << what;
        const std::string totals = html.substr(at, html.find("</div", at + 1) - at);
        EXPECT_EQ(totals.find(Utf8Encode(NoDataText)), std::string::npos) << what << totals;
    };
    const std::vector<std::string> previews =
        Documents(topic ? "完成主题相关科研产出总体分析_文献总体产出统计内容下载"
                        : "完成机构相关科研产出总体分析_文献类型产出总量表内容下载");
    ASSERT_FALSE(previews.empty());
    for (const std::string& name : previews)
        expectAgrees(ReadFileBytes(folder_.path() + name).value_or(""), "a preview");
    expectAgrees(report, "the report");
}

INSTANTIATE_TEST_SUITE_P(
    Reports, RestartedCountTest,
    ::testing::Values(RestartCase{"topic_word", ReportKind::Topic, FormatWord},
                      RestartCase{"topic_html", ReportKind::Topic, FormatHtmlFlash},
                      RestartCase{"organisation_word", ReportKind::Organisation, FormatWord},
                      RestartCase{"organisation_html", ReportKind::Organisation, FormatHtmlFlash}),
    test::CaseName());

struct MadeChartCase {
    std::string name;
    // The stand-in's answers: the journals' ten-year clustering (k3.1.1 and
    // its trend k3.1.2), and the nine hit counts.
    enum { YearsAnswered, NoYears, TrendFails, CountsFail } answers;
    const char* chart; // the key of the chart looked at
    // The chart's paragraph follows the first `closing` after `heading`.
    const char* heading;
    const char* closing;
    bool missing; // the chart reads "未取得数据" and counts as not drawn
    bool asked;   // a picture of that chart was asked for
};

class MadeChartTest : public ChartPartsTest, public ::testing::WithParamInterface<MadeChartCase> {};

// A chart made of other parts of the Word topic report is missing, and
// counted with the charts not drawn, only when those parts could not be had:
// the document-type pie with no count had, the journal trend (k2.2) when
// the ten-year clustering it is made of failed. A trend answered without
// years is a result: "空", no picture asked for, nothing counted; so is the
// journal trend's own chart (k3.1.2) then.
TEST_P(MadeChartTest, IsMissingOnlyWhenItsPartsCouldNotBeHad) {
    const MadeChartCase& c = GetParam();
    service.handle(test::ClusterPath, [c](const ServiceRequest& r) {
        if (r.field("rmsName") != "301" || r.field("cName") != TenYearsUtf8)
            return standin::SectionClusterReply(r);
        if (c.answers == MadeChartCase::TrendFails)
            return Refused();
        if (c.answers == MadeChartCase::NoYears) {
            ServiceReply nothing;
            nothing.body = "<RMSCluster><result>0</result><Termset></Termset></RMSCluster>";
            return nothing;
        }
        return standin::SectionClusterReply(r);
    });
    service.handle(test::DataPath, [c](const ServiceRequest& r) {
        return c.answers == MadeChartCase::CountsFail && IsCount(r) ? Refused()
                                                                    : standin::DataFactoryReply(r);
    });
    const test::ScopedReportBuilder builder(
        "TMyFunRptMain3KeyWord", [](const ReportBuildCall& call) {
            TMyFunRptMain3KeyWord(call.Run, RequestOf(call).WordFile).MakeReport();
        });
    const std::string file = reports_.path() + "topic.doc";
    const auto thread = RunTopicThroughReportThread(file);
    ASSERT_EQ(thread->Outcome(), ReportRunOutcome::Finished);
    const std::shared_ptr<ReportRun> run = thread->Run();

    const std::string doc = ParsedDocument(ReadFileBytes(file).value_or(""));
    const size_t heading = doc.find(c.heading);
    ASSERT_NE(heading, std::string::npos);
    const size_t chart = doc.find("<w:p>", doc.find(c.closing, heading));
    ASSERT_NE(chart, std::string::npos);
    const std::string paragraph = doc.substr(chart, doc.find("</w:p>", chart) + 6 - chart);
    const std::vector<std::string> failedCharts = run->FailedCharts.Get();
    const bool counted =
        std::find(failedCharts.begin(), failedCharts.end(), c.chart) != failedCharts.end();
    const std::string hint = ui_.completionHints.back();
    if (c.missing) {
        EXPECT_EQ(paragraph, NoDataWordContent);
        EXPECT_TRUE(counted) << Join(failedCharts, ",");
        EXPECT_NE(hint.find("有" + IntToStr(static_cast<long long>(failedCharts.size())) +
                            "幅图表未能生成"),
                  std::string::npos)
            << hint;
    } else {
        EXPECT_FALSE(counted) << Join(failedCharts, ",");
        EXPECT_TRUE(failedCharts.empty()) << Join(failedCharts, ",");
        EXPECT_TRUE(run->MissingCodes.Get().empty()) << Join(run->MissingCodes.Get(), ",");
        EXPECT_EQ(hint.find("未取得数据"), std::string::npos) << hint;
        if (c.asked) {
            EXPECT_NE(paragraph.find("<w:pict>"), std::string::npos) << paragraph;
        } else {
            EXPECT_EQ(paragraph, WordEmptyMarker);
        }
    }
    // The report's own k2.2 picture is the one drawn as growth (the
    // thesaurus section draws a picture under that code too).
    size_t asked = 0;
    for (const ServiceRequest& r : ChartRequestsOf(c.chart))
        asked += std::string(c.chart) != "k2.2" ||
                 r.field("fvTitleCaption") == Utf8Encode("年发文量##累积发文量");
    EXPECT_EQ(asked > 0, c.asked) << asked;
}

INSTANTIATE_TEST_SUITE_P(
    Charts, MadeChartTest,
    ::testing::Values(MadeChartCase{"trend_with_years", MadeChartCase::YearsAnswered, "k2.2",
                                    "学术关注趋势分析", "</w:p>", false, true},
                      MadeChartCase{"trend_without_years", MadeChartCase::NoYears, "k2.2",
                                    "学术关注趋势分析", "</w:p>", false, false},
                      MadeChartCase{"journal_trend_without_years", MadeChartCase::NoYears, "k3.1.2",
                                    "中文期刊论文增长趋势", "</w:p>", false, false},
                      MadeChartCase{"trend_failed", MadeChartCase::TrendFails, "k2.2",
                                    "学术关注趋势分析", "</w:p>", true, false},
                      MadeChartCase{"no_count", MadeChartCase::CountsFail, "k2.1.b",
                                    EndTableTotalMarker, "</w:tbl>", true, false}),
    test::CaseName());

} // namespace
} // namespace korim
