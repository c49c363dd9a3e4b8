// A chart picture is told as missing only when the Word report ends up
// without it. The section document of the journals' distribution (k3.1.3)
// asks for its picture first; the report makes the chart again under a new
// name. A first picture that could not be had and a remake that could leave
// the report whole: no failure line, no missing chart. A picture that is
// never had is told and counted, as ever.
#include "common/text/TextHelpers.h"
#include "platform/StatusSink.h"
#include "platform/Text.h"
#include "reportengine/run/ReportDispatch.h"
#include "reportmodel/ReportRun.h"
#include "tests/support/ScopedReportBuilder.h"
#include "tests/wordreports/WordReportFixture.h"
#include "testservice/ChartPicture.h"
#include "testservice/TestService.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <string>
#include <vector>

namespace korim {
namespace {

using test::WordReportTest;

constexpr const char* ChartPath = "/makepng/ChartTelerikXml.aspx";

class ChartPictureRemakeTest : public WordReportTest {
protected:
    // The chart host draws every chart, but publishes no picture for the
    // first `lost` requests of k3.1.3's chart (-1: for none of them).
    void LoseJournalPictures(int lost) {
        service.handle(ChartPath, [this, lost](const ServiceRequest& request) {
            const std::string user = request.field("fvKorimID");
            const std::string file = request.field("fvFileName");
            const std::string picture = "/makepng/KorimPng/" + user + "/" + file;
            ServiceReply reply;
            reply.body = picture;
            if (file.find("k3.1.3") != std::string::npos) {
                ++journalRequests_;
                if (lost < 0 || journalRequests_ <= lost)
                    return reply;
            }
            service.serveBytes(picture,
                               standin::DrawChartPng(standin::ChartDrawingOf(
                                   request.field("fvType"), request.field("fvTitleCaption"),
                                   request.field("fvXmlStr"), request.field("fvChartWidth"),
                                   request.field("fvChartHight"), request.field("fvPlotLeft"),
                                   request.field("fvPlotRight"))),
                               "image/png");
            return reply;
        });
    }

    std::atomic<int> journalRequests_{0};
    // The topic report's Word builder while the test lives, however it ends.
    const test::ScopedReportBuilder topicWord_{
        "TMyFunRptMain3KeyWord", [](const ReportBuildCall& call) {
            TMyFunRptMain3KeyWord(call.Run, RequestOf(call).WordFile).MakeReport();
        }};
};

TEST_F(ChartPictureRemakeTest, AChartIsToldMissingOnlyWhenTheReportLacksIt) {
    struct Case {
        const char* name;
        int lost; // pictures of k3.1.3 not published, -1: none is
        bool missing;
    };
    const Case cases[] = {{"lost once, made again", 1, false}, {"never had", -1, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        journalRequests_ = 0;
        LoseJournalPictures(c.lost);
        StatusCapture capture;
        const std::string file = reports_.path() + "charts.doc";
        const auto thread = RunTopicThroughReportThread(file);
        ASSERT_EQ(thread->Outcome(), ReportRunOutcome::Finished);
        // The section document asked first, the report again.
        EXPECT_GE(journalRequests_.load(), 2);
        const std::vector<std::string> charts = thread->Run()->FailedCharts.Get();
        const bool counted = std::find(charts.begin(), charts.end(), "k3.1.3") != charts.end();
        EXPECT_EQ(counted, c.missing) << Join(charts, ",");
        const std::vector<std::string> told = capture.Texts(StatusKind::Failure);
        const auto pictureLines =
            std::count_if(told.begin(), told.end(), [](const std::string& line) {
                return line.find("图表图片") != std::string::npos;
            });
        EXPECT_EQ(pictureLines, c.missing ? 1 : 0) << Join(told, "\n");
        const std::string hint = ui_.completionHints.back();
        if (c.missing) {
            EXPECT_NE(hint.find("有1幅图表未能生成"), std::string::npos) << hint;
        } else {
            EXPECT_EQ(hint, "报告[" + file + "]生成完毕!");
        }
        // The document holds the remade picture, or none of the chart.
        const std::string doc = ParsedDocument(ReadFileBytes(file).value_or(""));
        int journalPictures = 0;
        const std::string name = "<w:binData w:name=\"wordml://";
        for (size_t at : FindAll(doc, name)) {
            const size_t from = at + name.size();
            if (doc.substr(from, doc.find('"', from) - from).find("k3.1.3") != std::string::npos)
                ++journalPictures;
        }
        EXPECT_EQ(journalPictures, c.missing ? 0 : 1);
    }
}

} // namespace
} // namespace korim
