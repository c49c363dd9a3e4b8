/*
 * Tests that bind each report kind's block table to its installed template and check what
 * FillReportBlocks writes into a template. They cover text cut behind a reply header, charts and
 * term charts with their classes, made charts with no data, the run's head blocks, and the fill of
 * an empty topic report. Most tests build a small template with TemplateOf, fill it from a
 * TRptAnalyseGVar whose contents come from AppendContent, and read the result back with
 * BlockBodies and BlockClass. A second group checks TagBalanceProblem itself against pages a
 * browser reads as intended and pages it would repair.
 */
#include "reportengine/html/HtmlReportBlocks.h"

#include "common/settings/Settings.h"
#include "common/text/TextHelpers.h"
#include "platform/Clock.h"
#include "platform/Text.h"
#include "reportengine/html/DisciplineReports.h"
#include "reportengine/html/HtmlReportTables.h"
#include "reportengine/html/HtmlReportTemplate.h"
#include "reportengine/html/MyFunRptMain3KeyPng.h"
#include "reportengine/html/MyFunRptMain3OrgPng.h"
#include "reportengine/sections/PictureCharts.h"
#include "reportmodel/MyFunFlash.h"
#include "reportmodel/RptAnalyseGVar.h"
#include "tests/reportengine/HtmlPageChecks.h"
#include "tests/support/PlatformOverrides.h"
#include "tests/support/ScopedSettings.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

