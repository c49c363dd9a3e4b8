/*
 * Checks the chart and table builders of TMyFunFlash: chart XML built from a run's section counts,
 * from term replies and from year tables, the CSS class and size chosen for a chart, the chart
 * object markup, HTML and WordML count tables, network frames, picture file names, and pictures
 * drawn by the chart host and embedded as an HTML img or a WordML binData paragraph. FlashTest
 * makes a window of its own current around each test, so runs created with it see it.
 * PictureChartTest points the chart host at its service and checks the requests made, the faults
 * reported and the bytes embedded. The last test runs several threads over one run's year table
 * under its ClusterTrendLock.
 */
#include "reportmodel/MyFunFlash.h"
#include "common/pages/MimeEncoding.h"

#include "common/mainwindow/MainWindow.h"
#include "common/mainwindow/ResultTables.h"
#include "common/settings/Settings.h"
#include "common/settings/UserInfo.h"
#include "common/text/TextHelpers.h"
#include "platform/Http.h"
#include "platform/MemTable.h"
#include "platform/StatusSink.h"
#include "platform/StringList.h"
#include "platform/Text.h"
#include "platform/Thread.h"
#include "platform/Xml.h"
#include "reportmodel/ReportRun.h"
#include "reportmodel/RptAnalyseGVar.h"
#include "reportmodel/SectionDocuments.h"
#include "tests/support/PlatformOverrides.h"
#include "tests/support/SamplePictures.h"
#include "tests/support/ScopedSettings.h"
#include "tests/support/ServiceFixture.h"
#include "testservice/TestProxy.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace korim {
namespace {

using Flash = TMyFunFlash;

// Exact prefix of every non-empty chart XML, up to the root <itemxm>; expected strings are built
// on it.
constexpr const char* Head = "<?xml version=\"1.0\" encoding=\"UTF-8\"?> <itemxm>";

// Builds one item as the code writes it, two spaces before myCategory included; series "1" and "2"
// are the two lines of a trend chart.
std::string Series(const std::string& series, const std::string& category,
                   const std::string& value) {
    return "<item mySeries=\"" + series + "\"  myCategory=\"" + category + "\" myData=\"" + value +
           "\"/>";
}

// Builds a term reply; names and counts are in CDATA, so markup characters reach the code
// unescaped.
std::string Termset(const std::vector<std::pair<std::string, std::string>>& items) {
    std::string xml = "<?xml version=\"1.0\"?><RMSCluster>";
    for (const auto& [name, count] : items)
        xml += "<Termset><TermName><![CDATA[" + name + "]]></TermName><TP><![CDATA[" + count +
               "]]></TP></Termset>";
    return xml + "</RMSCluster>";
}

// A main window of the test's own, made current.
class FlashTest : public ::testing::Test {
protected:
    // The current window is saved before the swap so TearDown can put it back.
    void SetUp() override {
        previous_ = CurrentMainWindow();
        SetCurrentMainWindow(window_);
    }
    void TearDown() override { SetCurrentMainWindow(previous_); }

