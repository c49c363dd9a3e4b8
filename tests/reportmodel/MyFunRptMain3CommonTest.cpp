/*
 * Checks the static report-fragment helpers of TMyFunRptMain3Common against fixed inputs and
 * expected outputs. Covered are percent text, class captions and their column numbers, rewriting
 * of codes inside CDATA replies, the 22-column subject output row and its HTML and Word tables,
 * the title blocks, and small reply and section-code parsers. The Word output is loaded as XML
 * under a `<root>` wrapper so that structure, text and attributes can be queried rather than
 * compared as strings. TitleBlocks tests hold a ScopedSettings for their whole run.
 */
#include "reportmodel/MyFunRptMain3Common.h"

#include "common/settings/Settings.h"
#include "platform/Text.h"
#include "platform/Xml.h"
#include "tests/support/ScopedSettings.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace korim {
namespace {

using Common = TMyFunRptMain3Common;

// Each case gives part, whole and the expected text. A zero whole gives "0" whatever the part. A
// ratio that rounds to zero also gives "0" with no percent sign, as 1/1000 does. Values above 100
// are kept, so 3/2 gives "150%".
TEST(ReportFragments, PercentText) {
    struct Case {
        int part, whole;
        std::string expected;
    };
    // The ties show the rounding rule: 1/8 is 12.5 and goes down to "12%", while 3/8 is 37.5 and
    // goes up to "38%". Both land on the even neighbour.
    const std::vector<Case> cases = {
        {0, 0, "0"},     {5, 0, "0"},     {3, 2, "150%"}, {1, 1000, "0"},
        {10, 40, "25%"}, {1, 3, "33%"},   {1, 8, "12%"}, // 12.5: a tie goes to the even number
        {3, 8, "38%"},   {-1, 4, "-25%"},
    };
    // The streamed part/whole pair names the failing case, because the loop runs inside a single
    // test.
    for (const Case& c : cases)
        EXPECT_EQ(Common::PercentText(c.part, c.whole), c.expected) << c.part << "/" << c.whole;
}

TEST(ReportFragments, ClassCaptionsAndColumns) {
    EXPECT_EQ(Common::ClcCaption("T"), "工业技术");
    EXPECT_EQ(Common::ClcCaption("A"), "马克思主义、列宁主义、毛泽东思想、邓小平理论");
    // A caption exists only for a single upper-case letter that has one. An unknown letter, a
    // lower-case letter or a two-letter code all give an empty string.
    EXPECT_EQ(Common::ClcCaption("L"), "");
    EXPECT_EQ(Common::ClcCaption("t"), "");
    EXPECT_EQ(Common::ClcCaption("TP"), "");
    // Unlike the caption, the column looks only at the code's first letter and ignores case. So
    // "TP311" and "tp311" both give column 18.
    EXPECT_EQ(Common::ClcColumn("TP311"), 18);
    EXPECT_EQ(Common::ClcColumn("tp311"), 18);
    EXPECT_EQ(Common::ClcColumn("Z"), 22);
    EXPECT_EQ(Common::ClcColumn("N"), 12);
    // Zero means "no column", both for a letter without one and for the empty code.
    EXPECT_EQ(Common::ClcColumn("M5"), 0);
    EXPECT_EQ(Common::ClcColumn(""), 0);
}

// Only CDATA items that hold a lone known letter are replaced by their caption. The unknown "x"
// still becomes a caption here, while the two-letter "TP" passes through unchanged.
TEST(ReportFragments, ClassLettersBecomeCaptionsOnlyWhenAlone) {
    const std::string reply = "<i><![CDATA[x]]></i><i><![CDATA[TP]]></i><i><![CDATA[B]]></i>";
    EXPECT_EQ(
        Common::ClcCodesToCaptions(reply),
        "<i><![CDATA[环境科学、安全科学]]></i><i><![CDATA[TP]]></i><i><![CDATA[哲学、宗教]]></i>");
}

// Codes are replaced only inside TermName elements and only when the code is known. "111" stays as
// it is, and so does the same "11" inside a TP element.
TEST(ReportFragments, ProductClassCodesBecomeNames) {
    const std::string reply =
        "<TermName><![CDATA[11]]></TermName><TermName><![CDATA[41]]></TermName>"
        "<TermName><![CDATA[111]]></TermName><TP><![CDATA[11]]></TP>";
    EXPECT_EQ(Common::ProductClassCodesToNames(reply),
              "<TermName><![CDATA[食品]]></TermName><TermName><![CDATA[环境]]></TermName>"
              "<TermName><![CDATA[111]]></TermName><TP><![CDATA[11]]></TP>");
}

// Builds a minimal Termset reply: one Term per pair, holding the name in TermName and the count in
// TP, both as CDATA.
std::string Termset(const std::vector<std::pair<std::string, std::string>>& items) {
    std::string xml = "<?xml version=\"1.0\" encoding=\"gb2312\"?><Termset>";
    for (const auto& [name, tp] : items)
        xml += "<Term><TermName><![CDATA[" + name + "]]></TermName><TP><![CDATA[" + tp +
               "]]></TP></Term>";
    return xml + "</Termset>";
}

// Traces a reply into one appended row of 22 cells. R lands in column 16. TP and TN both start
// with T and so share column 18, and the later TN count of 5 replaces TP's 7. L has no column, and
// the blank term adds nothing.
TEST(ReportFragments, SubjectOutputRowFromATermsetReply) {
    TRecXKData rows;
    Common::AddSubjectOutputRow(
        Termset({{"R", "12"}, {"TP", "7"}, {"TN", "5"}, {"L", "9"}, {" a ", " "}}), rows);
    ASSERT_EQ(rows.size(), 1u);
    for (int column = 1; column <= 22; ++column) {
        // Columns are numbered from 1 here, while the row's cells are indexed from 0.
        const std::string expected = column == 16 ? "12" : column == 18 ? "5" : "0";
        EXPECT_EQ(rows[0][column - 1], expected) << column;
    }
}

// An empty reply, a truncated one and a Termset with no terms must all still append a full row of
// "0" cells rather than skip the row.
TEST(ReportFragments, SubjectOutputRowOfAnEmptyOrBrokenReplyHoldsZeros) {
    for (const std::string& reply :
         {std::string(), std::string("<Termset><TermName>"), Termset({})}) {
        // Starting with one row shows the new row is appended after existing rows, not written
        // over row 0.
        TRecXKData rows(1);
        Common::AddSubjectOutputRow(reply, rows);
        ASSERT_EQ(rows.size(), 2u) << reply;
        for (const std::string& cell : rows[1])
            EXPECT_EQ(cell, "0") << reply;
    }
}

// Cell values encode their position as r*100+c, so row 1, cell 17 holds "117". This lets the table
// tests see exactly which source cell ended up where.
TRecXKData SixRows() {
    TRecXKData rows(6);
    for (size_t r = 0; r < rows.size(); ++r)
        for (size_t c = 0; c < rows[r].size(); ++c)
            rows[r][c] = std::to_string(r * 100 + c);
    return rows;
}

// In the HTML table, each input row becomes a column and each of the 22 classes becomes a row.
// This is why the 工业技术 row reads 17, 117 … 417 from cell 17 of each source row.
TEST(ReportFragments, SubjectOutputTableHtmlIsTransposed) {
    TRecXKData rows = SixRows();
    // With only five rows, the sixth column's cell in each class row is rendered as an empty
    // `<td></td>`.
    rows.resize(5); // the sixth source is missing
    const std::string html = Common::SubjectOutputTableHtml(rows);
    EXPECT_TRUE(StartsText("<table  class=\"table4\" cellspacing=\"1\" cellpadding=\"5\">", html));
    // These checks rely on Pos returning 0 when the text is absent. The header's first cell is a
    // blank corner above the class captions.
    EXPECT_NE(Pos("<th>&nbsp;</th>", html), 0u);
    EXPECT_NE(Pos("<th>外文会议</th>", html), 0u);
    EXPECT_NE(
        Pos("<tr><td class=\"td2\">工业技术</td><td>17</td><td>117</td><td>217</td><td>317</td>"
            "<td>417</td><td></td></tr>",
            html),
        0u);
    // One td2 caption cell per class gives exactly 22 class rows.
    EXPECT_EQ(FindAll(html, "<td class=\"td2\">").size(), 22u);
    EXPECT_TRUE(EndsText("</tr></table>", html));
}

// The Word table has one header row plus 22 class rows, with the same transposition as the HTML
// table.
TEST(ReportFragments, SubjectOutputTableWordHasAHeaderAndOneRowPerClass) {
    const std::string xml = Common::SubjectOutputTableWord(SixRows());
    XmlDocument doc;
    // The fragment is a run of sibling elements, so it needs a single wrapper root before it can
    // be parsed.
    ASSERT_TRUE(doc.LoadXml("<root>" + xml + "</root>")) << doc.ErrorText();
    const std::vector<XmlNode> rows = doc.ElementsByTagName("w:tr");
    ASSERT_EQ(rows.size(), 23u);
    const std::vector<XmlNode> head = rows[0].ElementsByTagName("w:tc");
    ASSERT_EQ(head.size(), 7u);
    EXPECT_EQ(head[0].Text(), "");
    EXPECT_EQ(head[1].Text(), "期刊");
    // The last header caption is split over two paragraphs, yet its text still reads as one
    // caption.
    EXPECT_EQ(head[6].ElementsByTagName("w:p").size(), 2u);
    EXPECT_EQ(head[6].Text(), "外文会议");
    // Header cells carry shading, checked through the fill attribute of their cell properties.
    EXPECT_EQ(head[1].SelectSingleNode("w:tcPr/w:shd").Attribute("w:fill"), "C6D9F1");
    // Row 18 counts the header, so it is the class at column 18, 工业技术. Its last cell comes from
    // source row 5, cell 17, which gives 517.
    const std::vector<XmlNode> tp = rows[18].ElementsByTagName("w:tc");
    ASSERT_EQ(tp.size(), 7u);
    EXPECT_EQ(tp[0].Text(), "工业技术");
    EXPECT_EQ(tp[6].Text(), "517");
    // Numeric cells are right-aligned through the paragraph's justification.
    EXPECT_EQ(tp[6].SelectSingleNode("w:p/w:pPr/w:jc").Attribute("w:val"), "right");
    EXPECT_NE(Pos("w:color=\"548DD4\"", xml), 0u);
}

// Fixture for the title-block tests. Names is the organisation list passed to every call, and its
// '+' separators appear as '、' in the output.
class TitleBlocks : public ::testing::Test {
protected:
    static constexpr const char* Names = "甲大学+乙研究所";

private:
    // Restores any settings changed during a test when the fixture is destroyed.
    test::ScopedSettings settings_;
};

// Only non-empty elements produce a dt/dd line, each ending in CRLF.
TEST_F(TitleBlocks, HtmlHasOneLinePerGivenElement) {
    EXPECT_EQ(Common::TitleBlockHtml("", "", "石墨烯", "", "", Names),
              "<dl class=\"title_dl\">\r\n<dt>主　　题：</dt><dd>石墨烯</dd>\r\n</dl>");
    // A non-empty first argument prints the Names list as the organisation line; the argument's
    // own text ("anything") does not appear. '+' in the person list also becomes '、'.
    EXPECT_EQ(Common::TitleBlockHtml("anything", "张三+李四", "", "", "TP", Names),
              "<dl class=\"title_dl\">"
              "\r\n<dt>机构名称：</dt><dd>甲大学、乙研究所</dd>"
              "\r\n<dt>人　　物：</dt><dd>张三、李四</dd>"
              "\r\n<dt>学　　科：</dt><dd>TP</dd>\r\n</dl>");
    // With every element empty, only the dl wrapper and its CRLF remain.
    EXPECT_EQ(Common::TitleBlockHtml("", "", "", "", "", Names),
              "<dl class=\"title_dl\">\r\n</dl>");
    // The elements are the user's plain text.
    EXPECT_EQ(Common::TitleBlockHtml("", "", "R&D <A>", "", "", Names),
              "<dl class=\"title_dl\">\r\n<dt>主　　题：</dt><dd>R&amp;D &lt;A&gt;</dd>\r\n</dl>");
}

// Each non-empty element becomes a table row: a bold label cell followed by a value cell.
TEST_F(TitleBlocks, WordHasABoldLabelAndAValueCellPerElement) {
    const std::string xml = Common::TitleBlockWord("x", "", "", "国家自然科学基金", "", Names);
    XmlDocument doc;
    ASSERT_TRUE(doc.LoadXml("<root>" + xml + "</root>")) << doc.ErrorText();
    // The table's style and indent are fixed values, checked as given.
    EXPECT_EQ(doc.SelectSingleNode("//w:tblStyle").Attribute("w:val"), "a6");
    EXPECT_EQ(doc.SelectSingleNode("//w:tblInd").Attribute("w:w"), "468");
    const std::vector<XmlNode> rows = doc.ElementsByTagName("w:tr");
    // Two rows, because only the first and fourth elements are non-empty.
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].Text(), "机构名称：甲大学、乙研究所");
    EXPECT_EQ(rows[1].Child(0).Text(), "基　　金：");
    EXPECT_FALSE(rows[1].Child(0).SelectSingleNode(".//w:b").IsNull());
    EXPECT_EQ(rows[1].Child(1).Text(), "国家自然科学基金");
    EXPECT_EQ(rows[1].Child(1).SelectSingleNode("w:tcPr/w:tcW").Attribute("w:w"), "6414");

    // With no elements, the fragment still parses but holds no table rows.
    XmlDocument empty;
    ASSERT_TRUE(
        empty.LoadXml("<root>" + Common::TitleBlockWord("", "", "", "", "", Names) + "</root>"));
    EXPECT_TRUE(empty.ElementsByTagName("w:tr").empty());
}

