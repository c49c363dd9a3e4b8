/*
 * Renders every organisation report section in the Word and HTML editions and checks the documents
 * produced. Each test starts a run with Begin, fills section contents through the fixture's Store,
 * StoreSearch, StoreTermChart and Probe helpers, then renders with Render or RenderAll. Most
 * contents are built from the service handler's replies, so the expected values come from the same
 * calls a real run makes. The remaining tests check single sections: profile trimming, line-break
 * handling, empty charts, chart request fields, and the document names each driver trigger yields.
 */
#include "reportmodel/OrgSections.h"

#include "common/service/Replies.h"
#include "reportmodel/MyFunFlash.h"
#include "reportmodel/SharedSectionFills.h"
#include "reportmodel/TopOutputTables.h"
#include "tests/reportmodel/OrgPersonSectionsFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

namespace korim {
namespace {

// Every organisation search and cluster query in these tests uses this query string.
const std::string OrgQuery = "(ORG:甲大学)";

class OrgSectionsTest : public test::OrgPersonSectionsTest {
protected:
    // Starts an organisation run for 甲大学, with the other four title elements left empty.
    void Begin(const std::string& format) {
        SectionRenderTest::Begin(ReportKind::Organisation, format, {"甲大学", "", "", "", ""});
    }

    // The first co-operating organisation ("^a" term "^b") of a record list, UTF-8.
    static std::string FirstCooperation(const std::string& records) {
        // Takes the first CDATA item list from the records. It then returns the first text between
        // "^a" and "^b": for example, "^a乙所^b…" gives "乙所", as UTF-8.
        const std::string items = TextBetween("<COOPORGITEMS><![CDATA[", "]]>", records);
        return Utf8Encode(TextBetween("^a", "^b", items));
    }
    // The n-th TP count of a reply's first Termset block.
    static std::string FirstCount(const std::string& reply) {
        // Returns the first TP CDATA value found in the reply.
        return TextBetween("<TP><![CDATA[", "]]>", reply);
    }

    // Every content an organisation run stores, made from the stand-in's answers.
    void StoreOrgRun() {
        const std::string& q = OrgQuery;
        // The organisation name is probed as UTF-8 for section o0.3.
        Probe("o0.3", Utf8Encode("甲大学"));
        StoreSearchedProfile();
        // Also stores o2.1.1 to o2.1.9 and the nine queries of the run.
        StoreDocTypeCounts("o", q);

        // Each list section pairs a section code with the database it is searched in. Every one
        // uses the same "1"/"11" arguments and the organisation query.
        const std::vector<std::pair<std::string, std::string>> lists = {
            {"o3.1.1", "204"}, {"o3.1.4", "204"}, {"o3.1.6", "204"}, {"o3.1.7", "204"},
            {"o3.2.1", "102"}, {"o3.2.5", "102"}, {"o3.2.6", "102"}, {"o3.3.1", "103"},
            {"o3.3.4", "103"}, {"o3.3.5", "103"}, {"o3.3.6", "103"}, {"o3.4.1", "110"},
            {"o3.4.3", "110"}, {"o3.4.5", "110"}, {"o3.5.1", "111"}, {"o3.5.3", "111"},
            {"o3.5.4", "111"}, {"o4.1.4", "105"}, {"o4.1.5", "105"}, {"o4.1.6", "105"},
            {"o4.2.3", "104"}, {"o4.2.5", "104"}, {"o5.1", "13"},    {"o7.1", "106"},
            {"o11.2", "112"}};
        for (const auto& [code, db] : lists)
            StoreSearch(code, db, "1", "11", q);

        // Ranking-field cluster sections store the chart XML built from the reply. The reply's
        // first term is kept as the expected text.
        for (const auto& [code, rms] :
             std::vector<std::pair<std::string, std::string>>{{"o3.1.2", "301"},
                                                              {"o3.2.2", "302"},
                                                              {"o3.3.2", "303"},
                                                              {"o3.4.2", "310"},
                                                              {"o3.5.2", "311"},
                                                              {"o4.1.1", "305"},
                                                              {"o4.2.1", "304"},
                                                              {"o11.1", "312"}}) {
            const std::string reply = Cluster(rms, "十年", q, "200", "3");
            StoreChartXml(code, TMyFunFlash::TermChartXml(reply), FirstTerm(reply, 0));
        }

        // Subject charts are expected to show the caption of letter T, 工业技术, as UTF-8.
        const std::string subjectCaption = Utf8Encode(TMyFunRptMain3Common::ClcCaption("T"));
        for (const auto& [code, rms] : std::vector<std::pair<std::string, std::string>>{
                 {"o3.1.3", "301"}, {"o3.2.4", "302"}, {"o3.3.3", "303"}}) {
            const std::string reply = Cluster(rms, "学科", q, "0", "3");
            StoreTermChart(code, reply, subjectCaption);
            // Each subject reply adds its first count as another probe for o2.2.
            Probe("o2.2", FirstCount(reply));
        }
        // The AA1 sections store the raw cluster reply instead of chart XML.
        for (const auto& [code, rms] : std::vector<std::pair<std::string, std::string>>{
                 {"AA1.1", "304"}, {"AA1.2", "310"}, {"AA1.3", "311"}}) {
            const std::string reply = Cluster(rms, "学科", q, "0", "3");
            Store(code, reply, "");
            Probe("o2.2", FirstCount(reply));
        }
        StoreTermChart("o3.1.5", Cluster("301", "400", q));
        StoreTermChart("o3.4.4", Cluster("310", "400", q));
        StoreTermChart("o3.2.3", Cluster("302", "学位级别", q, "200", "3"));
        StoreTermChart("o4.2.4", Cluster("304", "学位级别", q, "200", "3"));
        // The patent-type chart is expected to show 发明专利.
        StoreTermChart("o4.1.2", Cluster("305", "专利类型", q, "20", "3"), Utf8Encode("发明专利"));
        StoreTermChart("o4.1.3", Cluster("305", "400", q));
        StoreTermChart("o4.2.2", Cluster("304", "171", q, "200"));
        StoreTermChart("o5.2", Cluster("301", "400", q + "*fund"));

        // The two editions handle o6.1 differently.
        if (Word()) {
            // The records come wrapped as the section thread gathers them.
            const std::string records =
                StripDbnameCountMeta(TMyFunIISBase().SearchData("1", "204", "0", q, 0, 20, false));
            Store("o6.1", RecPageWrapper(records), FirstCooperation(records));
        } else {
            // In HTML, o6.1 only needs to contain a link to FlashIndexOrg.aspx.
            Probe("o6.1", "FlashIndexOrg.aspx");
        }

        // Stores ranking section r<code>.1 for each database code in this list.
        const char* rankingDbs[] = {"304", "306", "305", "302", "301", "303"};
        for (const char* rms : rankingDbs)
            StoreRankings(std::string("r") + rms + ".1", rms, q);
        // o10.1 must show the name of the first entry of the top-output ranking built from the
        // run's person rankings. `at(0)` throws if that ranking is empty.
        Probe("o10.1", Utf8Encode(RankTopOutput(PersonRankings(Run())).at(0).Name));
    }

