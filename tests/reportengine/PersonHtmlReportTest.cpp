// Whole person reports in both HTML editions against the in-process stand-in.
#include "common/expr/QueryLanguage.h"
#include "reportengine/html/MyFunRptMain3Person.h"
#include "reportengine/run/CreatRpt.h"
#include "reportengine/run/HtmlReportBuilders.h"
#include "reportengine/run/ReportDispatch.h"
#include "reportengine/sections/OpeMyGuanZ.h"
#include "reportengine/sections/PictureCharts.h"
#include "reportmodel/MyFunFlash.h"
#include "reportmodel/SectionDocuments.h"
#include "tests/reportengine/HtmlReportFixture.h"
#include "testservice/PersonReplies.h"
#include "testservice/SearchReplies.h"
#include "testservice/SectionReplies.h"
#include "testservice/SectionThreadReplies.h"

#include <atomic>
#include <map>
#include <memory>
#include <optional>

namespace korim::test {
namespace {

// There are 28 rows in the person plan, as TemplateBlocksMatchTheBlockTables checks. FinishedCount
// reaches 28 after a run with no restarts, and 29 after one gap-filler restart.
constexpr int PersonSections = 28;
// The chart blocks of the person report.
const char* const ChartBlocks[] = {"p2.1.b", "p3.1.3", "p3.2.2", "p7.1", "p10.1"};

class PersonHtmlReportTest : public HtmlReportFixture {
protected:
    void SetUp() override {
        HtmlReportFixture::SetUp();
        inputs_ = {"清华大学", "李明", "", "", ""};
    }

    // The data endpoint answers as the stand-in does, except where change
    // gives an answer of its own.
    void ChangeSearches(std::function<std::optional<std::string>(const ServiceRequest&)> change) {
        service.handle(DataPath, [change](const ServiceRequest& r) {
            if (std::optional<std::string> body = change(r)) {
                ServiceReply reply;
                reply.body = *body;
                return reply;
            }
            return standin::SectionThreadSearchReply(r);
        });
    }

