/*
 * Checks the topic report's section documents in both the Word and HTML-Flash editions.
 * TopicSectionsTest extends SectionRenderTest: Begin starts a topic run with 石墨烯 as the topic
 * element, and Store and the Store* helpers put section contents into that run. Render or
 * RenderAll then run a builder and return what it wrote, while requests to ChartPath record each
 * Word picture asked for. Every test calls Begin before storing, and calls it again to switch
 * edition.
 */
#include "reportmodel/TopicSections.h"

#include "reportmodel/MyFunFlash.h"
#include "reportmodel/SharedSectionFills.h"
#include "reportmodel/TopOutputTables.h"
#include "tests/reportmodel/SectionRenderHarness.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

namespace korim {
namespace {

// Word charts are requested as pictures at this path; tests that expect no picture check that its
// request list stays empty.
constexpr const char* ChartPath = "/makepng/ChartTelerikXml.aspx";
const std::string TopicQuery = "(KY:石墨烯)";

class TopicSectionsTest : public test::SectionRenderTest {
protected:
    void Begin(const std::string& format) {
        SectionRenderTest::Begin(ReportKind::Topic, format, {"", "", "石墨烯", "", ""});
    }

    // Every content a topic run stores, made from the stand-in's answers.
    void StoreTopicRun() {
        // Fills every code a topic run stores, using contents built from the service's replies for
        // TopicQuery, so RenderAll finds something for each document.
        const std::string& q = TopicQuery;
        StoreDocTypeCounts("k", q, "k2.1.b");

        // Section codes paired with database numbers for the five ten-year tables.
        for (const auto& [code, rms] :
             std::vector<std::pair<std::string, std::string>>{{"k3.1.1", "301"},
                                                              {"k3.2.1", "302"},
                                                              {"k3.3.1", "303"},
                                                              {"k3.4.1", "310"},
                                                              {"k3.5.1", "311"}})
            StoreTenYears(code, rms, q);
        StoreYearChart("k4.1.1", "305", q);
        StoreYearChart("k4.2.1", "304", q);
        StoreYearChart("k10.1", "312", q);

        StoreRankings("k3.1.4", "301", q);
        StoreRankings("k3.2.4", "302", q);
        StoreRankings("k3.3.4", "303", q);
        StoreRankings("k3.4.4", "310", q);
        StoreRankings("k3.5.3", "311", q);
        StoreRankings("k4.1.3", "305", q);
        StoreRankings("k4.2.3", "304", q);
        StoreRankings("k5.3", "306", q);

        StoreTermChart("k3.1.3", Cluster("301", "400", q));
        StoreTermChart("k3.2.3", Cluster("302", "学位级别", q, "200", "3"));
        StoreTermChart("k3.3.3", Cluster("303", "530", q));
        StoreTermChart("k3.4.3", Cluster("310", "400", q));
        StoreTermChart("k4.1.2", Cluster("305", "专利类型", q, "20", "3"), Utf8Encode("发明专利"));
        StoreTermChart("k4.2.2", Cluster("304", "171", q, "200"));
        // Discipline counts are captioned with ClcCaption of class T.
        StoreTermChart("k7.1", Cluster("301", "学科", q, "0", "3"),
                       Utf8Encode(TMyFunRptMain3Common::ClcCaption("T")));

        const std::vector<std::pair<std::string, std::string>> lists = {
            {"k3.1.6", "204"}, {"k3.2.6", "102"}, {"k3.3.6", "103"}, {"k3.4.6", "110"},
            {"k3.5.5", "111"}, {"k4.1.5", "105"}, {"k4.2.5", "104"}, {"k5.1", "107"},
            {"k5.2", "106"},   {"k10.2", "112"},  {"k1.1", "18"}};
        for (const auto& [code, db] : lists)
            StoreSearch(code, db, "1", "11", q);
        // The lapsed-patent list narrows the query with *(LS:失效).
        StoreSearch("k4.1.6", "105", "1", "11", q + "*(LS:失效)");
        StoreSearch("k6.1", "113", "4", "13", q);
        StoreSearch("k9.1", "12", "8", "12", q);

        // The thesaurus thread's finished trend chart.
        const std::string trend = Cluster("301", "十年", q + "*k2.2", "200", "3");
        TChartParams chart;
        chart.fvType = "1";
        chart.fvXmlStr = FormEncode(Utf8Encode(TMyFunFlash::TermChartXml(trend)));
        if (Word()) {
            chart.fvChartWidth = "900";
            chart.fvChartHight = "400";
            chart.fvPlotRight = "160";
            chart.fvPlotLeft = "160";
            chart.fvFileName = TMyFunFlash::ChartPictureFileName("k2.2");
            Store("k2.2", TMyFunFlash::PngChartWord(chart), "wordml://4711k2.2");
        } else {
            Store("k2.2", TMyFunFlash::FlashChartObject(chart), "class=\"flainx2\"");
            Probe("k2.2", FirstTerm(trend, 0));
        }

        // at(0) throws std::out_of_range on an empty ranking, which fails the test. Otherwise the
        // top organisation and person names are probed in k9.2 and k9.3.
        Probe("k9.2", Utf8Encode(RankTopOutput(OrgRankings(Run())).at(0).Name));
        Probe("k9.3", Utf8Encode(RankTopOutput(PersonRankings(Run())).at(0).Name));
    }
};

TEST_F(TopicSectionsTest, EveryDocumentOfBothEditionsShowsTheStandInValues) {
    struct Case {
        const char* format;
        SectionBuilder build;
        size_t documents;
    };
    // From the same stored run, the Word edition writes 52 documents and the HTML edition 47.
    const std::vector<Case> cases = {{FormatWord, TopicSectionDocuments().buildWord, 52},
                                     {FormatHtmlFlash, TopicSectionDocuments().buildHtml, 47}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.format);
        Begin(c.format);
        StoreTopicRun();
        EXPECT_EQ(RenderAll(TopicSectionTriggers(), c.build).size(), c.documents);
    }
}

TEST_F(TopicSectionsTest, HeaderWithoutListShowsNothing) {
    const std::string headerOnly = "<meta name=\"TotalHitRec\" content=\"0\">\n<p>无</p>";
    Begin(FormatWord);
    Store("k1.1", headerOnly, "");
    const std::string word = Render(TopicSectionDocuments().buildWord, "k1.1");
    // Word replaces a header of zero hits with the empty marker and drops its paragraph. HTML
    // leaves the section's div empty.
    EXPECT_NE(word.find(Utf8Encode(EmptyWordContent)), std::string::npos);
    EXPECT_EQ(word.find("<p>"), std::string::npos);

    Begin(FormatHtmlFlash);
    Store("k1.1", headerOnly, "");
    EXPECT_NE(Render(TopicSectionDocuments().buildHtml, "k1.1")
                  .find("<div name=\"k1.1\"></div name=\"k1.1\">"),
              std::string::npos);
}

TEST_F(TopicSectionsTest, EmptyYearlyChartAsksForNoPictureInWord) {
    Begin(FormatWord);
    // Nothing was stored for k10.1. Word shows the empty marker without requesting a picture,
    // while HTML still writes a chart object with its data.
    const std::string word = Render(TopicSectionDocuments().buildWord, "k10.1");
    EXPECT_NE(word.find(Utf8Encode(EmptyWordContent)), std::string::npos);
    EXPECT_TRUE(service.requestsTo(ChartPath).empty());

    Begin(FormatHtmlFlash);
    const std::string html = Render(TopicSectionDocuments().buildHtml, "k10.1");
    EXPECT_NE(html.find("<div name=\"k10.1\" class=\"flainx\"><object"), std::string::npos);
    EXPECT_NE(html.find("fvXmlStr=\""), std::string::npos);
}

TEST_F(TopicSectionsTest, TermReplyWithoutItemsShowsAnEmptyChart) {
    const std::string noItems = "<RMSCluster><result>0</result><Termset></Termset></RMSCluster>";
    Begin(FormatWord);
    Store("k3.1.3", noItems, "");
    EXPECT_NE(
        Render(TopicSectionDocuments().buildWord, "k3.1.3").find(Utf8Encode(EmptyWordContent)),
        std::string::npos);
    // As with the yearly chart, Word requests no picture for an empty term reply.
    EXPECT_TRUE(service.requestsTo(ChartPath).empty());

    Begin(FormatHtmlFlash);
    Store("k3.1.3", noItems, "");
    const std::string html = Render(TopicSectionDocuments().buildHtml, "k3.1.3");
    EXPECT_NE(html.find("<div name=\"k3.1.3\" class=\"flain1\"><object"), std::string::npos);
    EXPECT_NE(html.find("fvXmlStr=\""), std::string::npos);
}

TEST_F(TopicSectionsTest, DocumentTypeSectionsUseTheirBlockCodes) {
    Begin(FormatWord);
    // Counts 10 to 90 go into the nine document-type codes; rendering the ninth writes the whole
    // group.
    for (int i = 1; i <= 9; ++i)
        Store("k2.1." + IntToStr(i), IntToStr(10 * i), "");
    const std::string word = Render(TopicSectionDocuments().buildWord, "k2.1.9");
    EXPECT_NE(word.find("wordml://4711k2.1.b"), std::string::npos);
    ASSERT_FALSE(service.requestsTo(ChartPath).empty());
    // Pos is 1-based, so 1 means the picture's file name begins with 4711k2.1.b.
    EXPECT_EQ(Pos("4711k2.1.b", service.requestsTo(ChartPath).back().field("fvFileName")), 1u);

    Begin(FormatHtmlFlash);
    for (int i = 1; i <= 9; ++i)
        Store("k2.1." + IntToStr(i), IntToStr(10 * i), "");
    const std::string html = Render(TopicSectionDocuments().buildHtml, "k2.1.9");
    const size_t totals = html.find("<div name=\"k2.1.a\">");
    const size_t chart = html.find("<div name=\"k2.1.b\" class=\"flainb\">");
    ASSERT_NE(totals, std::string::npos);
    ASSERT_NE(chart, std::string::npos);
    // The totals block k2.1.a comes before the chart k2.1.b, and the ninth count, 90, appears in
    // the output.
    EXPECT_LT(totals, chart);
    EXPECT_NE(html.find(">90<"), std::string::npos);
    // Topic chart data is form-encoded only ("." stays).
    EXPECT_NE(html.find("version%3D%221.0%22"), std::string::npos);
}

// The document-type preview of a run draws the counts the run has: one whose
// thread stored it and still runs (the ninth, which renders this very
// document) is drawn; one that failed is not; with none left the preview
// shows a missing chart as the report does, and asks for no picture.
TEST_F(TopicSectionsTest, DocumentTypeChartDrawsTheCountsHad) {
    struct Case {
        const char* format;
        SectionBuilder build;
        const char* missingChart; // UTF-8
    };
    const Case cases[] = {
        {FormatWord, TopicSectionDocuments().buildWord, nullptr},
        {FormatHtmlFlash, TopicSectionDocuments().buildHtml,
         "<div name=\"k2.1.b\" class=\"flainb1\"><p class=\"nochart\">"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.format);
        const std::string missingChart =
            c.missingChart ? c.missingChart : Utf8Encode(NoDataWordContent);
        Begin(c.format);
        for (int i = 1; i <= 9; ++i) {
            const std::string code = "k2.1." + IntToStr(i);
            // Each code is marked started and stored, and every code but the ninth is also marked
            // answered.
            Report().MarkSectionStarted(code);
            Store(code, IntToStr(10 * i), "");
            Report().MarkSectionStored(code);
            if (i < 9)
                Report().MarkSectionAnswered(code);
        }
        // Failing k2.1.3 drops its item, leaving 8 of the 9 items, while the unanswered ninth,
        // with 90, stays.
        Report().MarkSectionFailed("k2.1.3");
        std::string doc = Render(c.build, "k2.1.9");
        const size_t at = doc.find("fvXmlStr=");
        const std::string data = Word() ? service.requestsTo(ChartPath).back().field("fvXmlStr")
                                 : at == std::string::npos
                                     ? std::string()
                                     : doc.substr(at + 9, doc.find('"', at) - at - 9);
        const std::string xml = Utf8Decode(PercentDecode(data, true));
        EXPECT_EQ(CountSubstr(xml, "<item "), 8) << xml;
        EXPECT_NE(xml.find("<item myCategory=\"外文会议\" myData=\"90\" />"), std::string::npos)
            << xml;
        EXPECT_EQ(xml.find("会议论文\""), std::string::npos) << xml;
        EXPECT_EQ(doc.find(missingChart), std::string::npos);

        const size_t asked = service.requestsTo(ChartPath).size();
        // Once all nine have failed there is nothing to draw. The missing-chart text appears, no
        // object is written, and no further picture is requested.
        for (int i = 1; i <= 9; ++i)
            Report().MarkSectionFailed("k2.1." + IntToStr(i));
        doc = Render(c.build, "k2.1.9");
        EXPECT_NE(doc.find(missingChart), std::string::npos) << doc;
        EXPECT_EQ(doc.find("<object"), std::string::npos);
        EXPECT_EQ(service.requestsTo(ChartPath).size(), asked);
    }
}

TEST_F(TopicSectionsTest, MediaLinksAreEscapedForWord) {
    Begin(FormatWord);
    Store("k10.2",
          "<meta name=\"TotalHitRec\" content=\"1\">\n<w:p><w:hlink "
          "w:dest=\"http://m.example/a?b=1&c=2\">"
          "<w:r><w:t>报道</w:t></w:r></w:hlink></w:p>",
          "");
    const std::string word = Render(TopicSectionDocuments().buildWord, "k10.2");
    XmlDocument xml;
    EXPECT_TRUE(xml.LoadXmlUtf8(word)) << xml.ErrorText();
    // The & in the hyperlink destination is written as &amp;, and the whole document loads as XML.
    EXPECT_NE(word.find("w:dest=\"http://m.example/a?b=1&amp;c=2\""), std::string::npos);
}

TEST_F(TopicSectionsTest, PatentTypesBecomeCaptions) {
    // Patent type codes match regardless of letter case; an unknown code such as QT is left as it
    // is.
    EXPECT_EQ(PatentTypeCaptions("<item myCategory=\"fmzl\" a=\"1\"/><item myCategory=\"SYXX\"/>"
                                 "<item myCategory=\"WgSj\"/><item myCategory=\"QT\"/>"),
              "<item myCategory=\"发明专利\"  a=\"1\"/><item myCategory=\"实用新型专利\" />"
              "<item myCategory=\"外观设计专利\" /><item myCategory=\"QT\"/>");
}

TEST_F(TopicSectionsTest, CodesWithoutDocumentWriteNothing) {
    struct Case {
        const char* format;
        SectionBuilder build;
        const char* code;
    };
    // None of these codes has a document in the edition paired with it, so building writes no
    // file.
    const std::vector<Case> cases = {{FormatHtmlFlash, TopicSectionDocuments().buildHtml, "k2.1.3"},
                                     {FormatWord, TopicSectionDocuments().buildWord, "k8.1"},
                                     {FormatHtmlFlash, TopicSectionDocuments().buildHtml, "k3.1.6"},
                                     {FormatHtmlFlash, TopicSectionDocuments().buildHtml, "s1.1"}};
    for (const Case& c : cases) {
        Begin(c.format);
        Store(c.code, "<li>x</li>", "");
        c.build(Run(), c.code, FileOf(c.code));
        EXPECT_FALSE(DocumentExists(FileOf(c.code))) << c.code;
    }
}

TEST_F(TopicSectionsTest, DriverWritesEveryDocumentOfATriggerAndMarksItsRow) {
    // The installed topic documents are restored when the test ends.
    const test::ScopedSectionDocuments restore(ReportKind::Topic);
    InstallSectionDocuments(ReportKind::Topic, TopicSectionDocuments());
    Begin(FormatHtmlFlash);
    StoreSearch("k9.1", "12", "8", "12", TopicQuery);
    // The k9.1 trigger writes three documents. Each is named by its title, "_" and a suffix shared
    // by all three, and each file name is added to PreviewFileList.
    SectionDone(InstalledSectionDocuments(ReportKind::Topic), FormatHtmlFlash, Report(), "k9.1");

    std::vector<std::string> files;
    for (const auto& entry : std::filesystem::directory_iterator(folder_.path()))
        files.push_back(Utf8Decode(entry.path().filename().string()));
    ASSERT_EQ(files.size(), 3u);
    const std::vector<std::string> titles = {
        "完成主题研究领域创新实体_相关院士(排名不分先后)内容下载",
        "完成主题研究领域创新实体_研究领域推荐机构内容下载",
        "完成主题研究领域创新实体_研究领域推荐人物内容下载"};
    std::string suffix;
    for (const std::string& title : titles) {
        auto file = std::find_if(files.begin(), files.end(),
                                 [&](const std::string& f) { return Pos(title + "_", f) == 1; });
        ASSERT_NE(file, files.end()) << title;
        const std::string own = file->substr(title.size());
        if (suffix.empty())
            suffix = own;
        EXPECT_EQ(own, suffix);
        EXPECT_GE(Report().PreviewFileList.IndexOf(*file), 0) << *file;
        CheckDocument(title, ReadDocument(*file));
    }
}

} // namespace
} // namespace korim