    std::shared_ptr<MainWindow> window_ = std::make_shared<MainWindow>();

private:
    std::shared_ptr<MainWindow> previous_;
};

TEST_F(FlashTest, DocTypeChartXmlTakesTheNineCountsOfTheRun) {
    TRptAnalyseGVar run;
    // Keys are the kind letter plus "2.1.n" for the nine databases and n picks the category, so
    // 2.1.5 is 中外专利. Keys of another kind are ignored, and a number never stored still yields its
    // category with myData empty.
    run.AppendContent("o2.1.1", "12");
    run.AppendContent("o2.1.5", "3");
    run.AppendContent("k2.1.9", "99"); // another kind's count
    EXPECT_EQ(Flash::DocTypeChartXml(run, "o"),
              std::string(Head) + "<items><item myCategory=\"期刊论文\" myData=\"12\" />"
                                  "<item myCategory=\"学位论文\" myData=\"\" />"
                                  "<item myCategory=\"会议论文\" myData=\"\" />"
                                  "<item myCategory=\"科技成果\" myData=\"\" />"
                                  "<item myCategory=\"中外专利\" myData=\"3\" />"
                                  "<item myCategory=\"中外标准\" myData=\"\" />"
                                  "<item myCategory=\"法律法规\" myData=\"\" />"
                                  "<item myCategory=\"外文期刊\" myData=\"\" />"
                                  "<item myCategory=\"外文会议\" myData=\"\" /></items></itemxm>");
}

// A count its run could not have (its request failed, the wait gave up on its
// section, or its thread has no answer yet) is no 0: the chart leaves it out.
// A count the service gave, also 0, stays, whatever the thread that stored it
// is still doing; with no count left there is no chart.
TEST_F(FlashTest, DocTypeChartXmlLeavesOutTheCountsThatCouldNotBeHad) {
    ReportRunStart start;
    start.Window = window_;
    const std::shared_ptr<ReportRun> run = ReportRun::Create(std::move(start));
    for (int n = 1; n <= 9; ++n)
        run->State().AppendContent("k2.1." + std::to_string(n), n == 2 ? "0" : "5");
    // Section keys match in any case, so "K2.1.3" fails k2.1.3. Of the states below only a
    // failure, a start with no answer and a give-up after storing drop a count: 3, 4 and 7 go,
    // while 5 and 6 stay.
    run->MarkSectionFailed("K2.1.3");
    run->MarkSectionStarted("k2.1.4"); // no answer yet, or never one
    run->MarkSectionStarted("k2.1.5");
    run->MarkSectionAnswered("k2.1.5");
    run->MarkSectionStarted("k2.1.6"); // stored, its thread still running
    run->MarkSectionStored("k2.1.6");
    run->MarkSectionStarted("k2.1.7"); // stored, then given up on
    run->MarkSectionStored("k2.1.7");
    run->MarkSectionGivenUp("k2.1.7");
    // The categories drawn, in order.
    const auto drawn = [&] {
        const std::string xml = Flash::DocTypeChartXml(run->State(), "k");
        const std::string name = "myCategory=\"";
        std::vector<std::string> categories;
        for (size_t at = xml.find(name); at != std::string::npos; at = xml.find(name, at + 1)) {
            const size_t from = at + name.size();
            categories.push_back(xml.substr(from, xml.find('"', from) - from));
        }
        return Join(categories, ",");
    };
    EXPECT_EQ(drawn(), "期刊论文,学位论文,中外专利,中外标准,外文期刊,外文会议");
    // A stored 0 is written as 0, not left out.
    EXPECT_NE(Flash::DocTypeChartXml(run->State(), "k")
                  .find("<item myCategory=\"学位论文\" myData=\"0\" />"),
              std::string::npos);
    // A restart has no answer until it stores its own, whatever the thread
    // before it had; a restart of one given up on stores anew.
    run->MarkSectionStarted("k2.1.6");
    // After the restarts 2.1.6 is dropped until it stores again and 2.1.7 is back, so 中外标准 gives
    // way to 法律法规.
    run->MarkSectionStarted("k2.1.7");
    run->MarkSectionStored("k2.1.7");
    EXPECT_EQ(drawn(), "期刊论文,学位论文,中外专利,法律法规,外文期刊,外文会议");

    // With every count of kind k failed the result is an empty string, not a chart with no items.
    for (int n = 1; n <= 9; ++n)
        run->MarkSectionFailed("k2.1." + std::to_string(n));
    EXPECT_EQ(Flash::DocTypeChartXml(run->State(), "k"), "");
    // Another kind's counts are not touched.
    EXPECT_EQ(CountSubstr(Flash::DocTypeChartXml(run->State(), "o"), "<item "), 9);
}

TEST_F(FlashTest, SubjectChartXmlCaptionsTheFirstTwentyClasses) {
    TStringList list;
    // Each entry is code=count with spaces trimmed; an unknown code (L) is dropped, a known one
    // with no count reads 0, and codes are shown by their captions.
    list.Add(" O = 7");
    list.Add("L=3"); // no such class
    list.Add("TP=1");
    list.Add("R=");
    EXPECT_EQ(Flash::SubjectChartXml(list),
              std::string(Head) + "<items>" + Series("1", "数理科学和化学", "7") +
                  Series("1", "医学、卫生", "0") + "</items></itemxm>");

    TStringList many;
    for (int i = 0; i < 25; ++i)
        many.Add(i == 2 ? "L=1" : "T=" + std::to_string(i));
    const std::string xml = Flash::SubjectChartXml(many);
    // Only the first twenty entries are read: of 25, the L among them leaves 19 items.
    EXPECT_EQ(CountSubstr(xml, "<item "), 19);
    // An empty list gives no chart at all.
    EXPECT_EQ(Flash::SubjectChartXml(TStringList()), "");
}

TEST_F(FlashTest, TermChartXmlEscapesNamesAndCarriesNoAmpersand) {
    // Names and counts are trimmed; &, <, >, " and ' become ;amp;, ;lt;, ;gt;, ;quot; and ;apos;,
    // so the XML carries no ampersand. An empty count reads 0 and a blank name drops its entry.
    const std::string reply = Termset({{" R&D ", " 5"}, {"a<b", ""}, {"  ", "9"}, {"x\"'>", "2"}});
    EXPECT_EQ(Flash::TermChartXml(reply),
              std::string(Head) + "<items>" + Series("1", "R;amp;D", "5") +
                  Series("1", "a;lt;b", "0") + Series("1", "x;quot;;apos;;gt;", "2") +
                  "</items></itemxm>");
    // A name without its count is left out.
    EXPECT_EQ(
        Flash::TermChartXml("<r><TermName>甲</TermName><TermName>乙</TermName><TP>4</TP></r>"),
        std::string(Head) + "<items>" + Series("1", "甲", "4") + "</items></itemxm>");
    // Empty text, counts without names, text that is not XML and a cut-off reply all give no
    // chart.
    for (const std::string& nothing : {std::string(), std::string("<r><TP>1</TP></r>"),
                                       std::string("not xml"), std::string("<r><TermName>")})
        EXPECT_EQ(Flash::TermChartXml(nothing), "") << nothing;
}

TEST_F(FlashTest, TrendChartXmlWalksAtMostTenRows) {
    TMemTable table;
    table.AddField("TSWenXNum", TFieldType::ftString);
    table.AddField("tsLeiJNum", TFieldType::ftString);
    // Each row gives one year to both series, TSWenXNum to series 1 and tsLeiJNum to series 2,
    // trimmed, with an empty value read as 0; years count up from the start year by row.
    const std::vector<std::pair<const char*, const char*>> rows = {
        {"5", "5"}, {" 7 ", ""}, {"", "12"}};
    for (const auto& [count, total] : rows) {
        const int r = table.Append();
        table.SetString(r, "TSWenXNum", count);
        table.SetString(r, "tsLeiJNum", total);
    }
    const std::string three = Flash::TrendChartXml("2001", table);
    EXPECT_EQ(three, std::string(Head) + "<items>" + Series("1", "2001", "5") +
                         Series("1", "2002", "7") + Series("1", "2003", "0") + "</items><items>" +
                         Series("2", "2001", "5") + Series("2", "2002", "0") +
                         Series("2", "2003", "12") + "</items></itemxm>");
    // The table's controls are enabled again after the walk.
    EXPECT_FALSE(table.ControlsDisabled());

    // Nine empty rows make twelve; only ten are charted, 2001 to 2010.
    for (int i = 0; i < 9; ++i)
        table.Append();
    const std::string twelve = Flash::TrendChartXml("2001", table);
    EXPECT_EQ(CountSubstr(twelve, "mySeries=\"1\""), 10);
    EXPECT_EQ(CountSubstr(twelve, "mySeries=\"2\""), 10);
    EXPECT_NE(twelve.find("myCategory=\"2010\""), std::string::npos);
    EXPECT_EQ(twelve.find("myCategory=\"2011\""), std::string::npos);

    // With now fixed in 2012, an empty start year makes the first category 2002.
    test::ScopedFixedNow now({2012, 3, 4, 5, 6, 7, 0});
    // Without a start year the chart starts ten years back.
    EXPECT_EQ(Flash::TrendChartXml("", table).rfind(
                  std::string(Head) + "<items>" + Series("1", "2002", "5"), 0),
              0u);
}

TEST(ChartBlockTest, CssClassByTypeAndItemCount) {
    // Items are counted by "<item ", so "<items>" is not one; the class depends on the chart type
    // and that count.
    auto items = [](int n) {
        std::string xml;
        for (int i = 0; i < n; ++i)
            xml += "<item a/>";
        return xml;
    };
    struct Case {
        const char* type;
        int n;
        const char* cssClass;
    };
    // Type 1 gives flainx for no items and flainx2 for three; type 2 flainb1 for none and flainb
    // for one; type 3 steps from flain1 at none to flain9 at 31, with 20 and 21 on either side of
    // the flain5/flain6 step; types 7 and empty give flain5 whatever the count.
    const std::vector<Case> cases = {
        {"1", 0, "flainx"},  {"1", 3, "flainx2"}, {"2", 0, "flainb1"}, {"2", 1, "flainb"},
        {"3", 0, "flain1"},  {"3", 1, "flain2"},  {"3", 5, "flain2"},  {"3", 6, "flain3"},
        {"3", 11, "flain4"}, {"3", 16, "flain5"}, {"3", 20, "flain5"}, {"3", 21, "flain6"},
        {"3", 22, "flain6"}, {"3", 23, "flain7"}, {"3", 28, "flain8"}, {"3", 30, "flain8"},
        {"3", 31, "flain9"}, {"7", 0, "flain5"},  {"7", 40, "flain5"}, {"", 2, "flain5"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Flash::ChartCssClass(items(c.n), c.type), c.cssClass) << c.type << " " << c.n;
    EXPECT_EQ(Flash::ChartCssClass("<items></items>", "3"), "flain1"); // "<items>" is no item

    // Type 3 with the flag set gives 560 by 250 with both plot margins 160; type 1 without it
    // gives 900 by 280 with margins 120 and 100; an unknown type's height is 300.
    const TChartGeometry bars = Flash::ChartGeometry(items(12), "3", true);
    EXPECT_EQ(bars.CssClass, "flain4");
    EXPECT_EQ(bars.Width, "560");
    EXPECT_EQ(bars.Height, "250");
    EXPECT_EQ(bars.PlotRight, "160");
    EXPECT_EQ(bars.PlotLeft, "160");
    const TChartGeometry line = Flash::ChartGeometry(items(2), "1", false);
    EXPECT_EQ(line.CssClass, "flainx2");
    EXPECT_EQ(line.Width, "900");
    EXPECT_EQ(line.Height, "280");
    EXPECT_EQ(line.PlotRight, "120");
    EXPECT_EQ(line.PlotLeft, "100");
    EXPECT_EQ(Flash::ChartGeometry("", "9", false).Height, "300");
}

TEST(ChartBlockTest, FlashObjectMarkupIsExact) {
    // Only the fields listed in vars go into flashVars, in that fixed order, each written even
    // when empty; fvChartWidth is not among them. The same vars appear twice, in the param and in
    // the embed, and every space and CRLF is compared as written.
    TChartParams chart;
    chart.fvType = "1";
    chart.fvTitle = "1##2";
    chart.fvTitleCaption = "年发文量##累积发文量";
    chart.fvXmlStr = "%3C%3Fxml";
    chart.fvChartWidth = "900"; // not part of the object
    const std::string vars = "fvType=1&fvCategory=&fvTitle=1##2&fvTitleCaption=年发文量##累积发文量"
                             "&flaBlLegent=&flaXTitle=&flaYTitle=&flaXRotate=&flaYRotate="
                             "&flaPOther=&fvPOther=&fvXmlStr=%3C%3Fxml";
    const std::string expected =
        "<object classid=\"clsid:d27cdb6e-ae6d-11cf-96b8-444553540000\" codebase=\""
        "http://download.macromedia.com/pub/shockwave/cabs/flash/swflash.cab#version=8,0,0,0\" \r\n"
        " width=\"100%\" height=\"100%\"  >\r\n"
        "<param name = \"allowScriptAccess\" value = \"sameDomain\" /> \r\n"
        "<param name = \"movie\" value = \"KorimChart.swf\" />\r\n"
        " <param name = \"flashVars\" value = \"" +
        vars +
        "\" /> \r\n"
        "<param name = \"quality\" value = \"high\" /> <param name = \"bgcolor\" value = "
        "\"#000000\" /> \r\n"
        "<embed src = \"KorimChart.swf\" quality = \"high\" bgcolor = \"#000000\"  name = "
        "\"KorimChart\" \r\n"
        " width=\"100%\" height=\"100%\"  allowScriptAccess = \"sameDomain\" type = \"application "
        "/ x - "
        "shockwave - flash\" pluginspage = \"http: //www.macromedia.com/go/getflashplayer\" \r\n"
        "flashVars = \"" +
        vars +
        "\" /> \r\n"
        "</object >";
    EXPECT_EQ(Flash::FlashChartObject(chart), expected);
}

TEST_F(FlashTest, CountTablesListTheTermsInTheirOrder) {
    // The reply lists 2008, 2009 and 2010, with one empty count and one padded year.
    const std::string years = Termset({{"2008", "3"}, {"2009", ""}, {" 2010 ", "7"}});
    // Term names are trimmed and HTML-escaped, and rows are numbered from 1.
    EXPECT_EQ(
        Flash::TermCountTableHtml(Termset({{" a<b ", "2"}})),
        "<table width=\"50%\" cellspacing=\"1\" cellpadding=\"5\"><tr><th>序号</th>"
        "<th>类别</th><th>数量</th></tr><tr><td>1</td><td>a&lt;b</td><td>2</td></tr></table>");
    // The year table lists 2010 first; the empty count reads 0.
    EXPECT_EQ(Flash::YearCountTableHtml(years),
              "<table width=\"50%\" cellspacing=\"1\" cellpadding=\"5\"><tr><th>序号</th>"
              "<th>年代</th><th>数量</th></tr>"
              "<tr><td>1</td><td>2010</td><td>7</td></tr>"
              "<tr><td>2</td><td>2009</td><td>0</td></tr>"
              "<tr><td>3</td><td>2008</td><td>3</td></tr></table>");

    // The WordML table reads as XML and holds the same rows.
    const std::string word = Flash::YearCountTableWord(years);
    XmlDocument doc;
    // The WordML is a fragment, so it is wrapped in a body that declares the w prefix before
    // parsing.
    ASSERT_TRUE(doc.LoadXml("<w:body xmlns:w=\"urn:w\">" + word + "</w:body>"));
    const std::vector<XmlNode> rows = doc.ElementsByTagName("w:tr");
    // One header row plus one per year; each row is marked not to split, and three shading nodes
    // use fill D3DFEE.
    ASSERT_EQ(rows.size(), 4u);
    EXPECT_EQ(rows[0].Text(), "序号年代数量");
    EXPECT_EQ(rows[1].Text(), "120107");
    EXPECT_EQ(rows[3].Text(), "320083");
    EXPECT_EQ(doc.ElementsByTagName("w:cantSplit").size(), 4u);
    EXPECT_EQ(doc.SelectNodes("//w:shd[@w:fill='D3DFEE']").size(), 3u);

    // A termset with no terms and text that is not XML both give an empty string from all three
    // builders.
    for (const std::string& nothing : {std::string("<r/>"), std::string("x")}) {
        EXPECT_EQ(Flash::TermCountTableHtml(nothing), "");
        EXPECT_EQ(Flash::YearCountTableHtml(nothing), "");
        EXPECT_EQ(Flash::YearCountTableWord(nothing), "");
    }
}

TEST(FirstAuthorTableTest, RatioOfTheTwoCounts) {
    // The ratio is the first-author count over the total as a whole percent: 10 / 40 gives 25%. An
    // empty total acts as 1, so 3 gives 300%, and a first-author count that is not a number gives
    // 0.
    EXPECT_EQ(Flash::FirstAuthorTableHtml("40", "10"),
              "<table width=\"50%\" cellspacing=\"1\" cellpadding=\"5\"><tr><th>总文量</th>"
              "<th>第一作者发文量</th><th>比例</th></tr><tr><td>40</td><td>10</td><td>25%</td></tr>"
              "</table>");
    EXPECT_NE(Flash::FirstAuthorTableHtml("", "3").find("<td></td><td>3</td><td>300%</td>"),
              std::string::npos);
    EXPECT_NE(Flash::FirstAuthorTableHtml("40", "x").find("<td>x</td><td>0</td>"),
              std::string::npos);

    XmlDocument doc;
    // The WordML version heads its first column 总发文量, not 总文量, and sets a left cell margin of 167
    // on all six cells.
    ASSERT_TRUE(doc.LoadXml("<w:body xmlns:w=\"urn:w\">" + Flash::FirstAuthorTableWord("40", "10") +
                            "</w:body>"));
    const std::vector<XmlNode> rows = doc.ElementsByTagName("w:tr");
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].Text(), "总发文量第一作者发文量比例");
    EXPECT_EQ(rows[1].Text(), "401025%");
    EXPECT_EQ(doc.SelectNodes("//w:tcMar/w:left[@w:w='167']").size(), 6u);
}

