#include "reportmodel/DisciplineSections.h"

#include "reportmodel/MyFunFlash.h"
#include "reportmodel/SharedSectionFills.h"
#include "reportmodel/TopOutputTables.h"
#include "tests/reportmodel/SectionRenderHarness.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace korim {
namespace {

constexpr const char* ChartPath = "/makepng/ChartTelerikXml.aspx";
const std::string SubjectQuery = "(CID:\"TP3\")";

class DisciplineSectionsTest : public test::SectionRenderTest {
protected:
    // The fifth input element carries the subject code TP3; the other four stay empty.
    void Begin(const std::string& format) {
        SectionRenderTest::Begin(ReportKind::Discipline, format, {"", "", "", "", "TP3"});
    }

    // Every content a discipline run stores, made from the stand-in's answers.
    void StoreDisciplineRun() {
        const std::string& q = SubjectQuery;
        // The document-type counts go under their own codes, and s2.1.9 holds the chart built from
        // them.
        StoreDocTypeCounts("s", q, "s2.1.9");

        StoreTenYears("s3.1.1", "301", q);
        StoreTenYears("s3.2.1", "302", q);
        StoreTenYears("s3.3.1", "303", q);
        StoreYearChart("s4.1", "305", q);
        StoreYearChart("s5.1", "306", q);

        StoreRankings("s3.1.3", "301", q);
        StoreRankings("s3.2.4", "302", q);
        StoreRankings("s3.3.4", "303", q);
        StoreRankings("s4.5", "304", q);

        StoreTermChart("s3.2.3", Cluster("302", "学位级别", q, "200", "3"));
        StoreTermChart("s3.3.3", Cluster("303", "530", q));
        StoreTermChart("s4.2", Cluster("304", "171", q, "200"));
        StoreTermChart("s4.3", Cluster("304", "范畴分类", q));
        StoreTermChart("s4.4", Cluster("304", "990", q));
        StoreTermChart("s5.2", Cluster("306", "630", q));
        StoreTermChart("s5.3", Cluster("306", "513", q));
        StoreTermChart("s5.5", Cluster("306", "400", q));
        StoreTermChart("s6.1", Cluster("301", "400", q));
        // The second s6.2 cluster narrows the subject query with a fund clause.
        StoreTermChart("s6.2", Cluster("301", "400", q + "*(FUND:基金)"));

        StoreSearch("s1.1", "14", "1", "11", q);
        // Only the HTML edition has s1.1 checked as a whole value.
        if (!Word())
            KeepsValueWhole("s1.1");
        StoreSearch("s4.7", "104", "1", "11", q);
        StoreSearch("s5.6", "106", "1", "11", q);

        // No section stores the standards by type: the document shows it empty.
        Probe("s5.4",
              Word() ? Utf8Encode(EmptyWordContent) : "<div name=\"s5.4\"></div name=\"s5.4\">");
        // The top organisation and top person ranked from the run's stored contents must appear in
        // s10.1 and s10.2.
        Probe("s10.1", Utf8Encode(RankTopOutput(OrgRankings(Run())).at(0).Name));
        Probe("s10.2", Utf8Encode(RankTopOutput(PersonRankings(Run())).at(0).Name));
    }
};

TEST_F(DisciplineSectionsTest, EveryDocumentOfBothEditionsShowsTheStandInValues) {
    struct Case {
        const char* format;
        SectionBuilder build;
    };
    const std::vector<Case> cases = {{FormatWord, DisciplineSectionDocuments().buildWord},
                                     {FormatHtmlFlash, DisciplineSectionDocuments().buildHtml}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.format);
        Begin(c.format);
        StoreDisciplineRun();
        // Rendering every subject trigger must produce 33 documents in each edition.
        EXPECT_EQ(RenderAll(SubjectSectionTriggers(), c.build).size(), 33u);
    }
}

TEST_F(DisciplineSectionsTest, IntroductionKeepsItsHeaderInHtmlOnly) {
    // The reply mixes an HTML header, a list item and a WordML paragraph, so each edition's
    // handling shows in what remains.
    const std::string reply = "<meta name=\"TotalHitRec\" "
                              "content=\"1\">\n<li>前</li><w:p><w:r><w:t>简介</w:t></w:r></w:p>";
    Begin(FormatHtmlFlash);
    Store("s1.1", reply, "");
    const std::string html = Render(DisciplineSectionDocuments().buildHtml, "s1.1");
    EXPECT_NE(html.find("<div name=\"s1.1\"><meta name=\"TotalHitRec\""), std::string::npos);

    Begin(FormatWord);
    Store("s1.1", reply, "");
    const std::string word = Render(DisciplineSectionDocuments().buildWord, "s1.1");
    // The Word edition drops everything before the first WordML paragraph, the header and the list
    // item alike. HTML keeps the reply whole inside its div.
    EXPECT_EQ(word.find("TotalHitRec"), std::string::npos);
    EXPECT_EQ(word.find(Utf8Encode("前")), std::string::npos);
    EXPECT_NE(word.find("<w:p><w:r><w:t>" + Utf8Encode("简介")), std::string::npos);
}

