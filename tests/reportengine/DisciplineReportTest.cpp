// The discipline report in both editions, whole, against the stand-in.
#include "common/expr/QueryLanguage.h"
#include "reportengine/html/DisciplineReports.h"
#include "reportengine/sections/OpeMyGuanZ.h"
#include "reportengine/sections/PictureCharts.h"
#include "reportmodel/MyFunFlash.h"
#include "reportmodel/SharedSectionFills.h"
#include "reportmodel/TopOutputTables.h"
#include "tests/reportengine/HtmlReportFixture.h"
#include "testservice/SectionReplies.h"
#include "testservice/SectionRepliesDiscipline.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>

namespace korim {
namespace {

constexpr const char* Classes = "TP3";
constexpr int Sections = 32;

class DisciplineReportTest : public test::HtmlReportFixture {
protected:
    void SetUp() override {
        HtmlReportFixture::SetUp();
        inputs_ = {"", "", "", "", Classes};
    }

    // The search requests of a database, as the service got them.
    std::vector<ServiceRequest> SearchesOf(const std::string& dbType) const {
        std::vector<ServiceRequest> found;
        for (const ServiceRequest& r : service.requestsTo(test::DataPath))
            if (r.field("dbType") == dbType)
                found.push_back(r);
        return found;
    }
};

TEST_F(DisciplineReportTest, FlashEditionWholeReport) {
    const auto run = Start(ReportKind::Discipline, "3");
    const std::string page = Make<TMyFunRptMain3Subject>(run, reports_.path() + "s.htm");
    ASSERT_FALSE(page.empty());
    CheckPage(page, DisciplineHtmlReport(), {});
    TRptAnalyseGVar& state = run->State();
    EXPECT_GE(state.FinishedCount, Sections);
    for (const char* database : {"301", "302", "303", "304", "306"})
        EXPECT_EQ(TenYearRequests(database), 1u) << database;

    const auto bodies = test::BlockBodies(page);
    EXPECT_NE(page.find("<h1>学科分析报告</h1>"), std::string::npos) << "written in GBK";
    EXPECT_NE(bodies.at("s0.3").find(Classes), std::string::npos);
    // The introduction goes in whole, its reply head too.
    const std::string query = QualifyTerms(Classes, "CID");
    EXPECT_EQ(bodies.at("s1.1"), Utf8Decode(standin::DisciplineProfileAnswer(Utf8Encode(query))));
    const std::vector<ServiceRequest> intro = SearchesOf("14");
    ASSERT_EQ(intro.size(), 1u);
    EXPECT_EQ(intro[0].field("pageno"), "0");
    EXPECT_EQ(intro[0].field("pagerecno"), IntToStr(DisplayNum.load()));
    EXPECT_NE(bodies.at("s2.1.a").find(">" + state.Content("s2.1.1") + "<"), std::string::npos);
    EXPECT_EQ(bodies.at("s3.1.3"), state.Content("s3.1.3"));
    EXPECT_EQ(bodies.at("s10.2"), TopOutputTableHtml(PersonRankings(state), state.Elements()));
    // The media section is asked and counted but has no block.
    EXPECT_FALSE(state.Content("s11.1").empty());
    EXPECT_EQ(page.find("s11.1"), std::string::npos);

    // Flash charts in the class of their data, the data escaped once more.
    EXPECT_EQ(test::BlockClass(page, "s2.1.b"),
              TMyFunFlash::ChartCssClass(TMyFunFlash::DocTypeChartXml(state, "s"), "2"));
    const std::string chart = bodies.at("s3.1.2");
    const size_t data = chart.find("fvXmlStr=");
    ASSERT_NE(data, std::string::npos);
    EXPECT_EQ(chart.substr(data, chart.find('"', data) - data).find('.'), std::string::npos);
    EXPECT_NE(bodies.at("s3.3.3").find("fvTitleCaption=主办单位分布及发文量&"), std::string::npos);
    EXPECT_TRUE(service.requestsTo(test::ChartPath).empty());
    EXPECT_TRUE(service.requestsTo(WatchListPath).empty());
}

// The last section answers only a while after all the others have ended:
// the report waits for it instead of writing without it. (The two journal
// sections "s6.1" and "s6.2" ask the same for a report of classes alone; the
// one asked last is held.)
TEST_F(DisciplineReportTest, FlashEditionWaitsForTheLastSection) {
    const auto run = Start(ReportKind::Discipline, "3");
    // The answer holds its own share of the count and only a weak hold on the
    // run: a request still in flight when the test ends must not reach the
    // test's stack, nor keep the run past its test.
    const auto journalLists = std::make_shared<std::atomic<int>>(0);
    const std::weak_ptr<ReportRun> weakRun = run;
    service.handle(test::ClusterPath, [journalLists, weakRun](const ServiceRequest& r) {
        const auto othersRunning = [&weakRun] {
            const auto live = weakRun.lock();
            return live && live->State().FinishedCount < Sections - 1 && !live->StopRequested();
        };
        if (r.field("cName") == "400" && ++*journalLists == 2) {
            while (othersRunning())
                Sleep(100);
            // Three polls of the first wave's wait.
            Sleep(15000);
        }
        return standin::SectionClusterReply(r);
    });
    const std::string page = Make<TMyFunRptMain3Subject>(run, reports_.path() + "s.htm");
    EXPECT_EQ(*journalLists, 2);
    const auto before = test::BlockBodies(TemplateText(DisciplineHtmlTemplate));
    for (const char* code : {"s6.1", "s6.2"})
        EXPECT_NE(test::BlockBodies(page).at(code), before.at(code)) << code;
}

TEST_F(DisciplineReportTest, FlashEditionShowsItsWaitOnTheSecondBar) {
    struct Seen {
        int percent;
        bool visible;
        bool operator==(const Seen&) const = default;
    };
    std::vector<Seen> seen;
    Seen last{window_->rzStatus.Percent(), window_->rzStatus.Visible()};
    // Every change of the second bar (the first bar's changes are told too).
    ui_.onProgressChanged = [&] {
        const Seen now{window_->rzStatus.Percent(), window_->rzStatus.Visible()};
        if (!(now == last))
            seen.push_back(now);
        last = now;
    };
    Make<TMyFunRptMain3SubjectPng>(Start(ReportKind::Discipline, "4"), reports_.path() + "p.htm");
    EXPECT_TRUE(seen.empty()) << "the picture edition leaves the bar alone";

    const std::string page =
        Make<TMyFunRptMain3Subject>(Start(ReportKind::Discipline, "3"), reports_.path() + "s.htm");
    ui_.onProgressChanged = nullptr;
    ASSERT_FALSE(page.empty());
    ASSERT_GE(seen.size(), 3u);
    // Shown at 1, one point per step while shown, never beyond 100, then 100
    // and hidden.
    EXPECT_EQ(seen.front().percent, 1);
    EXPECT_EQ(seen.back(), (Seen{100, false}));
    std::vector<int> shown;
    for (const Seen& s : seen)
        if (s.visible)
            shown.push_back(s.percent);
    ASSERT_GE(shown.size(), 2u);
    EXPECT_EQ(shown.front(), 1);
    for (size_t i = 1; i < shown.size(); ++i) {
        if (i + 1 == shown.size() && shown[i] == 100)
            continue; // the bar filled at the end of the wait
        EXPECT_EQ(shown[i], std::min(shown[i - 1] + 1, 100)) << i;
    }
}

TEST_F(DisciplineReportTest, WatchRequestOnlyFromTheFlashEdition) {
    AddWatchAfterReport = true;
    WatchType.Set("5");
    WatchKeywords.Set(Classes);
    Make<TMyFunRptMain3SubjectPng>(Start(ReportKind::Discipline, "4"), reports_.path() + "p.htm");
    EXPECT_TRUE(service.requestsTo(WatchListPath).empty());
    EXPECT_TRUE(AddWatchAfterReport);

    const auto run = Start(ReportKind::Discipline, "3");
    Make<TMyFunRptMain3Subject>(run, reports_.path() + "f.htm");
    ASSERT_TRUE(loop_.PumpUntil([&] { return !ui_.popups.empty(); }));
    const std::vector<ServiceRequest> sent = service.requestsTo(WatchListPath);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].field("ExpandStr"), Utf8Encode(run->State().DbQuery(0)));
}