TEST(NetworkFrameTest, FramesOfTheNetworkPages) {
    const test::ScopedSettings settings;
    // The host comes from NetworkHost and the src keeps a leading space; the text is URL-encoded
    // as UTF-8 with spaces as '+'. An empty organisation gives no frame, the second argument of
    // PersonNetworkIframe goes to peopleName with peopleOrg left empty, and two empty arguments
    // give an empty string.
    NetworkHost.Set("net.example:81");
    EXPECT_EQ(Flash::OrgNetworkIframe("甲 大学"),
              "<iframe src=\" http://net.example:81/zz/FlashIndexOrg.aspx?peopleOrg="
              "%E7%94%B2+%E5%A4%A7%E5%AD%A6\" width=610 height=510></iframe>");
    EXPECT_EQ(Flash::OrgNetworkIframe(""), "");
    EXPECT_EQ(Flash::PersonNetworkIframe("", "张三"),
              "<iframe src=\" http://net.example:81/zz/FlashIndexNew.aspx?peopleName="
              "%E5%BC%A0%E4%B8%89&peopleOrg=\" width=600 height=460></iframe>");
    EXPECT_EQ(Flash::PersonNetworkIframe("", ""), "");
}

TEST_F(FlashTest, SectionTotalTableLinksTheCountsOfTheRun) {
    TRptAnalyseGVar run;
    // Database 0's query is set and two counts stored: 12 becomes a link and the stored 0 stays
    // bare.
    run.SetDbQuery(0, "石墨烯");
    run.AppendContent("k2.1.1", "12");
    run.AppendContent("k2.1.2", "0");
    const std::string html = Flash::SectionTotalTableHtml(run, "k");
    EXPECT_EQ(html.rfind("<div name=\"TableTotal\"><table class=\"tableall\">   <tr>      <td>"
                         "<TABLE class=\"table4\" cellSpacing=\"0\" cellPadding=\"5\"><tr>"
                         "<th>&nbsp;</th><th>期刊论文</th>",
                         0),
              0u);
    EXPECT_NE(html.find("<td>统合统计</td><td><a HREF="), std::string::npos);
    EXPECT_NE(html.find("TARGET=_BLANK>12</a></td><td>0</td>"), std::string::npos);
    EXPECT_EQ(CountSubstr(html, "<td>"), 1 + 9 + 1); // outer cell, label, nine counts
    // 55 is the length of the expected closing markup.
    EXPECT_EQ(html.substr(html.size() - 55),
              "</tr></TABLE></td></tr></table></div name=\"TableTotal\">");
}