    // Keeps the data requests whose type and dbType both match, in the order they were sent.
    std::vector<ServiceRequest> Searches(const std::string& type, const std::string& dbType) {
        std::vector<ServiceRequest> found;
        for (const ServiceRequest& r : service.requestsTo(DataPath))
            if (r.field("type") == type && r.field("dbType") == dbType)
                found.push_back(r);
        return found;
    }
};

TEST_F(PersonHtmlReportTest, WholeFlashReport) {
    // The watch request is switched on with type "2" and the person as its keywords, so the flash
    // run sends one after the report.
    AddWatchAfterReport = true;
    WatchType.Set("2");
    WatchKeywords.Set("李明");
    const auto run = Start(ReportKind::Person, FormatHtmlFlash);
    const std::string page = Make<TMyFunRptMain3Person>(run, reports_.path() + "person.htm");
    ASSERT_FALSE(page.empty());
    CheckPage(page, PersonHtmlReport(), {});
    const TRptAnalyseGVar& state = run->State();
    EXPECT_EQ(state.FinishedCount, PersonSections);
    EXPECT_EQ(run->Function().ForeignPerson.Get(), "李明");
    // With no completion hint, no section went without data and no chart failed.
    EXPECT_TRUE(ui_.completionHints.empty()) << ui_.completionHints.front();

    const auto bodies = BlockBodies(page);
    EXPECT_NE(page.find("<h1>人物分析报告</h1>"), std::string::npos) << "written in GBK";
    EXPECT_NE(bodies.at("p0.3").find("李明"), std::string::npos);
    EXPECT_EQ(bodies.at("p0.2").find("参照数据说明"), std::string::npos);
    // The profile is shown whole, its reply head included.
    EXPECT_EQ(bodies.at("p1.1"), state.Content("p1.1"));
    EXPECT_NE(bodies.at("p1.1").find("meta name="), std::string::npos);
    EXPECT_NE(bodies.at("p2.1.a").find(">" + state.Content("p2.1.1") + "<"), std::string::npos);
    EXPECT_EQ(bodies.at("p3.1.1"), TMyFunFlash::YearCountTableHtml(state.Content("p3.1.1")));
    EXPECT_EQ(bodies.at("p3.1.2"),
              TMyFunFlash::FirstAuthorTableHtml(state.Content("p2.1.1"), state.Content("p3.1.2")));
    EXPECT_EQ(bodies.at("p8.1"), state.Content("p8.1"));
    EXPECT_NE(bodies.at("p8.1").find("<a HREF=\""), std::string::npos);
    EXPECT_NE(bodies.at("p6.1").find("<iframe"), std::string::npos);
    EXPECT_EQ(bodies.at("p3.1.4").find("meta name="), std::string::npos);
    // In the flash edition every chart block embeds KorimChart.swf and none has the picture-chart
    // class.
    for (const char* code : ChartBlocks) {
        EXPECT_NE(bodies.at(code).find("KorimChart.swf"), std::string::npos) << code;
        EXPECT_NE(BlockClass(page, code), PictureChartClass) << code;
    }
    EXPECT_EQ(BlockClass(page, "p7.1"), TMyFunFlash::ChartCssClass(state.Content("p7.1"), "3"));
    EXPECT_NE(
        bodies.at("p7.1").find("fvType=3&fvCategory=&fvTitle=1&fvTitleCaption=学科分布及发文量"),
        std::string::npos);
    EXPECT_NE(bodies.at("p2.1.b").find("fvTitle=&fvTitleCaption=&"), std::string::npos);

    // The requests: author records and record lists from page 0, the profile
    // of the person within the organisation.
    const auto authors = Searches("1", "19");
    ASSERT_EQ(authors.size(), 1u);
    EXPECT_EQ(authors[0].field("pageno"), "0");
    EXPECT_EQ(Utf8Decode(authors[0].field("qstr")),
              run->Function().AuthorInfoExpr("清华大学", "李明"));
    const auto profiles = Searches("2", "12");
    ASSERT_EQ(profiles.size(), 1u);
    // The profile query joins the person and the organisation, each qualified by QualifyTerms,
    // with "*".
    EXPECT_EQ(Utf8Decode(profiles[0].field("qstr")),
              QualifyTerms("李明", "/(2000)") + "*" + QualifyTerms("清华大学", "/(80,90)"));
    EXPECT_EQ(Searches("1", "112").at(0).field("pageno"), "0");
    // The flash edition draws no charts through the chart endpoint.
    EXPECT_TRUE(service.requestsTo(ChartPath).empty());
    // The watch request went with the journal query.
    ASSERT_TRUE(loop_.PumpUntil([&] { return !service.requestsTo(WatchListPath).empty(); }));
    EXPECT_EQ(service.requestsTo(WatchListPath)[0].field("ExpandStr"),
              Utf8Encode(state.DbQuery(0)));
}

TEST_F(PersonHtmlReportTest, WholePictureReportAndItsChartRequests) {
    AddWatchAfterReport = true;
    struct Case {
        const char* name;
        bool chartHostDown;
    };
    for (const Case& c : {Case{"drawn", false}, Case{"host down", true}}) {
        SCOPED_TRACE(c.name);
        service.clearRequests();
        ui_.completionHints.clear();
        if (c.chartHostDown)
            service.setFault(ChartPath, ServiceFault::HttpStatus(500));
        const auto run = Start(ReportKind::Person, FormatHtmlPictures);
        const std::string page = Make<TMyFunRptMain3PersonPng>(run, reports_.path() + "png.htm");
        service.clearFaults();
        CheckPage(page, PersonPictureReport(), {});
        const auto bodies = BlockBodies(page);
        for (const char* code : ChartBlocks) {
            EXPECT_EQ(BlockClass(page, code), PictureChartClass) << code;
            const std::string& body = bodies.at(code);
            if (c.chartHostDown) {
                // When the host is down, each chart block holds MissingChartNote and the hint
                // counts the 5 missing charts, one for each entry of ChartBlocks.
                EXPECT_EQ(body, MissingChartNote) << code;
            } else {
                // The image URL is built from PictureHost, the user id 4711 and the block code.
                EXPECT_TRUE(body.starts_with("<img src=\"http://" + PictureHost.Get() +
                                             "/makepng/KorimPng/4711/4711" + code))
                    << body;
            }
        }
        if (c.chartHostDown)
            EXPECT_EQ(ui_.completionHints,
                      std::vector<std::string>{"报告生成完毕，但有5幅图表未能生成！"});
        else
            EXPECT_TRUE(ui_.completionHints.empty());

        // One drawing request per chart; the subject and media charts are
        // sized as bar charts of type 2.
        std::map<std::string, ServiceRequest> charts;
        // Requests are matched to a block by the file-name prefix "4711" + code + "2". The map
        // keeps one request per code, so the size check shows that each of the 5 charts was asked
        // for.
        for (const ServiceRequest& r : service.requestsTo(ChartPath))
            for (const char* code : ChartBlocks)
                if (r.field("fvFileName").starts_with("4711" + std::string(code) + "2"))
                    charts[code] = r;
        ASSERT_EQ(charts.size(), std::size(ChartBlocks));
        const TRptAnalyseGVar& state = run->State();
        const TChartGeometry subjects =
            TMyFunFlash::ChartGeometry(state.Content("p7.1"), "2", false);
        EXPECT_EQ(charts["p7.1"].field("fvType"), "3");
        // The height is expected to be what ChartGeometry derives from p7.1's content for type
        // "2".
        EXPECT_EQ(charts["p7.1"].field("fvChartHight"), subjects.Height);
        EXPECT_EQ(charts["p7.1"].field("fvPlotLeft"), "100");
        EXPECT_EQ(charts["p7.1"].field("fvTitleCaption"), Utf8Encode("学科分布及发文量"));
        EXPECT_EQ(charts["p10.1"].field("fvType"), "1");
        EXPECT_EQ(charts["p10.1"].field("fvPlotRight"), "120");
        EXPECT_EQ(charts["p3.1.3"].field("fvPlotLeft"), "160");
        for (const char* uncaptioned : {"p2.1.b", "p3.2.2"}) {
            EXPECT_EQ(charts[uncaptioned].field("fvTitle"), "") << uncaptioned;
            EXPECT_EQ(charts[uncaptioned].field("fvTitleCaption"), "") << uncaptioned;
        }
        EXPECT_EQ(charts["p2.1.b"].field("fvChartWidth"), "900");
        // Record lists and the author records from page 1; no watch request.
        EXPECT_EQ(Searches("1", "19").at(0).field("pageno"), "1");
        EXPECT_EQ(Searches("1", "204").at(0).field("pageno"), "1");
        // The picture edition sends no watch request, and AddWatchAfterReport stays true.
        EXPECT_TRUE(service.requestsTo(WatchListPath).empty());
        EXPECT_TRUE(AddWatchAfterReport);
    }
}

// The expert database does not know the person: the profile block lists the
// author records instead, their service text escaped.
TEST_F(PersonHtmlReportTest, UnknownExpertShowsTheAuthorRecordsEscaped) {
    ChangeSearches([](const ServiceRequest& r) -> std::optional<std::string> {
        // A head with no records for dbType 12 is how the expert database answers when it does not
        // know the person.
        if (r.field("dbType") == "12")
            return standin::SearchHead("MDS_Experts", 0, 0);
        return std::nullopt;
    });
    const auto run = Start(ReportKind::Person, FormatHtmlFlash);
    const std::string page = Make<TMyFunRptMain3Person>(run, reports_.path() + "p.htm");
    const std::string profiles = BlockBodies(page).at("p1.1");
    // The profile block shows the p1.1AA content instead of p1.1.
    EXPECT_EQ(profiles, run->State().Content("p1.1AA"));
    const std::string query = Searches("1", "19").at(0).field("qstr");
    EXPECT_NE(profiles.find(EscapeMarkup(Utf8Decode(standin::AuthorProfile(query, 0)))),
              std::string::npos)
        << profiles;
    // No raw "<100>" tag from the service text is left in the page.
    EXPECT_EQ(profiles.find("<100>"), std::string::npos);
    EXPECT_EQ(TagBalanceProblem(page), "");
}

// Sections whose searches got no answer say so in the page, never with the
// template's empty marker ("空", an answer without records), and the
// completion hint tells how many there are.
TEST_F(PersonHtmlReportTest, SectionsWithoutAnswersSayNoDataAndAreCounted) {
    ChangeSearches([](const ServiceRequest& r) -> std::optional<std::string> {
        // dbType 112 and 12 get empty bodies. That gives two unanswered sections, matching the
        // hint's count of 2.
        if (r.field("dbType") == "112" || r.field("dbType") == "12")
            return std::string();
        return std::nullopt;
    });
    const auto run = Start(ReportKind::Person, FormatHtmlFlash);
    const std::string page = Make<TMyFunRptMain3Person>(run, reports_.path() + "gaps.htm");
    CheckPage(page, PersonHtmlReport(), {});
    const auto bodies = BlockBodies(page);
    EXPECT_EQ(bodies.at("p1.1"), NoDataHtmlContent);
    EXPECT_EQ(bodies.at("p10.2"), NoDataHtmlContent);
    EXPECT_EQ(ui_.completionHints,
              std::vector<std::string>{"报告生成完毕，但有2个部分未取得数据！"});
}

// The thesis records come back empty while the first wave runs: the gap
// filler asks for them once more, apart from the first wave, and a patent
// count of 0 beside patent records takes the records' total instead.
TEST_F(PersonHtmlReportTest, GapFillerRestartsAndStoresCounts) {
    // The run is started before the handler changes, and the handler reads the run's
    // FinishedCount.
    const auto run = Start(ReportKind::Person, FormatHtmlFlash);
    // The answer holds its own share of the count and only a weak hold on the
    // run: a request still in flight when the test ends must not reach the
    // test's stack, nor keep the run past its test.
    const auto emptyTheses = std::make_shared<std::atomic<int>>(0);
    const std::weak_ptr<ReportRun> weakRun = run;
    ChangeSearches([emptyTheses, weakRun](const ServiceRequest& r) -> std::optional<std::string> {
        const auto live = weakRun.lock();
        if (r.field("type") == "1" && r.field("dbType") == "102" && live &&
            live->State().FinishedCount < PersonSections) {
            ++*emptyTheses;
            return standin::SearchHead("MDS_XueWei", 0, 0);
        }
        // Every patent count query answers 0, so p2.1.5 must take p4.1.1's record total.
        if (r.field("type") == "2" && r.field("dbType") == "105")
            return standin::SearchHead("MDS_PATENT", 0, 0);
        return std::nullopt;
    });
    const std::string page = Make<TMyFunRptMain3Person>(run, reports_.path() + "refill.htm");
    const TRptAnalyseGVar& state = run->State();
    EXPECT_GE(*emptyTheses, 1);
    const auto thesisLists = Searches("1", "102");
    // One thesis request is made per empty answer, plus the one restart.
    EXPECT_EQ(static_cast<int>(thesisLists.size()), *emptyTheses + 1);
    // The restart asks as the launch did.
    EXPECT_EQ(thesisLists.back().field("fmtType"), "1");
    EXPECT_GE(state.GetTotalHitRec("p3.2.3"), 1);
    EXPECT_EQ(BlockBodies(page).at("p3.2.3").find("meta name="), std::string::npos);
    // The one restart adds a finished section on top of the 28.
    EXPECT_EQ(state.FinishedCount, PersonSections + 1);

    const int patents = state.GetTotalHitRec("p4.1.1");
    ASSERT_GE(patents, 1);
    EXPECT_EQ(state.Content("p2.1.5"), IntToStr(patents));
    // The count is taken from the records, not asked for again, so only one patent count request
    // is sent.
    EXPECT_EQ(Searches("2", "105").size(), 1u) << "the count is not asked again";
    EXPECT_NE(BlockBodies(page).at("p2.1.a").find(">" + IntToStr(patents) + "<"),
              std::string::npos);
}

// The template has a block for every row of both block tables, and no other.
TEST_F(PersonHtmlReportTest, TemplateBlocksMatchTheBlockTables) {
    const std::vector<std::string> codes =
        THtmlReportTemplate::Load(ProgramFolder() + "projmodel/" + PersonHtmlTemplate).BlockCodes();
    for (const HtmlReportKind* kind : {&PersonHtmlReport(), &PersonPictureReport()}) {
        std::vector<std::string> table;
        for (const HtmlReportBlock& block : kind->blocks)
            table.push_back(block.code);
        EXPECT_EQ(std::set<std::string>(table.begin(), table.end()),
                  std::set<std::string>(codes.begin(), codes.end()));
        // Each table has 26 blocks, while each plan has 28 rows.
        EXPECT_EQ(table.size(), 26u);
        EXPECT_EQ(kind->plan.rows.size(), static_cast<size_t>(PersonSections));
    }
}

TEST_F(PersonHtmlReportTest, PictureEditionDumpsUnderItsOwnNames) {
    TempDir cache;
    ScopedCacheHome home(cache.path());
    // LoadTrace 1 writes request and content dumps under the cache home's korim/trace folder. The
    // picture edition uses its own dump file names.
    LoadTrace = 1;
    const auto run = Start(ReportKind::Person, FormatHtmlPictures);
    Make<TMyFunRptMain3PersonPng>(run, reports_.path() + "dump.htm");
    const std::string trace = cache.path() + "korim/trace/";
    EXPECT_NE(ReadFileBytes(trace + PersonPictureRequestDump).value_or("").find("p7.1=p7.1##19"),
              std::string::npos);
    EXPECT_NE(ReadFileBytes(trace + PersonPictureContentDump).value_or("").find("p1.1AA="),
              std::string::npos);
}

// The report-run thread dispatches both formats to the person builders.
TEST_F(PersonHtmlReportTest, BothEditionsThroughTheReportRunThread) {
    // Both editions are routed through the registered builders and not built directly.
    RegisterHtmlReportBuilders();
    for (const char* format : {FormatHtmlFlash, FormatHtmlPictures}) {
        SCOPED_TRACE(format);
        ReportRequest fields;
        fields.Kind = ReportKind::Person;
        fields.Inputs.PersonText = "李明";
        fields.OutputFile = reports_.path() + "TempRpt" + std::string(format) + ".htm";
        fields.TabTag = "1";
        fields.TabState = "0";
        const auto thread = StartReportThread(fields, format);
        ASSERT_TRUE(loop_.PumpUntil([&] { return thread->Finished(); }));
        EXPECT_EQ(thread->Outcome(), ReportRunOutcome::Finished);
        // The run's tab, tagged "1", must end in the finished HTML state.
        EXPECT_EQ(window_->TabState("1"), TabStateHtmlFinished);
        const std::string page = ReadFileBytes(fields.OutputFile).value_or("");
        CheckPage(page,
                  std::string(format) == FormatHtmlFlash ? PersonHtmlReport()
                                                         : PersonPictureReport(),
                  {});
    }
    // Each builder name is set back to null after the loop, so no builder registered here stays in
    // place for tests that run later.
    for (const char* name : {"TMyFunRptMain3Key", "TMyFunRptMain3Org", "TMyFunRptMain3Person",
                             "TMyFunRptMain3PersonPng"})
        RegisterReportBuilder(name, nullptr);
}

} // namespace
} // namespace korim::test