TEST_F(DisciplineSectionsTest, OrganisersChartIsCaptionedByEdition) {
    const std::string reply = Cluster("303", "530", SubjectQuery);
    Begin(FormatWord);
    Store("s3.3.3", reply, "");
    Render(DisciplineSectionDocuments().buildWord, "s3.3.3");
    // Only the Word edition asks the chart host for a picture, and exactly once. Its caption there
    // differs from the HTML edition's heading.
    ASSERT_EQ(service.requestsTo(ChartPath).size(), 1u);
    EXPECT_EQ(service.requestsTo(ChartPath).back().field("fvTitleCaption"),
              Utf8Encode("论文主办单位分布"));

    Begin(FormatHtmlFlash);
    Store("s3.3.3", reply, "");
    const std::string html = Render(DisciplineSectionDocuments().buildHtml, "s3.3.3");
    EXPECT_NE(html.find(Utf8Encode("主办单位分布及发文量")), std::string::npos);
    EXPECT_EQ(html.find(Utf8Encode("论文主办单位分布")), std::string::npos);
}

TEST_F(DisciplineSectionsTest, FlashChartDataIsEscapedForQueries) {
    Begin(FormatHtmlFlash);
    const std::string xml =
        "<?xml version=\"1.0\"?><itemxm><items><item myData=\"3\"/></items></itemxm>";
    Store("s4.1", xml, "");
    const std::string html = Render(DisciplineSectionDocuments().buildHtml, "s4.1");
    // The form encoder keeps "." and "-"; query escaping turns them into %2E, %2D.
    EXPECT_NE(html.find("version%3D%221%2E0%22"), std::string::npos);
    EXPECT_EQ(html.find("version%3D%221.0%22"), std::string::npos);
}

TEST_F(DisciplineSectionsTest, DocumentTypeWordChartKeepsItsOwnCode) {
    // Each of the nine s2.1.x codes stores its own number as content.
    Begin(FormatWord);
    for (int i = 1; i <= 9; ++i)
        Store("s2.1." + IntToStr(i), IntToStr(i), "");
    const std::string word = Render(DisciplineSectionDocuments().buildWord, "s2.1.9");
    // The picture is named from user 4711 and the code s2.1.9 itself. Its placeholder is replaced
    // in the document.
    EXPECT_NE(word.find("wordml://4711s2.1.9"), std::string::npos);
    EXPECT_EQ(word.find("{#s2.1.9}"), std::string::npos);
}

TEST_F(DisciplineSectionsTest, DriverRendersTheRankingsWithTheJournalChart) {
    const test::ScopedSectionDocuments restore(ReportKind::Discipline);
    InstallSectionDocuments(ReportKind::Discipline, DisciplineSectionDocuments());
    Begin(FormatHtmlFlash);
    StoreRankings("s3.1.3", "301", SubjectQuery);
    StoreTermChart("s6.2", Cluster("301", "400", SubjectQuery));
    // Ending s6.2 with the rankings already stored must list three preview files. Each line starts
    // with the document's title followed by "_".
    SectionDone(InstalledSectionDocuments(ReportKind::Discipline), FormatHtmlFlash, Report(),
                "s6.2");
    const std::vector<std::string> titles = {
        "完成学科相关发文期刊分析_基金论文主要发文期刊分布内容下载",
        "完成学科研究领域创新实体_研究领域推荐机构内容下载",
        "完成学科研究领域创新实体_研究领域推荐人物内容下载"};
    for (size_t row = 0; row < titles.size(); ++row) {
        bool found = false;
        for (const std::string& line : Report().PreviewFileList.Lines())
            found = found || Pos(titles[row] + "_", line) == 1;
        EXPECT_TRUE(found) << titles[row];
    }
}

// A preview document is named for its own row's section, not a neighbour's.
TEST_F(DisciplineSectionsTest, DocumentsAreNamedForTheirOwnSection) {
    const test::ScopedSectionDocuments restore(ReportKind::Discipline);
    InstallSectionDocuments(ReportKind::Discipline, DisciplineSectionDocuments());
    // Each case gives a format, the code ended, and the titles the documents written for that code
    // must carry.
    ExpectDriverCases(
        ReportKind::Discipline,
        {
            {FormatHtmlFlash,
             "s3.1.3",
             {"完成中文期刊论文_发文较多机构内容下载", "完成中文期刊论文_发文较多的人物内容下载"}},
            {FormatWord, "s4.1", {"完成学科相关科技成果产出分析_近十年科技成果情况内容下载"}},
        });
}

} // namespace
} // namespace korim