TEST(ChartPictureNameTest, UserCodeAndLocalTime) {
    const test::ScopedSettings settings;
    SysUserInfoRec.Update([](TSysUserInfoRec& user) { user.uid = 1024; });
    test::ScopedFixedNow now({2011, 5, 6, 14, 3, 9, 0});
    // The name is the user id, the section key, the local time as yyyyMMddHHmmss and ".png",
    // joined with no separator.
    EXPECT_EQ(Flash::ChartPictureFileName("o3.1.2"), "1024o3.1.220110506140309.png");
}

// The chart and picture hosts are the stand-in service; the user is 4711.
class PictureChartTest : public test::ServiceFixture {
protected:
    // Path on the chart host that draws a picture; tests count requests to it or set faults on it.
    static constexpr const char* ChartPath = "/makepng/ChartTelerikXml.aspx";
    // Form-encoded chart data of one item.
    static constexpr const char* ChartData =
        "%3Citems%3E%3Citem+myCategory%3D%22b%22+myData%3D%221%22+%2F%3E%3C%2Fitems%3E";

    // Sets the chart host to the fixture's service, the picture host, user 4711 and no proxy;
    // chart is a type 3 chart of one item, 560 by 400, named in the pattern ChartPictureFileName
    // produces.
    void SetUp() override {
        ServiceFixture::SetUp();
        ChartHost.Set(service.hostAndPort());
        PictureHost.Set("pictures.example");
        SysUserInfoRec.Update([](TSysUserInfoRec& user) { user.uid = 4711; });
        MaxErrCount = 1;
        ProxyEnabled = false;
        chart.fvType = "3";
        chart.fvTitle = "1";
        chart.fvTitleCaption = "数量";
        chart.fvXmlStr = ChartData;
        chart.fvChartWidth = "560";
        chart.fvChartHight = "400";
        chart.fvPlotRight = "160";
        chart.fvPlotLeft = "100";
        chart.fvFileName = "4711k3.1.420110506140309.png";
    }
    void ExpectChartRequest() {
        // Exactly one drawing request is expected, carrying every chart field plus fvKorimID set
        // to the user id; the caption is sent UTF-8 encoded and fvXmlStr exactly as given, being
        // form-encoded already.
        const std::vector<ServiceRequest> requests = service.requestsTo(ChartPath);
        ASSERT_EQ(requests.size(), 1u);
        const ServiceRequest& r = requests[0];
        const std::vector<std::pair<const char*, std::string>> fields = {
            {"fvType", "3"},
            {"fvCategory", ""},
            {"fvTitle", "1"},
            {"fvTitleCaption", Utf8Encode("数量")},
            {"fvChartWidth", "560"},
            {"fvChartHight", "400"},
            {"fvPlotRight", "160"},
            {"fvPlotLeft", "100"},
            {"fvFileName", "4711k3.1.420110506140309.png"},
            {"fvXmlStr", ChartData},
            {"fvKorimID", "4711"},
        };
        for (const auto& [name, value] : fields)
            EXPECT_EQ(r.field(name), value) << name;
    }

