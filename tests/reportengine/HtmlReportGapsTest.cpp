// What an HTML report names as missing and what its page shows as missing
// agree: every block the page shows without data is named in the report's
// line (and so in the batch line and its count), and a section that ends
// while the report is written is named and shown as it was when the write
// began.
#include "common/text/TextHelpers.h"
#include "platform/StatusSink.h"
#include "platform/Text.h"
#include "reportengine/html/HtmlReportFrame.h"
#include "reportengine/html/HtmlReportTables.h"
#include "reportengine/html/MyFunRptMain3KeyPng.h"
#include "reportengine/sections/ReportGaps.h"
#include "reportmodel/MyFunRptMain3Common.h"
#include "reportmodel/ReportRun.h"
#include "reportmodel/SectionDocuments.h"
#include "tests/reportengine/HtmlPageChecks.h"
#include "tests/reportengine/HtmlReportFixture.h"
#include "tests/support/NamedCases.h"
#include "testservice/SectionReplies.h"
#include "testservice/SectionThreadReplies.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace korim {
namespace {

using test::PrintTo;

class HtmlReportGapsTest : public test::HtmlReportFixture {
protected:
    // The report of a kind made by its frame as the report-run thread makes it.
    std::string MakeKind(const std::shared_ptr<ReportRun>& run, const HtmlReportKind& kind,
                         const std::string& file) {
        test::RunBuilderOnThread(
            loop_,
            [&] {
                PrepareExpressions(*run);
                THtmlReportFrame(run, kind).MakeReport(file);
            },
            [&] { run->RequestStop(); });
        return ReadFileBytes(file).value_or("");
    }

    // The codes of the blocks the page shows without data.
    static std::set<std::string> NoDataBlocks(const std::string& page) {
        std::set<std::string> codes;
        for (const auto& [code, body] : test::BlockBodies(page))
            if (body == NoDataHtmlContent)
                codes.insert(code);
        return codes;
    }

    static bool Named(const std::vector<std::string>& codes, const std::string& code) {
        return std::find(codes.begin(), codes.end(), code) != codes.end();
    }