namespace korim {
namespace {

// Builds a cluster reply holding one term and its count. The CDATA sections carry names with dots
// or Chinese text unescaped.
std::string TermReply(const std::string& name, const std::string& count) {
    return "<?xml version=\"1.0\" encoding=\"utf-8\"?><RMSCluster><result>1</result><Termset>"
           "<TermName><![CDATA[" +
           name + "]]></TermName><TP><![CDATA[" + count + "]]></TP></Termset></RMSCluster>";
}

// Every block body is "-", so a block the fill leaves alone reads back as "-". For {"a", "b"} the
// text is a's opening tag, "-", a's end tag, then the same for b.
THtmlReportTemplate TemplateOf(const std::vector<std::string>& codes) {
    std::string text;
    for (const std::string& code : codes)
        text += BlockOpeningTag(code) + "-" + BlockEndTag(code);
    return THtmlReportTemplate(text);
}

// Pairs a kind's block table with its template file and with the number of progress steps its
// blocks must add up to.
struct Report {
    const char* name;
    const char* templateName;
    std::span<const HtmlReportBlock> blocks;
    int progressSteps;
};
const Report Reports[] = {
    {"topic", TopicHtmlTemplate, TopicHtmlReport().blocks, 10},
    {"organisation", OrgHtmlTemplate, OrgHtmlReport().blocks, 10},
    {"topic pictures", TopicHtmlTemplate, TopicPictureReport().blocks, 10},
    {"organisation pictures", OrgHtmlTemplate, OrgPictureReport().blocks, 10},
    {"discipline", DisciplineHtmlTemplate, DisciplineHtmlReport().blocks, 6},
    {"discipline pictures", DisciplineHtmlTemplate, DisciplinePictureReport().blocks, 6},
};

// Each block the writer fills stands once in its template, and the template
// has no block the writer does not fill.
TEST(HtmlReportBlocks, TemplatesHoldExactlyTheTablesBlocks) {
    for (const Report& r : Reports) {
        const std::string file = test::ProgramFolder() + "projmodel/" + r.templateName;
        const THtmlReportTemplate page = THtmlReportTemplate::Load(file);
        std::vector<std::string> table;
        for (const HtmlReportBlock& block : r.blocks)
            table.push_back(block.code);
        // Both lists are sorted before comparing, so the template may hold the blocks in any
        // order, but the two must have the same codes.
        std::vector<std::string> templ = page.BlockCodes();
        std::vector<std::string> sortedTable = table;
        std::sort(sortedTable.begin(), sortedTable.end());
        std::sort(templ.begin(), templ.end());
        EXPECT_EQ(templ, sortedTable) << r.name;
        // A set no smaller than the table means no code appears twice in the table.
        EXPECT_EQ(std::set<std::string>(table.begin(), table.end()).size(), table.size()) << r.name;
        for (const std::string& code : table)
            EXPECT_EQ(test::CountBlockOpenings(page.Text(), code), 1) << r.name << " " << code;
        EXPECT_EQ(test::TagBalanceProblem(page.Text()), "") << r.name;
    }
}

TEST(HtmlReportBlocks, ProgressStepsAfterTheMarkedBlocks) {
    for (const Report& r : Reports) {
        int marked = 0;
        // Sums the steps marked in the table; the kind's expected count checks the table itself.
        for (const HtmlReportBlock& block : r.blocks)
            marked += block.step;
        EXPECT_EQ(marked, r.progressSteps) << r.name;
        TRptAnalyseGVar state;
        // The template is empty, so the test shows that progress is reported per marked block
        // whether or not the block is in the page.
        THtmlReportTemplate page("");
        int steps = 0;
        FillReportBlocks(page, r.blocks, state, {}, [&] { ++steps; });
        EXPECT_EQ(steps, marked) << r.name;
    }
}

TEST(HtmlReportBlocks, TextBlocksAreCutBehindTheReplyHeader) {
    TRptAnalyseGVar state;
    state.AppendContent("a",
                        "<meta name=\"TotalHitRec\" content=\"2\">\r\n<li>one</li><li>two</li>");
    // A count of 0 in the header leaves the block at "-", the same as "missing", which has no
    // content at all.
    state.AppendContent("b", "<meta name=\"TotalHitRec\" content=\"0\">");
    // Content with no header is written whole. The "$1 \0" shows the text goes in literally and is
    // not read as a replacement pattern.
    state.AppendContent("c", "<table><tr><td>$1 \\0</td></tr></table>");
    state.AppendContent("d", "<meta name=\"x\"><p>head</p><font size=4>甲</font>");
    HtmlReportBlock profile = TextBlock("d");
    // Drops everything before the marker, here the meta tag and the paragraph, and keeps the
    // marker itself.
    profile.cutMarker = "<font size=4>";
    const std::vector<HtmlReportBlock> blocks = {TextBlock("a"), TextBlock("b"), TextBlock("c"),
                                                 profile, TextBlock("missing")};
    THtmlReportTemplate page = TemplateOf({"a", "b", "c", "d", "missing"});
    FillReportBlocks(page, blocks, state, {}, nullptr);
    const auto bodies = test::BlockBodies(page.Text());
    // The header is cut together with its "\r\n".
    EXPECT_EQ(bodies.at("a"), "<li>one</li><li>two</li>");
    EXPECT_EQ(bodies.at("b"), "-");
    EXPECT_EQ(bodies.at("c"), "<table><tr><td>$1 \\0</td></tr></table>");
    EXPECT_EQ(bodies.at("d"), "<font size=4>甲</font>");
    EXPECT_EQ(bodies.at("missing"), "-");
}

TEST(HtmlReportBlocks, ChartsAndTermCharts) {
    TRptAnalyseGVar state;
    state.AppendContent("terms", TermReply("储能.技术", "12"));
    state.AppendContent("unreadable", "no cluster answer");
    state.AppendContent("types", TermReply("FMZL", "3"));
    HtmlReportBlock strict = TermChartBlock("strict", "3", "1", "领域");
    strict.emptyXml = EmptyChartXml::LeavesBlock;
    HtmlReportBlock types = TermChartBlock("types", "2");
    types.chartChange = &PatentTypeCaptions;
    const std::vector<HtmlReportBlock> blocks = {
        ChartBlock("trend", "1", "1##2", "年发文量##累积发文量"),
        TermChartBlock("terms", "3", "1", "期刊分布及发文量"),
        TermChartBlock("emptyterms", "3"),
        TermChartBlock("unreadable", "3"),
        strict,
        types,
    };
    // Content is added after the blocks are built, because the fill reads the state only when it
    // runs.
    state.AppendContent("strict", "no cluster answer");
    THtmlReportTemplate page =
        TemplateOf({"trend", "terms", "emptyterms", "unreadable", "strict", "types"});
    FillReportBlocks(page, blocks, state, {}, nullptr);
    const std::string text = page.Text();
    const auto bodies = test::BlockBodies(text);

    // A chart over empty XML is still drawn, with the class of an empty chart.
    EXPECT_NE(bodies.at("trend").find("KorimChart.swf"), std::string::npos);
    EXPECT_NE(bodies.at("trend").find("fvTitleCaption=年发文量##累积发文量"), std::string::npos);
    EXPECT_EQ(test::BlockClass(text, "trend"), "flainx");

    const std::string xml = TMyFunFlash::TermChartXml(TermReply("储能.技术", "12"));
    EXPECT_NE(bodies.at("terms").find("fvXmlStr=" + FormEncode(Utf8Encode(xml))),
              std::string::npos);
    // The class depends on the chart XML and on the chart type "3" given to TermChartBlock.
    EXPECT_EQ(test::BlockClass(text, "terms"), TMyFunFlash::ChartCssClass(xml, "3"));

    EXPECT_EQ(bodies.at("emptyterms"), "-");
    EXPECT_NE(bodies.at("unreadable"), "-"); // a stored answer is drawn, items or not
    // The same unreadable answer that "unreadable" still draws leaves this block at "-" because of
    // EmptyChartXml::LeavesBlock.
    EXPECT_EQ(bodies.at("strict"), "-");
    // PatentTypeCaptions replaces the stored code "FMZL" with its caption before encoding, so the
    // code itself is gone.
    EXPECT_NE(bodies.at("types").find(FormEncode(Utf8Encode("发明专利"))), std::string::npos);
    EXPECT_EQ(bodies.at("types").find("FMZL"), std::string::npos);

    // The organisation report escapes its chart data once more.
    THtmlReportTemplate escaped = TemplateOf({"terms"});
    // Sets the first field of HtmlChartStyle, the organisation style. Only "terms" is in this
    // template, so the other blocks find no place to fill.
    FillReportBlocks(escaped, blocks, state, {true}, nullptr);
    const std::string data = FormEncode(Utf8Encode(xml));
    // The '.' of the term name survives FormEncode. The assert makes sure it is there before the
    // data is compared with its EscapeQueryChars form.
    ASSERT_NE(data.find('.'), std::string::npos);
    EXPECT_NE(escaped.Text().find("fvXmlStr=" + EscapeQueryChars(data)), std::string::npos);
}

// A chart made from several parts of the run none of which could be had is
// a missing chart: its block shows the note in the class of an empty chart,
// or of a picture edition's chart, and the fill counts it with the charts
// that could not be drawn. With a part had, the chart is drawn.
TEST(HtmlReportBlocks, AMadeChartWithNoItemLeftIsAMissingChart) {
    const std::string someXml = "<itemxm><items><item myCategory=\"a\" myData=\"0\" /></items>"
                                "</itemxm>";
    // "none" yields empty XML, so it has no item; "some" yields one item.
    const std::vector<HtmlReportBlock> blocks = {
        MadeChartBlock(
            "none", [](const TRptAnalyseGVar&) { return std::string(); }, "2"),
        MadeChartBlock(
            "some", [&](const TRptAnalyseGVar&) { return someXml; }, "2"),
    };
    struct Case {
        const char* name;
        HtmlChartStyle style;
        std::vector<std::string> codes; // of the template
        const char* emptyClass;
    };
    // A picture edition's drawn chart would ask a chart host.
    const Case cases[] = {{"flash", {}, {"none", "some"}, "flainb1"},
                          {"pictures", {false, true}, {"none"}, PictureChartClass}};
    // A picture asked for all the same fails at once.
    const test::ScopedSettings settings;
    // Scales the test clock by 1000.
    const test::ScopedClockScale clock(1000);
    // An unreachable loopback port, with no proxy and a limit of one error, makes any picture
    // request fail at once.
    ChartHost.Set("127.0.0.1:1");
    ProxyEnabled = false;
    MaxErrCount = 1;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TRptAnalyseGVar state;
        THtmlReportTemplate page = TemplateOf(c.codes);
        const HtmlFillGaps gaps = FillReportBlocks(page, blocks, state, c.style, nullptr);
        const auto bodies = test::BlockBodies(page.Text());
        EXPECT_EQ(bodies.at("none"), MissingChartNote);
        EXPECT_EQ(test::BlockClass(page.Text(), "none"), c.emptyClass);
        // Only "none" counts as a failed chart, and no block is reported unfilled.
        EXPECT_EQ(gaps.failedCharts, std::vector<std::string>{"none"});
        EXPECT_TRUE(gaps.unfilled.empty());
        // "some" is present only in the flash case, where its XML goes into the page form-encoded.
        if (bodies.count("some")) {
            EXPECT_NE(bodies.at("some").find("fvXmlStr=" + FormEncode(someXml)), std::string::npos);
        }
    }
}

TEST(HtmlReportBlocks, HeadBlocksOfTheRun) {
    // The fixed time gives the date written in k0.1.
    test::ScopedFixedNow now({2024, 3, 7, 10, 0, 0});
    const test::ScopedSettings settings;
    // The heading is dropped from the note even though its opening and end tags differ in case,
    // and only the paragraph is kept.
    DataSourceNoteHtml.Set("<H3>参照数据说明：</h3><p>说明</p>");
    TFiveElement elements;
    elements.TopicText = "储能<script>";
    TRptAnalyseGVar state(elements);
    state.AppendContent("k2.1.1", "12");
    THtmlReportTemplate page = TemplateOf({"k0.1", "k0.2", "k0.3", "k2.1.a", "k2.1.b"});
    FillReportBlocks(page, HeadBlocks("k"), state, {}, nullptr);
    const std::string text = page.Text();
    const auto bodies = test::BlockBodies(text);
    EXPECT_EQ(bodies.at("k0.1"), "<p class=\"date\">2024-03-07</p>");
    EXPECT_EQ(bodies.at("k0.2"), "<p>说明</p>");
    // The topic text is HTML-escaped, so its "<script>" turns into text.
    EXPECT_NE(bodies.at("k0.3").find("储能&lt;script&gt;"), std::string::npos);
    EXPECT_EQ(bodies.at("k0.3").find("<script>"), std::string::npos);
    // The totals block is the section total table of the state under the prefix "k".
    EXPECT_EQ(bodies.at("k2.1.a"), TMyFunFlash::SectionTotalTableHtml(state, "k"));
    EXPECT_EQ(test::BlockClass(text, "k2.1.b"), "flainb");
}

// Without any section content only the blocks made from the run change:
// date, title, totals, the document-type chart, the trend charts over empty
// data and the top-output tables.
TEST(HtmlReportBlocks, EmptyTopicReportChangesOnlyTheMadeBlocks) {
    const test::ScopedSettings settings;
    // With an empty note, k0.2 keeps its template body and so is absent from the expected changes.
    DataSourceNoteHtml.Set("");
    const THtmlReportTemplate original =
        THtmlReportTemplate::Load(test::ProgramFolder() + "projmodel/" + TopicHtmlTemplate);
    THtmlReportTemplate page = original;
    TFiveElement elements;
    elements.TopicText = "储能";
    TRptAnalyseGVar state(elements);
    FillReportBlocks(page, TopicHtmlReport().blocks, state, {}, nullptr);
    const auto before = test::BlockBodies(original.Text());
    const auto after = test::BlockBodies(page.Text());
    std::set<std::string> changed;
    // Compares every block of the template. after.at throws if a block has gone from the filled
    // page.
    for (const auto& [code, body] : before)
        if (after.at(code) != body)
            changed.insert(code);
    const std::set<std::string> expected = {"k0.1",   "k0.3",   "k2.1.a", "k2.1.b", "k3.1.2",
                                            "k3.2.2", "k3.3.2", "k3.4.2", "k3.5.2", "k4.1.1",
                                            "k4.2.1", "k9.2",   "k9.3",   "k10.1"};
    EXPECT_EQ(changed, expected);
    // k10.1 is drawn over empty data and takes the class of an empty chart, the same as "trend"
    // above.
    EXPECT_EQ(test::BlockClass(page.Text(), "k10.1"), "flainx");
}

} // namespace
} // namespace korim

namespace korim {
namespace {

// The page check the report tests rely on finds what a browser would repair
// and lets pass what it reads as intended.
TEST(HtmlPageChecks, TagBalance) {
    struct Case {
        const char* page;
        bool sound;
    };
    // The first four pages are sound: void elements, a font or list item closed by its parent,
    // "/>" tags, an end tag with a trailing space, a style containing '>', a comment containing a
    // tag, and a text "<". The last four are not: a div ended inside a table, a div left open, an
    // end tag with no start, and a tag with no '>'.
    const Case cases[] = {
        {"<html><body><div name=\"k1\"><p>a<br><img src=x></div name=\"k1\"></body></html>", true},
        {"<div><font size=4>profile</div><ul><li>a<li>b</ul>", true},
        {"<object><param name=a /><embed src=b /></object >", true},
        {"<style>div > p { }</style><!-- <div> --><p>1 < 2</p>", true},
        {"<div><table><tr><td>x</div></table>", false},
        {"<div>open", false},
        {"</div>", false},
        {"<div><span>x</div", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(test::TagBalanceProblem(c.page).empty(), c.sound) << c.page;
}

} // namespace
} // namespace korim