    TChartParams chart;

private:
    test::ScopedSettings settings_;
};

TEST_F(PictureChartTest, HtmlPictureIsDrawnAndNamed) {
    StatusCapture capture;
    EXPECT_EQ(Flash::PngChartImg(chart), "<img src=\"http://pictures.example/makepng/KorimPng/4711/"
                                         "4711k3.1.420110506140309.png\"></img>");
    ExpectChartRequest();
    EXPECT_TRUE(capture.Lines().empty());
    // The stand-in keeps the drawn picture where the element points.
    HttpClient client;
    const std::string picture =
        client.Get(url("/makepng/KorimPng/4711/4711k3.1.420110506140309.png"));
    // The picture is served where the element points and starts with the PNG signature.
    EXPECT_EQ(picture.substr(0, 4), "\x89PNG");
}

TEST_F(PictureChartTest, AnUndrawnHtmlPictureKeepsItsElementAndIsReported) {
    // The element is taken once with the service working; under each fault the same element must
    // come back with one failure status naming user and file.
    const std::string element = Flash::PngChartImg(chart);
    for (const ServiceFault& fault : {ServiceFault::EmptyReply(), ServiceFault::HttpStatus(500)}) {
        service.setFault(ChartPath, fault);
        StatusCapture capture;
        EXPECT_EQ(Flash::PngChartImg(chart), element);
        EXPECT_EQ(capture.Texts(StatusKind::Failure),
                  std::vector<std::string>{"图表图片未能生成：4711/4711k3.1.420110506140309.png"});
    }
}