    // Stores the profile search reply under o1.1, with the profile text for the query as its
    // expected value.
    void StoreSearchedProfile() {
        const std::string reply = Search("11", "1", "11", OrgQuery);
        Store("o1.1", reply, standin::ProfileText(Utf8Encode(OrgQuery)));
    }
};

// After a full run, the Word edition yields 49 documents from the organisation triggers and the
// HTML edition yields 50.
TEST_F(OrgSectionsTest, EveryDocumentOfBothEditionsShowsTheStandInValues) {
    struct Case {
        const char* format;
        SectionBuilder build;
        size_t documents;
    };
    const std::vector<Case> cases = {{FormatWord, OrgSectionDocuments().buildWord, 49},
                                     {FormatHtmlFlash, OrgSectionDocuments().buildHtml, 50}};
    for (const Case& c : cases) {
        // Names the edition in any failure, since both editions run in one test.
        SCOPED_TRACE(c.format);
        Begin(c.format);
        StoreOrgRun();
        EXPECT_EQ(RenderAll(OrgSectionTriggers(), c.build).size(), c.documents);
    }
}

// In HTML, the profile keeps its content from the font tag onward, and the TotalHitRec header
// disappears.
TEST_F(OrgSectionsTest, ProfileIsCutAtItsFontInHtml) {
    Begin(FormatHtmlFlash);
    StoreSearchedProfile();
    const std::string html = Render(OrgSectionDocuments().buildHtml, "o1.1");
    EXPECT_NE(html.find("<div name=\"o1.1\"><font size=4>"), std::string::npos);
    EXPECT_EQ(html.find("TotalHitRec"), std::string::npos);

    // Begin starts a fresh run. A profile with no font tag then renders as an empty o1.1 div.
    Begin(FormatHtmlFlash);
    Store("o1.1", "<meta name=\"TotalHitRec\" content=\"1\">\n<li>简介</li>", "");
    EXPECT_NE(Render(OrgSectionDocuments().buildHtml, "o1.1")
                  .find("<div name=\"o1.1\"></div name=\"o1.1\">"),
              std::string::npos);
}

TEST_F(OrgSectionsTest, LineBreaksGoOrBecomeBlanksByCode) {
    const std::string content = "<meta name=\"TotalHitRec\" content=\"1\">\n<li>甲\r\n乙</li>";
    Begin(FormatHtmlFlash);
    Store("o3.1.1", content, "");
    Store("o3.1.4", content, "");
    // o3.1.1 removes the CRLF entirely, while o3.1.4 turns it into a single space.
    EXPECT_NE(Render(OrgSectionDocuments().buildHtml, "o3.1.1").find(Utf8Encode("<li>甲乙</li>")),
              std::string::npos);
    EXPECT_NE(Render(OrgSectionDocuments().buildHtml, "o3.1.4").find(Utf8Encode("<li>甲 乙</li>")),
              std::string::npos);
}

// o4.2.4 has nothing stored. In HTML it becomes an empty div with the chart's CSS class; in Word
// it becomes the empty marker content.
TEST_F(OrgSectionsTest, EmptyTermChartsGiveEmptyBlocksOrTheEmptyMarker) {
    Begin(FormatHtmlFlash);
    const std::string html = Render(OrgSectionDocuments().buildHtml, "o4.2.4");
    EXPECT_NE(html.find("<div name=\"o4.2.4\" class=\"" + TMyFunFlash::ChartCssClass("", "2") +
                        "\"></div name=\"o4.2.4\">"),
              std::string::npos);

    Begin(FormatWord);
    EXPECT_NE(Render(OrgSectionDocuments().buildWord, "o4.2.4").find(Utf8Encode(EmptyWordContent)),
              std::string::npos);
    // An empty chart must not request a chart image.
    EXPECT_TRUE(service.requestsTo("/makepng/ChartTelerikXml.aspx").empty());
}

// Each Word chart section posts one request to the chart service, in render order: the patent
// chart first, then the yearly chart.
TEST_F(OrgSectionsTest, PatentTypesAndWordChartsKeepTheirCaptions) {
    Begin(FormatWord);
    Store("o4.1.2", Cluster("305", "专利类型", OrgQuery, "20", "3"), "");
    Store("o3.1.2", TMyFunFlash::TermChartXml(Cluster("301", "十年", OrgQuery, "200", "3")), "");
    Render(OrgSectionDocuments().buildWord, "o4.1.2");
    Render(OrgSectionDocuments().buildWord, "o3.1.2");
    const std::vector<ServiceRequest> charts = service.requestsTo("/makepng/ChartTelerikXml.aspx");
    ASSERT_EQ(charts.size(), 2u);
    // The chart data travels form-encoded.
    EXPECT_NE(charts[0].field("fvXmlStr").find(FormEncode(Utf8Encode("myCategory=\"发明专利\" "))),
              std::string::npos);
    // The patent chart's title caption field is "1".
    EXPECT_EQ(charts[0].field("fvTitleCaption"), "1");
    // The yearly chart sends two captions and two titles, each joined with "##".
    EXPECT_EQ(charts[1].field("fvTitleCaption"), Utf8Encode("年发文量##累积发文量"));
    EXPECT_EQ(charts[1].field("fvTitle"), "1##2");
}

TEST_F(OrgSectionsTest, DriversRenderTheTriggerDocuments) {
    // Puts back the previously installed organisation documents when the test ends. Without this,
    // the install below would leak into other tests.
    const test::ScopedSectionDocuments restore(ReportKind::Organisation);
    InstallSectionDocuments(ReportKind::Organisation, OrgSectionDocuments());
    // Each case gives an edition, a trigger code and the document names that trigger renders. An
    // empty list means the trigger renders nothing in that edition.
    ExpectDriverCases(
        ReportKind::Organisation,
        {
            {FormatWord,
             "o7.1",
             {"完成机构参与起草的国家标准内容下载", "完成机构高产作者分析内容下载"}},
            {FormatWord, "o2.1.9", {"完成机构相关科研产出总体分析_文献类型产出总量表内容下载"}},
            {FormatHtmlFlash,
             "o2.1.9",
             {"完成机构相关科研产出总体分析_文献类型产出总量表内容下载",
              "完成机构相关科研产出总体分析_学科科研产出统计表内容下载"}},
            {FormatHtmlFlash,
             "o5.2",
             {"完成机构承担国家科技项目情况_所承担国家科技项目学科分布内容下载",
              "完成机构科研合作关系内容下载"}},
            {FormatHtmlFlash, "o6.1", {}},
            {FormatWord, "AA1.1", {}},
        });
}

// A preview document is named for its own row's section, not a neighbour's:
// the name is what the user's word processor shows.
TEST_F(OrgSectionsTest, DocumentsAreNamedForTheirOwnSection) {
    // Restores the organisation documents after the test, as in the driver test above.
    const test::ScopedSectionDocuments restore(ReportKind::Organisation);
    InstallSectionDocuments(ReportKind::Organisation, OrgSectionDocuments());
    ExpectDriverCases(ReportKind::Organisation,
                      {
                          {FormatWord, "o3.1.5", {"完成中文期刊论文_发文较多期刊内容下载"}},
                          {FormatHtmlFlash, "o3.3.4", {"完成中文会议论文_发文较多的人物内容下载"}},
                          {FormatWord,
                           "o3.4.1",
                           {"完成外文期刊论文_近十年外文期刊论文年代分布列表内容下载",
                            "完成外文期刊论文_外文期刊论文增长趋势内容下载"}},
                          {FormatWord,
                           "o5.2",
                           {"完成机构承担国家科技项目情况_所承担国家科技项目学科分布内容下载"}},
                      });
}

} // namespace
} // namespace korim
