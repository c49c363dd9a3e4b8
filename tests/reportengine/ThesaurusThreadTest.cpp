#include "reportengine/sections/ThesaurusThread.h"

#include "common/service/MyFunIISBase.h"
#include "common/text/TextHelpers.h"
#include "reportmodel/MyFunFlash.h"
#include "tests/reportengine/SectionThreadFixture.h"
#include "tests/reportmodel/WordTableReader.h"

namespace korim::test {
namespace {

const std::string Word = "锂离子电池";
const std::string CardQuery = "(CN:锂离子电池) OR (EN:\"Lithium-ion batteries\")";
const std::string TrendQuery = "(锂离子电池)";

class ThesaurusThreadTest : public SectionThreadTest {
protected:
    // The card row asks database "18" in format "0" for 20 records from page 0, with showup on.
    void Card(const std::shared_ptr<ReportRun>& run) {
        TSectionThread::Launch<TThdRptSearchKey>(
            run, SearchLikeRow("k1.1", "1", "18", "0", 0, 20, true), CardQuery, "req");
    }
    // The trend row asks database "16" for 10 records with showup off. The code can be overridden
    // to show how an unrecognised code is handled.
    void Trend(const std::shared_ptr<ReportRun>& run, const std::string& code = "k2.2") {
        TSectionThread::Launch<TThdRptSearchKey>(
            run, SearchLikeRow(code, "1", "16", "0", 0, 10, false), TrendQuery, "req");
    }
};

TEST_F(ThesaurusThreadTest, CardInTheRunsFormat) {
    struct Case {
        const char* format;
        const char* marker; // of the card's form
        const char* extension;
    };
    for (const Case& c : {Case{FormatHtmlFlash, "<table class=\"tablec\">", ".htm"},
                          Case{FormatWord, "<w:p><w:pPr><w:widowControl/>", ".doc"}}) {
        SCOPED_TRACE(c.format);
        TempDir folder;
        // A fresh folder for each case, so each pass finds exactly its own card document.
        window_->WinTmpPath.Set(folder.path());
        const std::shared_ptr<ReportRun> run = Start(ReportKind::Topic, c.format);
        Card(run);
        WaitForEnds(*run, 1);
        const std::string card = run->State().Content("k1.1");
        EXPECT_TRUE(card.starts_with(c.marker)) << card.substr(0, 200);
        EXPECT_NE(card.find(Word), std::string::npos);
        EXPECT_NE(card.find("Lithium-ion batteries"), std::string::npos);
        // The request line joins code, database, format code, query, page, record count and showup
        // with "##". Traced: k1.1, 18, 0, the card query, 0, 20, true.
        EXPECT_EQ(run->State().Request("k1.1"), "k1.1##18##0##" + CardQuery + "##0##20##true");
        const std::vector<std::string> documents = Documents(folder, "完成主题简介内容下载");
        ASSERT_EQ(documents.size(), 1u);
        EXPECT_TRUE(documents[0].ends_with(c.extension));
        EXPECT_TRUE(RowReady(*run, "k1.1"));
    }
    // The last data request comes from the Word pass. Showup and the record count reach the
    // service as the row gave them.
    EXPECT_EQ(FieldOf(DataPath, "showup").back(), "true");
    EXPECT_EQ(FieldOf(DataPath, "pagerecno").back(), "20");
}

TEST_F(ThesaurusThreadTest, TrendChartAndCoOccurringWordsInEveryFormat) {
    // The fixed clock stamps the picture names. User 4711, code k2.2 and 20120506070809 make up
    // 4711k2.220120506070809.png.
    ScopedFixedNow now(DateTime{2012, 5, 6, 7, 8, 9, 0});
    struct Case {
        const char* format;
        std::string chartMarker;
        std::string tableMarker;
    };
    const Case cases[] = {
        {FormatHtmlFlash, "KorimChart.swf",
         "<table><tr><td><a HREF=" + std::string(ThreadTestLinkBase)},
        {FormatWord, "<w:binData w:name=\"wordml://4711k2.220120506070809.png\">", "<w:tbl>"},
        {FormatHtmlPictures, "/makepng/KorimPng/4711/4711k2.220120506070809.png", "<table><tr>"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.format);
        // Requests are cleared for each format, so the chart-host count and the data checked after
        // the loop belong to the last case, the picture format.
        service.clearRequests();
        const std::shared_ptr<ReportRun> run = Start(ReportKind::Topic, c.format);
        // The base year fixes where the trend chart's categories start.
        run->State().SetBaseYearOnce("2004");
        Trend(run);
        WaitForEnds(*run, 1);
        const std::string chart = run->State().Content("k2.2");
        EXPECT_NE(chart.find(c.chartMarker), std::string::npos) << chart.substr(0, 300);
        // The co-occurrence table is found under k8.1 as well.
        EXPECT_TRUE(run->State().Content("k8.1").starts_with(c.tableMarker))
            << run->State().Content("k8.1").substr(0, 300);
        // Counting ignores case, so "K8.1" finds the k8.1 line. The co-occurrence table is stored
        // once, as content only, with no request line of its own.
        EXPECT_EQ(ContentLines(*run, "K8.1"), 1);
        EXPECT_EQ(RequestLines(*run, "K8.1"), 0);
        EXPECT_EQ(run->State().Request("k2.2"), "k2.2##16##0##" + TrendQuery + "##0##10##true");
        // Only picture formats ask the chart host for a PNG. The Flash edition refers to the chart
        // movie instead.
        const bool picture = std::string(c.format) != FormatHtmlFlash;
        EXPECT_EQ(service.requestsTo(ChartPath).size(), picture ? 1u : 0u);
    }
    // The chart's years start at the run's base year: the chart host got them.
    // The chart data goes form-encoded, as the chart movie reads it.
    const std::string data = service.requestsTo(ChartPath).at(0).field("fvXmlStr");
    auto has = [&](const std::string& text) {
        return data.find(FormEncode(text)) != std::string::npos;
    };
    // Ten years from 2004 run through 2013, so 2013 is present and 2014 must not be.
    EXPECT_TRUE(has("myCategory=\"2004\"")) << data.substr(0, 300);
    EXPECT_TRUE(has("myCategory=\"2013\""));
    EXPECT_FALSE(has("myCategory=\"2014\""));
    EXPECT_EQ(CountSubstr(data, FormEncode("<items>")), 3);
    EXPECT_EQ(service.requestsTo(ChartPath).at(0).field("fvTitle"),
              service.requestsTo(ChartPath).at(0).field("fvTitleCaption"));
}

TEST_F(ThesaurusThreadTest, OtherCodesStoreTheReplyAsItCame) {
    const std::shared_ptr<ReportRun> run = Start(ReportKind::Topic, FormatHtmlFlash);
    Trend(run, "k9.9");
    WaitForEnds(*run, 1);
    // The same search, asked of the service directly, gives the reply the thread should have
    // stored untouched.
    const std::string reply = TMyFunIISBase().SearchData("1", "16", "0", TrendQuery, 0, 10, false);
    ASSERT_NE(reply.find("<REC>"), std::string::npos);
    EXPECT_EQ(run->State().Content("k9.9"), reply);
    // Only the trend code produces the co-occurrence table, so no k8.1 line appears here.
    EXPECT_EQ(ContentLines(*run, "k8.1"), 0);
}

} // namespace
} // namespace korim::test