TEST_F(PictureChartTest, WordPictureEmbedsTheDrawnPicture) {
    const std::string paragraph = Flash::PngChartWord(chart);
    const std::string head =
        "<w:p><w:pPr><w:ind w:first-line-chars=\"1\"/><w:jc w:val=\"center\"/></w:pPr>"
        "<w:r><w:pict>\r\n"
        "<w:binData w:name=\"wordml://4711k3.1.420110506140309.png\">\r\n";
    // Height 400 × 0.754 = 301.6 rounds to 302.00pt, and the -lo- sizes are points in hundredths
    // of a millimetre (× 2540 / 72): 302pt gives 10654 and 414.75pt gives 14631.
    const std::string tail = "</w:binData>\r\n"
                             "<v:shape style=\"-lo-width:14631;-lo-height:10654;"
                             "width:414.75pt;height:302.00pt\">\r\n"
                             "<v:imagedata src=\"wordml://4711k3.1.420110506140309.png\"/>\r\n"
                             "</v:shape>\r\n"
                             "</w:pict></w:r></w:p>";
    ASSERT_EQ(paragraph.substr(0, head.size()), head);
    ASSERT_GT(paragraph.size(), head.size() + tail.size());
    EXPECT_EQ(paragraph.substr(paragraph.size() - tail.size()), tail);
    // The picture the chart host drew, in base64 lines of 76 characters.
    HttpClient client;
    const std::string drawn =
        client.Get(url("/makepng/KorimPng/4711/4711k3.1.420110506140309.png"));
    // Between head and tail lies exactly the base64 of the bytes served at the picture path.
    EXPECT_EQ(paragraph.substr(head.size(), paragraph.size() - head.size() - tail.size()),
              Base64Encode(drawn));
    ExpectChartRequest();
    const std::vector<ServiceRequest> fetches =
        service.requestsTo("/makepng/KorimPng/4711/4711k3.1.420110506140309.png");
    ASSERT_EQ(fetches.size(), 2u); // the paragraph's, and the test's
    EXPECT_EQ(fetches[0].method, "GET");
}

