// The classic generator's small routines: total reading, element joins,
// captions, the cluster request, the five-year listing, the workers' block
// writer, the extra sections and the run's result lists.
#include "reportengine/classic/ClassicHelpers.h"
#include "common/settings/Settings.h"
#include "common/text/TextHelpers.h"
#include "platform/Text.h"
#include "reportengine/classic/ClassicWorkers.h"
#include "reportmodel/FiveYearData.h"
#include "tests/reportengine/SectionThreadFixture.h"
#include "testservice/ClassicReplies.h"
#include "testservice/SearchReplies.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace korim {
namespace {

// Starts an organisation run in format "2" before each test and gives the helpers a page file in
// the fixture's folder.
class ClassicHelpersTest : public test::SectionThreadTest {
protected:
    void SetUp() override {
        SectionThreadTest::SetUp();
        // Twenty records per listing, which shows up below as pagerecno 20 and "前20项".
        DisplayNum = 20;
        run_ = Start(ReportKind::Organisation, "2");
    }

    // Every search answers this many hits, with the total in a CDATA section.
    void AnswerHits(int hits) {
        // The handler answers every data request, whatever its year or database, with the same hit
        // count.
        service.handle(test::DataPath, [hits](const ServiceRequest& request) {
            return standin::WithCDataTotal(standin::DataFactoryReplyWithHits(request, hits));
        });
    }

    // The page list is optional. Sections that write only into a target list pass none.
    ClassicPage Page(TStringList* pageList = nullptr) const {
        return ClassicPage(run_, pageList, folder_.path() + "page.htm", "1");
    }