// A value containing "]]>" must come back intact after parsing. The output therefore cannot embed
// it raw inside a single CDATA section.
TEST_F(TitleBlocks, WordValuesCannotEndTheirCDataSection) {
    const std::string xml = Common::TitleBlockWord("", "", "a]]>b<c", "", "", Names);
    XmlDocument doc;
    ASSERT_TRUE(doc.LoadXml("<root>" + xml + "</root>")) << doc.ErrorText();
    EXPECT_EQ(doc.ElementsByTagName("w:tr")[0].Child(1).Text(), "a]]>b<c");
}

// If the reply contains the header marker, everything before the first "<li>" is dropped. Without
// the marker, the reply is returned whole. With the marker but no "<li>", the result is empty.
TEST(ReportFragments, SkipReplyHeader) {
    const std::string meta = "<meta name=\"TotalHitRec\" content=\"2\">";
    EXPECT_EQ(Common::SkipReplyHeader(meta + "<ul><li>a</li><li>b</li></ul>", "meta name=", "<li>"),
              "<li>a</li><li>b</li></ul>");
    EXPECT_EQ(Common::SkipReplyHeader("<ul><li>a</li></ul>", "meta name=", "<li>"),
              "<ul><li>a</li></ul>");
    EXPECT_EQ(Common::SkipReplyHeader(meta + "<p>none</p>", "meta name=", "<li>"), "");
}

