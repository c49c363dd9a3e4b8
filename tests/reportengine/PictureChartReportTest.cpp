// The organisation and topic reports with charts drawn by the chart host,
// whole, against the stand-in; a chart host that fails; a picture report
// through the report-run thread.
#include "common/expr/QueryLanguage.h"
#include "reportengine/html/DisciplineReports.h"
#include "reportengine/html/MyFunRptMain3KeyPng.h"
#include "reportengine/html/MyFunRptMain3OrgPng.h"
#include "reportengine/run/CreatRpt.h"
#include "reportengine/run/HtmlReportBuilders.h"
#include "reportengine/run/ReportDispatch.h"
#include "reportengine/sections/OpeMyGuanZ.h"
#include "reportengine/sections/PictureCharts.h"
#include "reportmodel/MyFunFlash.h"
#include "tests/reportengine/HtmlReportFixture.h"
#include "testservice/SectionReplies.h"
#include "testservice/SectionRepliesOrgPerson.h"

#include <gtest/gtest.h>

namespace korim {
namespace {

class PictureChartReportTest : public test::HtmlReportFixture {
protected:
    void SetUp() override {
        HtmlReportFixture::SetUp();
        // The picture editions never file the report's subject.
        AddWatchAfterReport = true;
    }
    void TearDown() override {
        EXPECT_TRUE(service.requestsTo(WatchListPath).empty());
        HtmlReportFixture::TearDown();
    }
};

TEST_F(PictureChartReportTest, WholeOrganisationReport) {
    LoadTrace = 1;
    test::TempDir cache;
    test::ScopedCacheHome home(cache.path());
    inputs_ = {"清华大学", "", "", "", ""};
    const auto run = Start(ReportKind::Organisation, "4");
    const std::string page = Make<TMyFunRptMain3OrgPng>(run, reports_.path() + "o.htm");
    ASSERT_FALSE(page.empty());
    // No section of the plan stores "o9.1".
    CheckPage(page, OrgPictureReport(), {"o9.1"});
    CheckPictureBlocks(page, OrgPictureReport());
    EXPECT_TRUE(ui_.completionHints.empty());
    EXPECT_TRUE(FileExists(cache.path() + "korim/trace/" + OrgPictureRequestDump));
    EXPECT_TRUE(FileExists(cache.path() + "korim/trace/" + OrgPictureContentDump));

    // The profile is shown from its list on: "<li>…</li></ul>" after the head.
    const std::string profile =
        Utf8Decode(standin::ProfileText(Utf8Encode(QualifyTerms("清华大学", "/(2000)"))));
    EXPECT_EQ(test::BlockBodies(page).at("o1.1"), "<li>" + profile + "</li></ul>");

    // The media chart is a line chart sized as a bar chart; the document
    // types and the patent types carry no caption.
    const TRptAnalyseGVar& state = run->State();
    const ServiceRequest media = ChartRequestsOf("o11.1").at(0);
    EXPECT_EQ(media.field("fvType"), "1");
    EXPECT_EQ(media.field("fvChartHight"),
              TMyFunFlash::ChartGeometry(state.Content("o11.1"), "2", false).Height);
    for (const char* code : {"o2.1.b", "o3.2.3", "o4.1.2", "o4.2.4"}) {
        const ServiceRequest r = ChartRequestsOf(code).at(0);
        EXPECT_EQ(r.field("fvTitle"), "") << code;
        EXPECT_EQ(r.field("fvTitleCaption"), "") << code;
    }
    // This edition sends the chart data only form-encoded.
    const std::string trend = ChartRequestsOf("o3.1.2").at(0).field("fvXmlStr");
    EXPECT_NE(trend.find("1.0"), std::string::npos);
    EXPECT_EQ(ChartDataSent(trend), state.Content("o3.1.2"));
}

TEST_F(PictureChartReportTest, WholeTopicReport) {
    inputs_ = {"", "", "储能", "", ""};
    const auto run = Start(ReportKind::Topic, "4");
    const std::string page = Make<TMyFunRptMain3KeyPng>(run, reports_.path() + "k.htm");
    ASSERT_FALSE(page.empty());
    CheckPage(page, TopicPictureReport(), {});
    CheckPictureBlocks(page, TopicPictureReport());
    // The trend picture its section made itself stands in the picture class.
    EXPECT_EQ(test::BlockClass(page, "k2.2"), PictureChartClass);
    EXPECT_NE(test::BlockBodies(page).at("k2.2").find("/makepng/KorimPng/"), std::string::npos);
    const ServiceRequest types = ChartRequestsOf("k4.1.2").at(0);
    EXPECT_EQ(types.field("fvTitleCaption"), "");
    EXPECT_NE(ChartDataSent(types.field("fvXmlStr")).find("发明专利"), std::string::npos);
}

// No item, no picture, in the picture edition as in Word: the journals'
// ten-year clustering answered without years leaves its trend (k3.1.2) with
// nothing to draw, and the block reads "空"; refused, the block reads
// "未取得数据". Neither asks the chart host for a picture, and no chart
// request of the report goes without an item.
TEST_F(PictureChartReportTest, AChartWithoutAnItemAsksForNoPicture) {
    struct Case {
        const char* name;
        bool refused;
        const char* body;
    };
    const Case cases[] = {{"answered without years", false, EmptyHtmlContent},
                          {"refused", true, NoDataHtmlContent}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        service.clearRequests();
        service.handle(test::ClusterPath, [c](const ServiceRequest& r) {
            if (r.field("rmsName") != "301" || r.field("cName") != test::TenYearsUtf8)
                return standin::SectionClusterReply(r);
            ServiceReply reply;
            if (c.refused)
                reply.status = 500;
            else
                reply.body = "<RMSCluster><result>0</result><Termset></Termset></RMSCluster>";
            return reply;
        });
        inputs_ = {"", "", "储能", "", ""};
        const std::string page =
            Make<TMyFunRptMain3KeyPng>(Start(ReportKind::Topic, "4"), reports_.path() + "k.htm");
        ASSERT_FALSE(page.empty());
        EXPECT_EQ(test::BlockBodies(page).at("k3.1.2"), c.body);
        EXPECT_TRUE(ChartRequestsOf("k3.1.2").empty());
        const std::vector<ServiceRequest> charts = service.requestsTo(test::ChartPath);
        EXPECT_FALSE(charts.empty());
        for (const ServiceRequest& r : charts)
            EXPECT_NE(ChartDataSent(r.field("fvXmlStr")).find("<item "), std::string::npos)
                << r.field("fvFileName");
    }
}

// The chart host fails every request: each chart block says so in a short
// note, with no picture element, and the finished report tells how many.
TEST_F(PictureChartReportTest, ChartHostFaultShowsTheNoteAndTellsIt) {
    service.setFault(test::ChartPath, ServiceFault::HttpStatus(500));
    inputs_ = {"", "", "储能", "", ""};
    const std::string page =
        Make<TMyFunRptMain3KeyPng>(Start(ReportKind::Topic, "4"), reports_.path() + "k.htm");
    ASSERT_FALSE(page.empty());
    const auto bodies = test::BlockBodies(page);
    int charts = 0;
    for (const HtmlReportBlock& block : TopicPictureReport().blocks) {
        if (block.fill != BlockFill::Chart && block.fill != BlockFill::TermChart &&
            block.code != "k2.2")
            continue;
        ++charts;
        EXPECT_EQ(bodies.at(block.code), MissingChartNote) << block.code;
        EXPECT_EQ(test::BlockClass(page, block.code), PictureChartClass) << block.code;
    }
    EXPECT_EQ(page.find("<img"), std::string::npos);
    EXPECT_EQ(test::TagBalanceProblem(page), "");
    ASSERT_EQ(ui_.completionHints.size(), 1u);
    EXPECT_EQ(ui_.completionHints[0], "报告生成完毕，但有" + IntToStr(charts) + "幅图表未能生成！");
}

// The report-run thread dispatches each picture edition to its builder.
TEST_F(PictureChartReportTest, PictureReportsThroughTheReportRunThread) {
    AddWatchAfterReport = false;
    RegisterHtmlReportBuilders();
    struct Case {
        ReportKind kind;
        TFiveElement inputs;
        const HtmlReportKind& report;
        std::set<std::string> asTemplate;
    };
    const Case cases[] = {
        {ReportKind::Discipline, {"", "", "", "", "TP3"}, DisciplinePictureReport(), {}},
        {ReportKind::Organisation, {"清华大学", "", "", "", ""}, OrgPictureReport(), {"o9.1"}},
        {ReportKind::Topic, {"", "", "储能", "", ""}, TopicPictureReport(), {}},
    };
    int tab = 0;
    for (const Case& c : cases) {
        ReportRequest fields;
        fields.Kind = c.kind;
        fields.Inputs = c.inputs;
        fields.OutputFile = reports_.path() + "TempRpt" + IntToStr(++tab) + ".htm";
        fields.TabTag = IntToStr(tab);
        fields.TabState = "0";
        const auto thread = StartReportThread(fields, "4");
        ASSERT_TRUE(loop_.PumpUntil([&] { return thread->Finished(); }));
        EXPECT_EQ(thread->Outcome(), ReportRunOutcome::Finished) << fields.TabTag;
        EXPECT_EQ(window_->TabState(fields.TabTag), TabStateHtmlFinished);
        CheckPage(ReadFileBytes(fields.OutputFile).value_or(""), c.report, c.asTemplate);
    }
    for (const char* name :
         {"TMyFunRptMain3Key", "TMyFunRptMain3Org", "TMyFunRptMain3KeyPng", "TMyFunRptMain3OrgPng",
          "TMyFunRptMain3Subject", "TMyFunRptMain3SubjectPng"})
        RegisterReportBuilder(name, nullptr);
}

} // namespace
} // namespace korim