    std::shared_ptr<ReportRun> run_;
};

// ReplyTotalHits reads the TotalHitRec meta content, either plain or wrapped in CDATA, with blanks
// trimmed. Text that is not a number, a different meta name or an empty reply all give 0.
TEST(ClassicTotals, BothFormsOfTheTotalAreRead) {
    struct Case {
        const char* reply;
        int total;
    };
    const Case cases[] = {
        {"<meta name=\"TotalHitRec\" content=\"42\">\n<REC></REC>", 42},
        {"<meta name=\"TotalHitRec\" content=\"<![CDATA[42]]>\">", 42},
        {"<meta name=\"TotalHitRec\" content=\"<![CDATA[ 7 ]]>\">", 7},
        {"<meta name=\"TotalHitRec\" content=\" 7 \">", 7},
        {"<meta name=\"TotalHitRec\" content=\"many\">", 0},
        {"<meta name=\"TotalPage\" content=\"3\">", 0},
        {"", 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ReplyTotalHits(c.reply), c.total) << c.reply;
}

// JoinElements puts "*" between the given elements and skips any made of blanks and brackets only.
// For example, "(甲)", "(乙)", "", "(丙)", " ( ) " gives "(甲)*(乙)*(丙)".
TEST(ClassicElements, BlankElementsAreNotJoined) {
    EXPECT_EQ(JoinElements("(清华大学)", "", "(  )", "", ""), "(清华大学)");
    EXPECT_EQ(JoinElements("(甲)", "(乙)", "", "(丙)", " ( ) "), "(甲)*(乙)*(丙)");
    EXPECT_EQ(JoinElements("", "  ", "()", "", ""), "");
    EXPECT_TRUE(ElementGiven("x"));
    EXPECT_FALSE(ElementGiven(" ( ) "));
}

// Only kinds 1 to 5 have captions. Kinds 0 and 6 and negative kinds give "".
TEST(ClassicCaptions, KindsOneToFiveHaveCaptions) {
    const char* captions[] = {"", "机构", "人物", "主题", "基金", "学科", ""};
    for (int kind = 0; kind <= 6; ++kind)
        EXPECT_EQ(KindCaption(kind), captions[kind]) << kind;
    EXPECT_EQ(KindCaption(-1), "");
}

// Database names match regardless of letter case. Names not in the table, and lists of names, give
// "0".
TEST(ClassicCluster, DatabaseNamesGiveTheirClusterNumbers) {
    const std::pair<const char*, const char*> cases[] = {
        {"MDS_qikan", "301"}, {"mds_XueWei", "302"},        {"MDS_HuiYi", "303"},
        {"MDS_Vorel", "304"}, {"MDS_ZhuanLi", "305"},       {"MDS_BiaoZhun", "306"},
        {"MDS_Pesh", "0"},    {"MDS_enps,MDS_enpsQk", "0"},
    };
    for (const auto& [name, number] : cases)
        EXPECT_EQ(ClusterNumberOf(name), number) << name;
}

// A known database sends its cluster number as rmsName and a field pair of that number with 300
// (303 gives "303,300"). An unknown one sends "0" and keeps the field pair it was given. The
// search string goes out UTF-8 encoded.
TEST_F(ClassicHelpersTest, ClusterRequestUsesTheDatabasesOwnFieldPair) {
    ClusterRequest("MDS_HuiYi", "393,390", "(ORG:\"清华大学\")", "DESC", "200", "2");
    ClusterRequest("MDS_Pesh", "393,390", "x", "ASC", "5", "1");
    const auto requests = service.requestsTo(test::ClusterPath);
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[0].field("rmsName"), "303");
    EXPECT_EQ(requests[0].field("cName"), "303,300");
    EXPECT_EQ(requests[0].field("schStr"), Utf8Encode("(ORG:\"清华大学\")"));
    EXPECT_EQ(requests[0].field("sortBool"), "DESC");
    EXPECT_EQ(requests[0].field("resultNum"), "200");
    EXPECT_EQ(requests[0].field("cType"), "2");
    EXPECT_EQ(requests[1].field("rmsName"), "0");
    EXPECT_EQ(requests[1].field("cName"), "393,390");
}

// A failed request answers empty rather than throwing.
TEST_F(ClassicHelpersTest, ClusterRequestAnswersEmptyWhenTheServiceFails) {
    service.setFault(test::ClusterPath, ServiceFault::HttpStatus(500));
    EXPECT_EQ(ClusterRequest("MDS_qikan", "393,390", "x", "DESC", "200", "2"), "");
}

// With the clock fixed in 2026, five searches go out, newest year first. Each year's 35 hits
// exceed DisplayNum, so every block reads "以下是前20项".
TEST_F(ClassicHelpersTest, FiveYearListingSearchesFiveYearsBackFromThisOne) {
    test::ScopedFixedNow now({2026, 3, 1, 12, 0, 0, 0});
    AnswerHits(35);
    const std::string listing = FiveYearListing(*run_, "MDS_qikan", "(ORG:\"清华大学\")");

    const auto requests = service.requestsTo(test::DataPath);
    ASSERT_EQ(requests.size(), 5u);
    const char* years[] = {"2026", "2025", "2024", "2023", "2022"};
    for (size_t i = 0; i < 5; ++i) {
        EXPECT_NE(requests[i].field("qstr").find(years[i]), std::string::npos) << years[i];
        EXPECT_NE(listing.find(std::string(years[i]) + "年(共计 "), std::string::npos);
    }
    EXPECT_EQ(requests[0].field("pagerecno"), "20");
    EXPECT_EQ(CountSubstr(listing, "> 35</a> </span>项，以下是前20项)"), 5);
    EXPECT_NE(listing.find("2026年"), std::string::npos);
    EXPECT_LT(listing.find("2026年"), listing.find("2022年"));
    // Counts and searches are kept for the tables, this year in the last slot.
    EXPECT_EQ(GetFiveYearCount(run_->FiveYears, "MDS_qikan", 5), 35);
    EXPECT_EQ(GetFiveYearCount(run_->FiveYears, "MDS_qikan", 1), 35);
    EXPECT_NE(GetFiveYearQuery(run_->FiveYears, "MDS_qikan", 5).find("2026"), std::string::npos);
}

// With 5 hits, below DisplayNum 20, each block shows all 5.
TEST_F(ClassicHelpersTest, FiveYearListingShowsNoMoreThanTheCount) {
    AnswerHits(5);
    // Number "8" lists the database stored as MDS_enps_qikan, as the count below shows.
    const std::string listing = FiveYearListingFor(*run_, "8", "(TITLE:\"battery\")");
    EXPECT_EQ(CountSubstr(listing, "> 5</a> </span>项，以下是前5项)"), 5);
    // The foreign databases' links carry their own link code.
    EXPECT_NE(listing.find(test::ThreadTestLinkBase + std::string("201&q=")), std::string::npos);
    EXPECT_EQ(GetFiveYearCount(run_->FiveYears, "MDS_enps_qikan", 3), 5);
}

TEST_F(ClassicHelpersTest, FiveYearListingOfAnUnknownNumberSearchesNothing) {
    // Numbers outside the table, text that is not a number and empty input all give "" and send
    // nothing.
    for (const char* number : {"0", "10", "x", ""})
        EXPECT_EQ(FiveYearListingFor(*run_, number, "(a)"), "") << number;
    EXPECT_TRUE(service.requestsTo(test::DataPath).empty());
}

TEST_F(ClassicHelpersTest, AddWebSectionWritesTitleAndContentAndStepsThrice) {
    TStringList target;
    const int before = window_->RzProgressStatus.Percent();
    // The query line "检索式" does not reach the target. Only the heading in the given tag, the
    // content and a rule are written, and the progress bar steps once per written line.
    AddWebSection(Page(), "3.2.1.1 期刊论文", "检索式：(x)", "<li>记录</li>", "h4", target);
    ASSERT_EQ(target.Count(), 3);
    EXPECT_EQ(target[0], "<h4>3.2.1.1 期刊论文</h4>");
    EXPECT_EQ(target[1], "<li>记录</li>");
    EXPECT_EQ(target[2], "<hr>");
    EXPECT_EQ(window_->RzProgressStatus.Percent(), before + 3);
    TStringList untitled;
    // With no title and no content, nothing is written.
    AddWebSection(Page(), "", "", "", "h4", untitled);
    EXPECT_EQ(untitled.Count(), 0);
}

TEST_F(ClassicHelpersTest, ExtraSectionsAreNumberedOnlyWhenTheyHaveHits) {
    TStringList page;
    int number = 4;
    // The counter starts at 4, so the first section that has hits is numbered 5. The counter is
    // not called for a section that writes nothing.
    const auto next = [&] { return ++number; };
    const TFiveElement elements{"", "", "储能", "", ""};

    AnswerHits(0);
    // With zero hits, the section writes no line and does not take a number.
    RecommendedSectionOrg(Page(&page), "2", "10", elements, next);
    EXPECT_EQ(page.Count(), 0);
    EXPECT_EQ(number, 4);

    AnswerHits(12);
    RecommendedSectionOrg(Page(&page), "2", "13", elements, next);
    // Section "13" writes its heading and the reply as received. Section "99" adds no line.
    RecommendedSectionOrg(Page(&page), "2", "99", elements, next);
    ASSERT_EQ(page.Count(), 2);
    EXPECT_TRUE(page[0].starts_with("<h2>5.主题相关产品及服务企业<span"));
    EXPECT_NE(page[0].find("更多...</a>"), std::string::npos);
    EXPECT_NE(page[1].find("TotalHitRec"), std::string::npos) << "the reply as it came";

    // RecommendedSection numbers itself from ClassicSectionNo, so 2 gives "3.", and it searches
    // database code 112.
    run_->ClassicSectionNo = 2;
    RecommendedSection(Page(&page), "2", "10", elements);
    ASSERT_EQ(page.Count(), 4);
    EXPECT_TRUE(page[2].starts_with("<h2>3.媒体相关报道<span"));
    const auto requests = service.requestsTo(test::DataPath);
    EXPECT_EQ(requests.back().field("dbType"), "112");
}

TEST(ClassicResultLists, ColumnsComeFromTheirDatabasesLists) {
    // Before InitFunctionRec there are no lists: List throws out_of_range, while Organisations
    // still answers with empty columns.
    TRptFunctionRec lists;
    EXPECT_FALSE(lists.HasLists());
    EXPECT_THROW(lists.List(2), std::out_of_range);
    EXPECT_EQ(lists.Organisations()[0].Names.Count(), 0);
    lists.InitFunctionRec();
    ASSERT_TRUE(lists.HasLists());
    // Even after init, the lists end before number 30.
    EXPECT_THROW(lists.List(30), std::out_of_range);
    // Journal organisations in 22 and 23, persons in 24 and 25; achievements
    // in 2 to 5; conferences in 18 to 21.
    lists.List(22).Add("甲大学");
    lists.List(23).Add("9");
    lists.List(24).Add("张三");
    lists.List(2).Add("乙所");
    lists.List(20).Add("李四");
    const TopOutputLists orgs = lists.Organisations();
    const TopOutputLists persons = lists.Persons();
    // Organisation column 4 takes its names from list 22 and counts from list 23, and column 0
    // from list 2. Person columns 4 and 5 come from lists 24 and 20.
    EXPECT_EQ(orgs[4].Names.Get(0), "甲大学");
    EXPECT_EQ(orgs[4].Counts.Get(0), "9");
    EXPECT_EQ(orgs[0].Names.Get(0), "乙所");
    EXPECT_EQ(persons[4].Names.Get(0), "张三");
    EXPECT_EQ(persons[5].Names.Get(0), "李四");
    // Initialising again empties lists that were already filled.
    lists.InitFunctionRec();
    EXPECT_EQ(lists.List(22).Count(), 0);
}

} // namespace
} // namespace korim