    // Refuses the cluster requests of the journals' ten years.
    void RefuseJournalTenYears() {
        service.handle(test::ClusterPath, [](const ServiceRequest& r) {
            if (r.field("rmsName") == "301" && r.field("cName") == test::TenYearsUtf8) {
                ServiceReply refused;
                refused.status = 503;
                return refused;
            }
            return standin::SectionClusterReply(r);
        });
    }
};

struct NamedBlocksCase {
    std::string name;
    ReportKind kind;
    const HtmlReportKind& (*report)();
    std::string inputs[5];
    // The journals' ten-year section and the trend its thread stores beside it.
    std::string tenYears;
    std::string trend;
};

class HtmlReportNamedBlocksTest : public HtmlReportGapsTest,
                                  public ::testing::WithParamInterface<NamedBlocksCase> {};

// With the journals' ten-year cluster refused, the page shows both the
// ten-year section and the trend its thread stores beside it without data:
// the report's line names both (the trend has no row of its own in the plan),
// and it names every block the page shows so.
TEST_P(HtmlReportNamedBlocksTest, EveryBlockShownMissingIsNamed) {
    const NamedBlocksCase& c = GetParam();
    inputs_ = {c.inputs[0], c.inputs[1], c.inputs[2], c.inputs[3], c.inputs[4]};
    RefuseJournalTenYears();
    StatusCapture status;
    const auto run = Start(c.kind, "3");
    const std::string page = MakeKind(run, c.report(), reports_.path() + "gaps.htm");
    ASSERT_FALSE(page.empty());

    const std::set<std::string> shown = NoDataBlocks(page);
    EXPECT_TRUE(shown.count(c.tenYears)) << page;
    EXPECT_TRUE(shown.count(c.trend)) << page;
    const std::vector<std::string> named = run->MissingCodes.Get();
    for (const std::string& code : shown)
        EXPECT_TRUE(Named(named, code)) << code << " shown missing, not named";
    const std::string line = MissingPartsLine("报告", named);
    EXPECT_TRUE(status.Has(StatusKind::Failure, line)) << line;
    EXPECT_NE(line.find(c.trend), std::string::npos) << line;
    ASSERT_EQ(ui_.completionHints.size(), 1u);
    EXPECT_NE(ui_.completionHints[0].find(IntToStr(static_cast<long long>(named.size())) +
                                          "个部分未取得数据"),
              std::string::npos)
        << ui_.completionHints[0];
}

std::vector<NamedBlocksCase> NamedBlocksCases() {
    return {
        {"TopicFlash",
         ReportKind::Topic,
         &TopicHtmlReport,
         {"", "", "储能", "", ""},
         "k3.1.1",
         "k3.1.2"},
        {"TopicPictures",
         ReportKind::Topic,
         &TopicPictureReport,
         {"", "", "储能", "", ""},
         "k3.1.1",
         "k3.1.2"},
        {"Organisation",
         ReportKind::Organisation,
         &OrgHtmlReport,
         {"清华大学", "", "", "", ""},
         "o3.1.1",
         "o3.1.2"},
    };
}

INSTANTIATE_TEST_SUITE_P(Kinds, HtmlReportNamedBlocksTest, ::testing::ValuesIn(NamedBlocksCases()),
                         test::CaseName());

// Sections that end between the first read of the sections and the blocks
// (here as the first block is made, on threads of their own): one that was
// missing is answered, one that was had fails, and a count of the totals
// table fails. The line, the blocks and the cells all show them as they were
// when the write began.
TEST_F(HtmlReportGapsTest, ASectionEndingWhileTheReportIsWrittenIsNamedAndShownAlike) {
    inputs_ = {"", "", "储能", "", ""};
    // The media records fail on every attempt.
    service.handle(test::DataPath,
                   test::FailingDatabase("112", &standin::SectionThreadSearchReply));
    std::vector<HtmlReportBlock> blocks(TopicHtmlReport().blocks.begin(),
                                        TopicHtmlReport().blocks.end());
    HtmlReportBlock& first = blocks.front();
    ASSERT_EQ(first.code, "k0.1");
    const RunText date = first.make;
    first.make = [date](const TRptAnalyseGVar& state) {
        ReportRun& run = RunOf(state);
        std::thread([&run] {
            run.MarkSectionAnswered("k10.2");
            run.MarkSectionFailed("k3.1.1");
            run.MarkSectionFailed("k2.1.3");
        }).join();
        return date(state);
    };
    const HtmlReportKind& topic = TopicHtmlReport();
    const HtmlReportKind kind{topic.templateName, topic.plan, topic.refill, blocks,
                              topic.chartStyle};
    StatusCapture status;
    const auto run = Start(ReportKind::Topic, "3");
    const std::string page = MakeKind(run, kind, reports_.path() + "ends.htm");
    ASSERT_FALSE(page.empty());
    ASSERT_TRUE(run->SectionMissing("k3.1.1")) << "the section ended meanwhile";

    EXPECT_EQ(run->MissingCodes.Get(), std::vector<std::string>{"k10.2"});
    EXPECT_TRUE(status.Has(StatusKind::Failure, "报告中1个部分未取得数据：k10.2"));
    EXPECT_EQ(NoDataBlocks(page), std::set<std::string>{"k10.2"});
    const auto bodies = test::BlockBodies(page);
    EXPECT_EQ(bodies.at("k3.1.1"), run->State().Content("k3.1.1"));
    // The count that failed meanwhile is in its cell and in the chart.
    const std::string& table = bodies.at("k2.1.a");
    EXPECT_EQ(table.find(NoDataText), std::string::npos) << table;
    EXPECT_NE(table.find(">" + run->State().Content("k2.1.3") + "<"), std::string::npos) << table;
    const std::string& chart = bodies.at("k2.1.b");
    const size_t data = chart.find("fvXmlStr=");
    ASSERT_NE(data, std::string::npos) << chart;
    const size_t from = data + 9;
    const std::string xml =
        ChartDataSent(chart.substr(from, chart.find_first_of("&\"", from) - from));
    EXPECT_EQ(CountSubstr(xml, "<item "), 9) << xml;
}

} // namespace
} // namespace korim