// The last dot-separated number is increased by one. Growing digits are handled, as in 9 to 10. A
// code ending in anything other than digits, or an empty code, is returned unchanged.
TEST(ReportFragments, NextSectionCode) {
    EXPECT_EQ(Common::NextSectionCode("o3.2.4"), "o3.2.5");
    EXPECT_EQ(Common::NextSectionCode("k3.1.1"), "k3.1.2");
    EXPECT_EQ(Common::NextSectionCode("k2.1.9"), "k2.1.10");
    EXPECT_EQ(Common::NextSectionCode("t5.1_J"), "t5.1_J");
    EXPECT_EQ(Common::NextSectionCode(""), "");
}

// Each case lists a database code, its expected person ranking field, and its expected
// comma-separated organisation and person fields.
TEST(ReportFragments, RankingFieldCodes) {
    const std::vector<std::vector<std::string>> cases = {
        {"301", "390", "393,390"}, {"302", "380", "303,380"}, {"305", "300", "403,300"},
        {"304", "300", "303,300"}, {"311", "300", "303,300"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Common::PersonRankField(c[0]), c[1]) << c[0];
        EXPECT_EQ(Common::OrgPersonRankFields(c[0]), c[2]) << c[0];
    }
}

// Only the content value of a TotalHitRec meta element is returned. Other meta elements are
// ignored.
TEST(ReportFragments, ExtractTotalHitRec) {
    EXPECT_EQ(Common::ExtractTotalHitRec(
                  "<meta name=\"TotalHitRec\" content=\"35\"><meta name=\"TotalPage\" "
                  "content=\"4\">"),
              "35");
    // A reply with no TotalHitRec marker gives an empty string.
    EXPECT_EQ(Common::ExtractTotalHitRec("<meta name=\"TotalPage\" content=\"4\">"), "");
    // Another element's quote and ">" before the marker: nothing.
    EXPECT_EQ(
        Common::ExtractTotalHitRec("<a href=\"x\"><meta name=\"TotalHitRec\" content=\"35\">"), "");
    // A marker without any closing quote and ">": nothing, and nothing read past the end.
    EXPECT_EQ(Common::ExtractTotalHitRec("<meta name=\"TotalHitRec\" content=\"35"), "");
}

} // namespace
} // namespace korim