TEST_F(DisciplineReportTest, PictureEditionWholeReport) {
    LoadTrace = 1;
    test::TempDir cache;
    test::ScopedCacheHome home(cache.path());
    const auto run = Start(ReportKind::Discipline, "4");
    const std::string page = Make<TMyFunRptMain3SubjectPng>(run, reports_.path() + "s.htm");
    ASSERT_FALSE(page.empty());
    CheckPage(page, DisciplinePictureReport(), {});
    CheckPictureBlocks(page, DisciplinePictureReport());
    EXPECT_TRUE(ui_.completionHints.empty());
    EXPECT_TRUE(FileExists(cache.path() + "korim/trace/" + DisciplineRequestDump));
    EXPECT_TRUE(FileExists(cache.path() + "korim/trace/" + DisciplineContentDump));

    // Every record search of the edition asks from page 1.
    for (const char* database : {"14", "104", "106"}) {
        const std::vector<ServiceRequest> searches = SearchesOf(database);
        EXPECT_FALSE(searches.empty()) << database;
        for (const ServiceRequest& r : searches) {
            if (r.field("type") == "1") {
                EXPECT_EQ(r.field("pageno"), "1") << database;
            }
        }
    }

    const TRptAnalyseGVar& state = run->State();
    struct Expected {
        const char* code;
        const char* type;
        const char* height;
        const char* titles;
        const char* captions;
    };
    const std::string docTypeHeight =
        TMyFunFlash::ChartGeometry(TMyFunFlash::DocTypeChartXml(state, "s"), "2", false).Height;
    const Expected expected[] = {
        // No caption where the table names none: never a literal "1".
        {"s2.1.b", "2", docTypeHeight.c_str(), "", ""},
        {"s3.1.2", "1", "280", "1##2", "年发文量##累积发文量"},
        {"s3.3.3", "3", nullptr, "1", "论文主办单位分布"},
        {"s4.1", "1", "280", "1", "年获得量"},
        {"s4.3", "2", "270", "", ""},
    };
    for (const Expected& e : expected) {
        const std::vector<ServiceRequest> asked = ChartRequestsOf(e.code);
        ASSERT_EQ(asked.size(), 1u) << e.code;
        const ServiceRequest& r = asked[0];
        EXPECT_EQ(r.field("fvType"), e.type) << e.code;
        EXPECT_EQ(r.field("fvChartWidth"), "900") << e.code;
        if (e.height) {
            EXPECT_EQ(r.field("fvChartHight"), e.height) << e.code;
        }
        EXPECT_EQ(r.field("fvTitle"), e.titles) << e.code;
        EXPECT_EQ(r.field("fvTitleCaption"), Utf8Encode(e.captions)) << e.code;
        EXPECT_EQ(r.field("fvKorimID"), IntToStr(test::ThreadTestUserId)) << e.code;
        EXPECT_EQ(r.field("fvCategory"), "") << e.code;
    }
    // The chart data arrives as the stored chart XML, escaped once more.
    const std::string trend = ChartRequestsOf("s3.1.2")[0].field("fvXmlStr");
    EXPECT_EQ(trend.find('.'), std::string::npos);
    EXPECT_EQ(ChartDataSent(trend), state.Content("s3.1.2"));
}