TEST_F(PictureChartTest, WordPictureIsFetchedThroughTheProxy) {
    TestProxy proxy;
    proxy.start();
    ProxyEnabled = true;
    ProxyServer.Set("127.0.0.1");
    ProxyPort = proxy.port();
    // With the proxy settings on, the proxy must see the picture fetch as a GET of the absolute
    // picture URL.
    EXPECT_NE(Flash::PngChartWord(chart), "");
    const std::string picture = url("/makepng/KorimPng/4711/4711k3.1.420110506140309.png");
    const std::vector<TestProxy::Seen> seen = proxy.requests();
    EXPECT_TRUE(std::any_of(seen.begin(), seen.end(), [&](const TestProxy::Seen& s) {
        return s.method == "GET" && s.target == picture;
    }));
}

TEST_F(PictureChartTest, WordPictureHeightIsRoundedHalfToEven) {
    struct Case {
        const char* hight;
        const char* shape;
        const char* hundredthsOfMm; // the same height for LibreOffice
    };
    // 0.754 x 250 = 188.5 and 0.754 x 750 = 565.5: halves go to the even number.
    const std::vector<Case> cases = {
        {"250", "188.00", "6632"}, {"750", "566.00", "19967"}, {"100", "75.00", "2646"}};
    // hundredthsOfMm is the shape height × 2540 / 72 rounded: 188 gives 6632.2, so 6632, and 566
    // gives 19967.2, so 19967.
    for (const Case& c : cases) {
        chart.fvChartHight = c.hight;
        const std::string paragraph = Flash::PngChartWord(chart);
        EXPECT_NE(paragraph.find(std::string(";height:") + c.shape + "pt\""), std::string::npos)
            << c.hight;
        EXPECT_NE(paragraph.find(std::string("-lo-height:") + c.hundredthsOfMm + ";"),
                  std::string::npos)
            << c.hight;
    }
}

TEST_F(PictureChartTest, WordPictureIsEmptyWhenItCannotBeShown) {
    // No item, no picture, in either edition: nothing is asked for, and the
    // picture edition shows "空" as drawn.
    for (const char* data : {"", "%3C%3Fxml+a%3D%22b%22", "%3Citems%3E%3C%2Fitems%3E"}) {
        TChartParams noItem = chart;
        noItem.fvXmlStr = data;
        bool missing = true;
        EXPECT_EQ(Flash::PngChartWord(noItem, &missing), "") << data;
        EXPECT_FALSE(missing) << data;
        bool drawn = false;
        EXPECT_EQ(Flash::PngChartImg(noItem, &drawn), EmptyHtmlContent) << data;
        EXPECT_TRUE(drawn) << data;
    }
    // No item means no request at all, not even the drawing one.
    EXPECT_TRUE(service.requests().empty());

    TChartParams noHeight = chart;
    noHeight.fvChartHight = "high";
    // A height that is not a number gives no paragraph.
    EXPECT_EQ(Flash::PngChartWord(noHeight), "");

    // The stand-in refuses a file name that is not a plain name, so there is
    // no picture to fetch.
    TChartParams badName = chart;
    badName.fvFileName = "../escape.png";
    EXPECT_EQ(Flash::PngChartWord(badName), "");

    // A picture that cannot be fetched, by a 404 or an empty reply, also gives an empty paragraph.
    service.setFault("/makepng/KorimPng/4711/4711k3.1.420110506140309.png",
                     ServiceFault::HttpStatus(404));
    EXPECT_EQ(Flash::PngChartWord(chart), "");
    service.setFault("/makepng/KorimPng/4711/4711k3.1.420110506140309.png",
                     ServiceFault::EmptyReply());
    EXPECT_EQ(Flash::PngChartWord(chart), "");
}

