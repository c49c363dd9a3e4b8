/*
 * Drives the cluster section thread against a scripted search service and checks what each kind of
 * cluster section leaves in the run's state: ten-year trend tables and charts, charts alone,
 * organisation and person rankings, and raw cluster answers. AnswerTenYears installs a handler
 * that answers by search expression, and Cluster launches one TThdRptCluster on a run. The cases
 * then wait for the expected number of section ends before reading contents, requests, the run's
 * base year, rank lists and finished documents. Sections launched into one run share its state, so
 * the order of launches matters wherever the base year is checked.
 */
#include "reportengine/sections/ClusterThread.h"

#include "common/service/MyFunIISBase.h"
#include "common/text/TextHelpers.h"
#include "reportmodel/MyFunFlash.h"
#include "tests/reportengine/SectionThreadFixture.h"
#include "tests/reportengine/TrendTestData.h"
#include "tests/reportmodel/WordTableReader.h"
#include "testservice/SectionReplies.h"

#include <map>

namespace korim::test {
namespace {

using Row = std::vector<std::string>;

// Ten-year cluster answers by search expression: the first year and the counts.
struct TenYears {
    // First year of the answer; the counts follow it year by year, so {2003, {"3","5","2"}} covers
    // 2003 to 2005.
    int firstYear;
    std::vector<std::string> counts;
};

class ClusterThreadTest : public SectionThreadTest {
protected:
    // A request whose schStr field is not a key of answers gets an empty body, which the case
    // without years relies on.
    void AnswerTenYears(std::map<std::string, TenYears> answers) {
        service.handle(ClusterPath, [answers = std::move(answers)](const ServiceRequest& r) {
            ServiceReply reply;
            const auto found = answers.find(r.field("schStr"));
            reply.body = found == answers.end()
                             ? ""
                             : TenYearReply(found->second.firstYear, found->second.counts);
            return reply;
        });
    }
    // The defaults make a request with no sort, 200 results and type 3; they reappear as the last
    // fields of the stored request, as in ...##A####200##3.
    void Cluster(const std::shared_ptr<ReportRun>& run, const std::string& code,
                 const std::string& rmsName, const std::string& kind,
                 const std::string& query = "A", bool chart = false,
                 const std::string& sortBool = "", const std::string& resultNum = "200",
                 const std::string& cType = "3") {
        TSectionThread::Launch<TThdRptCluster>(
            run, ClusterRowOf(code, kind, rmsName, sortBool, resultNum, cType, chart), query,
            "req");
    }
};

TEST_F(ClusterThreadTest, TenYearSectionsStoreTheTableAndTheChartUnderTheNextCode) {
    AnswerTenYears({{"A", {2003, {"3", "5", "2"}}}, {"B", {2005, {"1", "1"}}}});
    const std::shared_ptr<ReportRun> run = Start(ReportKind::Topic, FormatHtmlFlash);
    Cluster(run, "k3.1.1", "301", ClusterTenYears, "A");
    // Waiting for the first end before launching the second makes A's answer the first to reach
    // the run, so the base year checked below is 2003.
    WaitForEnds(*run, 1);
    Cluster(run, "k3.2.1", "302", ClusterTenYears, "B");
    WaitForEnds(*run, 2);

    EXPECT_EQ(run->State().BaseYear(), "2003");
    const std::vector<Row> first = TrendHtmlRows(run->State().Content("k3.1.1"));
    // A header row and ten years from the base year, 2003 to 2012.
    ASSERT_EQ(first.size(), 11u);
    EXPECT_EQ(first[1], (Row{"2003", "3", "3", "0%"}));
    // The third column sums the counts (3+5 = 8); the last divides the year's count by the sum
    // before it: 5/3 gives 167%, and for 2005 2/8 gives 25%.
    EXPECT_EQ(first[2], (Row{"2004", "5", "8", "167%"}));
    EXPECT_EQ(first[3], (Row{"2005", "2", "10", "25%"}));
    // Years the answer did not cover stay blank.
    EXPECT_EQ(first[10], (Row{"2012", "", "", ""}));
    // The second section's table keeps the run's base year, its chart its own.
    const std::vector<Row> second = TrendHtmlRows(run->State().Content("k3.2.1"));
    ASSERT_EQ(second.size(), 11u);
    // B's first count is shown under 2003, the run's base year, not under 2005 where its answer
    // starts.
    EXPECT_EQ(second[1], (Row{"2003", "1", "1", "0%"}));
    const std::string chart = run->State().Content("k3.2.2");
    EXPECT_NE(chart.find("mySeries=\"1\"  myCategory=\"2005\" myData=\"1\""), std::string::npos);
    // Data 2 for 2006 matches the running sum 1+1.
    EXPECT_NE(chart.find("mySeries=\"2\"  myCategory=\"2006\" myData=\"2\""), std::string::npos);
    EXPECT_EQ(chart.find("2003"), std::string::npos);
    // Only this section's rows are in its chart.
    EXPECT_EQ(CountSubstr(chart, "<item "), 4);

    // The chart row k3.1.2 stores the same request as its trigger k3.1.1: code, database, cluster
    // name, expression, an empty sort, result count and type, joined by ##.
    EXPECT_EQ(run->State().Request("k3.1.1"), "k3.1.1##301##十年##A####200##3");
    EXPECT_EQ(run->State().Request("k3.1.2"), "k3.1.1##301##十年##A####200##3");
    // One cluster request per section, each sending the cluster name UTF-8 encoded.
    EXPECT_EQ(FieldOf(ClusterPath, "cName"),
              (std::vector<std::string>{Utf8Encode("十年"), Utf8Encode("十年")}));
    // The trigger k3.1.1 makes the table's and the chart's documents.
    EXPECT_EQ(Documents("完成中文期刊论文_近十年中文期刊论文分布列表内容下载").size(), 1u);
    EXPECT_EQ(Documents("完成中文期刊论文_中文期刊论文增长趋势内容下载").size(), 1u);
    EXPECT_TRUE(RowReady(*run, "k3.1.1"));
    EXPECT_TRUE(RowReady(*run, "k3.1.2"));
}

TEST_F(ClusterThreadTest, WordTrendTableStartsAtTheSectionsOwnFirstYear) {
    AnswerTenYears({{"A", {2003, {"3", "5", "2"}}}, {"B", {2005, {"4", "2"}}}});
    const std::shared_ptr<ReportRun> run = Start(ReportKind::Topic, FormatWord);
    Cluster(run, "k3.1.1", "301", ClusterTenYears, "A");
    WaitForEnds(*run, 1);
    Cluster(run, "k3.2.1", "302", ClusterTenYears, "B");
    WaitForEnds(*run, 2);
    const WordTable table = ReadWordTable(run->State().Content("k3.2.1"));
    ASSERT_TRUE(table.parsed) << table.error;
    // Unlike the HTML table, the Word table has only a header and the two answered years, and it
    // starts at 2005 whatever the run's base year is.
    ASSERT_EQ(table.rows.size(), 3u);
    EXPECT_EQ(table.rows[1], (Row{"2005", "4", "4", "0%"}));
    // The same rule as in HTML: 2/4 gives 50%.
    EXPECT_EQ(table.rows[2], (Row{"2006", "2", "6", "50%"}));
    EXPECT_EQ(Documents("完成学位论文_近十年学位论文年代分布列表内容下载").size(), 1u);
}

TEST_F(ClusterThreadTest, AnswerWithoutYearsTakesTenYearsBeforeNow) {
    // With the clock fixed in 2012 and no answer for "none", the base year falls back to ten years
    // before now: 2012 - 10 = 2002.
    ScopedFixedNow now(DateTime{2012, 5, 6, 7, 8, 9, 0});
    AnswerTenYears({});
    const std::shared_ptr<ReportRun> run = Start(ReportKind::Topic, FormatHtmlFlash);
    Cluster(run, "k3.1.1", "301", ClusterTenYears, "none");
    WaitForEnds(*run, 1);
    EXPECT_EQ(run->State().BaseYear(), "2002");
    const std::vector<Row> rows = TrendHtmlRows(run->State().Content("k3.1.1"));
    ASSERT_EQ(rows.size(), 11u);
    EXPECT_EQ(rows[1], (Row{"2002", "", "", ""}));
    // The chart row still gets its one line of content.
    EXPECT_EQ(ContentLines(*run, "k3.1.2"), 1);
}

TEST_F(ClusterThreadTest, ChartSectionsStoreOnlyTheirChart) {
    AnswerTenYears({{"A", {2003, {"3", "5", "2"}}}});
    const std::shared_ptr<ReportRun> run = Start(ReportKind::Topic, FormatHtmlFlash);
    // With the chart flag, a section stores only a chart, under its own code, for ten-year and
    // five-year clusters alike.
    Cluster(run, "k4.1.1", "305", ClusterTenYears, "A", true);
    Cluster(run, "k10.1", "312", ClusterFiveYears, "A", true);
    WaitForEnds(*run, 2);
    for (const char* code : {"k4.1.1", "k10.1"}) {
        SCOPED_TRACE(code);
        const std::string chart = run->State().Content(code);
        EXPECT_TRUE(chart.starts_with("<?xml version=\"1.0\" encoding=\"UTF-8\"?> <itemxm>"));
        EXPECT_NE(chart.find("myCategory=\"2004\" myData=\"5\""), std::string::npos);
    }
    // Nothing goes under the next code, and no base year is set.
    EXPECT_EQ(ContentLines(*run, "k4.1.2"), 0);
    EXPECT_EQ(RequestLines(*run, "k4.1.2"), 0);
    EXPECT_EQ(run->State().BaseYear(), "");
}

TEST_F(ClusterThreadTest, RankingSectionsFillTheTablesAndTheRunsLists) {
    struct Case {
        const char* format;
        const char* tableStart;
    };
    for (const Case& c : {Case{FormatHtmlFlash, "<table"}, Case{FormatWord, "<w:tbl>"}}) {
        SCOPED_TRACE(c.format);
        const std::shared_ptr<ReportRun> run = Start(ReportKind::Topic, c.format);
        Cluster(run, "k3.1.4", "301", ClusterOrgPerson, "A", false, "DESC", "200", "2");
        Cluster(run, "k5.3", "306", ClusterOrgPerson, "A", false, "DESC", "200", "2");
        Cluster(run, "o3.1.4", "302", ClusterPerson, "A", false, "DESC", "20", "2");
        WaitForEnds(*run, 3);

        // RankingDatabaseIndex gives each database's slot in the run's rank lists.
        const int journals = RankingDatabaseIndex("301");
        const int theses = RankingDatabaseIndex("302");
        // Copies the lists under the state's lock, so the checks below read one snapshot.
        const TRptAnalyseGVar::Lists lists =
            run->State().WithLock([](const TRptAnalyseGVar::Lists& l) { return l; });
        ASSERT_GT(lists.OrgRankNames[journals].Count(), 0);
        ASSERT_GT(lists.PersonRankNames[journals].Count(), 0);
        ASSERT_GT(lists.PersonRankNames[theses].Count(), 0);
        EXPECT_EQ(lists.OrgRankCounts[journals].Count(), lists.OrgRankNames[journals].Count());
        // A person-only cluster over 302 fills no organisation list for that database.
        EXPECT_EQ(lists.OrgRankNames[theses].Count(), 0);
        // The tables show the first names of the lists.
        EXPECT_NE(run->State().Content("k3.1.4").find(lists.OrgRankNames[journals][0]),
                  std::string::npos);
        EXPECT_NE(run->State().Content("k3.1.5").find(lists.PersonRankNames[journals][0]),
                  std::string::npos);
        EXPECT_NE(run->State().Content("o3.1.4").find(lists.PersonRankNames[theses][0]),
                  std::string::npos);
        for (const char* code : {"k3.1.4", "k3.1.5", "k5.3", "k5.4", "o3.1.4"})
            EXPECT_TRUE(run->State().Content(code).starts_with(c.tableStart)) << code;
        // Organisation-and-person rankings use two cluster fields, 393,390, and each of their two
        // rows stores a request under its own code, unlike the ten-year chart row.
        EXPECT_EQ(run->State().Request("k3.1.4"), "k3.1.4##301##393,390##A##DESC##200##2");
        EXPECT_EQ(run->State().Request("k3.1.5"), "k3.1.5##301##393,390##A##DESC##200##2");
        EXPECT_EQ(run->State().Request("o3.1.4"), "o3.1.4##302##380##A##DESC##20##2");
        // The trigger k3.1.4 documents both rankings.
        EXPECT_TRUE(RowReady(*run, "k3.1.4"));
        EXPECT_TRUE(RowReady(*run, "k3.1.5"));
    }
}

TEST_F(ClusterThreadTest, RankingOverADatabaseWithoutRankingsStoresEmptyTables) {
    const std::shared_ptr<ReportRun> run = Start(ReportKind::Topic, FormatHtmlFlash);
    // Database 312 has no ranking entry, as the last case checks.
    Cluster(run, "k9.7", "312", ClusterOrgPerson, "A", false, "DESC", "200", "2");
    WaitForEnds(*run, 1);
    // Both rows still get one line of content, and it is empty.
    EXPECT_EQ(ContentLines(*run, "k9.7"), 1);
    EXPECT_EQ(ContentLines(*run, "k9.8"), 1);
    EXPECT_EQ(run->State().Content("k9.7"), "");
    EXPECT_EQ(run->State().Content("k9.8"), "");
}

TEST_F(ClusterThreadTest, ClusterFieldSectionsStoreTheAnswerAsItCame) {
    const std::shared_ptr<ReportRun> run = Start(ReportKind::Topic, FormatHtmlFlash);
    Cluster(run, "k3.2.3", "302", "学位级别", "A");
    WaitForEnds(*run, 1);
    // The expected text is what the service base returns for the same request; the check on its
    // contents keeps the comparison from passing on two empty strings.
    const std::string expected =
        TMyFunIISBase().ClusterData("302", "学位级别", "A", "", "200", "3");
    ASSERT_NE(expected.find("硕士"), std::string::npos);
    EXPECT_EQ(run->State().Content("k3.2.3"), expected);
    EXPECT_EQ(run->State().Request("k3.2.3"), "k3.2.3##302##学位级别##A####200##3");
    EXPECT_EQ(Documents("完成学位论文_硕博学位论文数量对比内容下载").size(), 1u);
}

TEST(ClusterFields, ByKindAndDatabase) {
    // Kind and database choose the fields: rankings map to per-database field codes, ten-year
    // clusters to 十年, and any other kind passes through as the field itself.
    EXPECT_EQ(ClusterFieldOf(ClusterOrgPerson, "301"), "393,390");
    EXPECT_EQ(ClusterFieldOf(ClusterOrgPerson, "306"), "303,300");
    EXPECT_EQ(ClusterFieldOf(ClusterPerson, "302"), "380");
    EXPECT_EQ(ClusterFieldOf(ClusterTenYears, "301"), "十年");
    EXPECT_EQ(ClusterFieldOf("学位级别", "302"), "学位级别");
    ASSERT_NE(FindClusterRankingDb("310"), nullptr);
    EXPECT_STREQ(FindClusterRankingDb("310")->searchName, "MDS_enps,MDS_enpsQk");
    EXPECT_EQ(FindClusterRankingDb("312"), nullptr);
}

} // namespace
} // namespace korim::test