// A cluster answer that holds no term: the Flash edition draws its empty
// chart, the picture edition leaves the block as the template has it and
// asks the chart host nothing for it.
TEST_F(DisciplineReportTest, AnswerWithoutTermsLeavesOnlyThePictureBlock) {
    service.handle(test::ClusterPath, [](const ServiceRequest& r) {
        if (r.field("cName") == "983") {
            ServiceReply reply;
            reply.body = "<?xml version=\"1.0\" encoding=\"utf-8\"?><RMSCluster><result>0"
                         "</result><Termset></Termset></RMSCluster>";
            return reply;
        }
        return standin::SectionClusterReply(r);
    });
    const auto before = test::BlockBodies(TemplateText(DisciplineHtmlTemplate));
    const std::string flash =
        Make<TMyFunRptMain3Subject>(Start(ReportKind::Discipline, "3"), reports_.path() + "f.htm");
    EXPECT_NE(test::BlockBodies(flash).at("s4.3"), before.at("s4.3"));
    const std::string pictures = Make<TMyFunRptMain3SubjectPng>(Start(ReportKind::Discipline, "4"),
                                                                reports_.path() + "p.htm");
    EXPECT_EQ(test::BlockBodies(pictures).at("s4.3"), before.at("s4.3"));
    EXPECT_TRUE(ChartRequestsOf("s4.3").empty());
}

} // namespace
} // namespace korim