// Only a PNG that decodes whole goes into the document; a picture above the
// size limit is refused while it downloads.
TEST_F(PictureChartTest, WordPictureEmbedsOnlyAPngThatDecodesWithinTheLimits) {
    const std::string picturePath = "/makepng/KorimPng/4711/4711k3.1.420110506140309.png";
    const std::string signature = "\x89PNG\r\n\x1A\n";
    constexpr size_t Oversized = 50 * 1024 * 1024;
    const std::vector<std::pair<const char*, ServiceFault>> refused = {
        {"error page", ServiceFault::RawReply("<html><body>Chart failed</body></html>")},
        {"another picture format", ServiceFault::RawReply(test::GifPicture(20, 20))},
        {"half a signature", ServiceFault::RawReply("\x89PNG")},
        {"chart cut short", ServiceFault::CutAnswer(300)},
        {"signature and junk", ServiceFault::RawReply(signature + std::string(20000, 'x'))},
        {"oversized, announced", ServiceFault::HugeBody(Oversized, true, signature)},
        {"oversized, unannounced", ServiceFault::HugeBody(Oversized, false, signature)},
        {"not found", ServiceFault::HttpStatus(404)},
        {"empty", ServiceFault::EmptyReply()},
    };
    // Each fault is set on the picture path only, so drawing succeeds and just the download fails:
    // the paragraph is empty, missing is set, failure names the file and no status is written.
    for (const auto& [label, fault] : refused) {
        SCOPED_TRACE(label);
        service.setFault(picturePath, fault);
        // Why is given to the caller, which alone knows whether its report
        // ends up without the picture; nothing is told here.
        StatusCapture status;
        bool missing = false;
        std::string failure;
        EXPECT_EQ(Flash::PngChartWord(chart, &missing, &failure), "");
        EXPECT_TRUE(missing);
        EXPECT_NE(failure.find(chart.fvFileName), std::string::npos) << failure;
        EXPECT_TRUE(status.Texts(StatusKind::Failure).empty());
    }
    // A large chart is still a chart.
    service.setFault(picturePath, ServiceFault::RawReply(test::PngPicture(1600, 1200)));
    StatusCapture status;
    EXPECT_NE(Flash::PngChartWord(chart).find("<w:binData"), std::string::npos);
    EXPECT_TRUE(status.Texts(StatusKind::Failure).empty());
}

// The ten-year steps of a run's cluster threads share its MemT_MID_Date; each
// fills it, charts it and empties it inside the run's ClusterTrendLock, so
// every chart shows only its own step's rows.
TEST_F(FlashTest, TenYearStepsShareTheYearTableUnderTheLock) {
    ReportRunStart start;
    start.Window = window_;
    const std::shared_ptr<ReportRun> run = ReportRun::Create(std::move(start));
    TMemTable& years = run->MemT_MID_Date;
    // Worker w writes count w + 1 in every row and running totals (w + 1)(j + 1), so worker 1's
    // tenth row holds 2 and 20, and any row from another worker would change the XML.
    constexpr int Workers = 4;
    constexpr int Rounds = 25;
    // One failure list per worker, so no two threads write to the same vector.
    std::vector<std::vector<std::string>> failures(Workers);
    std::vector<std::thread> threads;
    for (int w = 0; w < Workers; ++w) {
        threads.emplace_back([&run, &years, w, &failures] {
            const std::string count = std::to_string(w + 1);
            std::string expected = std::string(Head) + "<items>";
            for (int j = 0; j < 10; ++j)
                expected += Series("1", std::to_string(2000 + j), count);
            expected += "</items><items>";
            for (int j = 0; j < 10; ++j)
                expected +=
                    Series("2", std::to_string(2000 + j), std::to_string((w + 1) * (j + 1)));
            expected += "</items></itemxm>";
            for (int round = 0; round < Rounds; ++round) {
                // Defining, filling, charting and emptying all happen while the lock is held;
                // without it another worker's rows could land in this chart.
                CriticalSectionGuard guard(run->ClusterTrendLock);
                DefineMidDateTable(years);
                for (int j = 0; j < 10; ++j)
                    AppendMidDateRow(years, count, std::to_string((w + 1) * (j + 1)));
                const std::string xml = Flash::TrendChartXml("2000", years);
                if (xml != expected)
                    failures[w].push_back(xml);
                years.EmptyTable();
            }
        });
    }
    for (std::thread& t : threads)
        t.join();
    for (int w = 0; w < Workers; ++w)
        EXPECT_TRUE(failures[w].empty()) << "worker " << w << ": " << failures[w].front();
    // Each round empties the table, so it ends with no rows.
    EXPECT_EQ(years.RecordCount(), 0);
}

} // namespace
} // namespace korim
