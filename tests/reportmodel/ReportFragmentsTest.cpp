/*
 * Tests for the small text builders behind report fragments: count lines with a total and an
 * optional first-N clause, names of report kinds and databases by index, WordML paragraphs filled
 * into a template at each regex match, and markup escaping with CDATA sections. Each test calls
 * these free functions directly and then either compares exact strings or reads the output back
 * with the XML parser.
 */
#include "reportmodel/ReportFragments.h"

#include "common/mainwindow/MainWindow.h"
#include "platform/Text.h"
#include "platform/Xml.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace korim {
namespace {

TEST(CountLines, TotalAndHowManyFollow) {
    using Line = std::string (*)(std::string_view, std::string_view, std::string_view,
                                 std::string_view, int, int);
    struct Case {
        Line line;
        const char* format;
        int total, shown;
        std::string tail; // after the total
    };
    // Format 2, and format 5 for CountLineItems2, add the first-N clause, where N is the smaller
    // of the total and the shown count (15 against a limit of 20 gives 15); formats 1 and 3 end
    // right after the total.
    const std::vector<Case> cases = {
        {CountLineItems, "2", 120, 20, "120</a> </span>项，以下是前20项)"},
        {CountLineItems, "1", 120, 20, "120</a> </span>项)"},
        {CountLineItems, "2", 15, 20, "15</a> </span>项，以下是前15项)"},
        {CountLineItems, "3", 0, 20, "0</a> </span>项)"},
        {CountLineItems2, "5", 21, 20, "21</a> </span>项，以下是前20项)"},
        {CountLinePapers, "2", 120, 20, "120</a> </span>篇，以下是前20篇)"},
        {CountLinePapers, "1", 3, 20, "3</a> </span>篇)"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(
            c.line(c.format, "3.1", "期刊论文", "http://s/q?a=1&b=2", c.total, c.shown),
            "3.1期刊论文(共计 <span class=\"number\"> <a HREF=http://s/q?a=1&b=2 TARGET=_BLANK> " +
                c.tail)
            << c.format << " " << c.total << "/" << c.shown;
    }
}

TEST(CountLines, LinkArrivesAsUtf8AndHeadingMayBeEmpty) {
    // The link's UTF-8 bytes appear unchanged in the output, and an empty heading puts the number
    // directly before the opening bracket.
    EXPECT_EQ(CountLineItems2(FormatDetailed, "2.1", "", "http://s/q=\xE4\xB8\xBB", 5, 20),
              "2.1(共计 <span class=\"number\"> <a HREF=http://s/q=主 TARGET=_BLANK> 5</a> </span>"
              "项，以下是前5项)");
}

TEST(FragmentCaptions, ReportKindsAndDatabases) {
    const std::vector<std::string> kinds = {"组合报告", "机构", "人物", "主题", "基金", "学科"};
    for (int kind = 0; kind < 6; ++kind)
        EXPECT_EQ(ReportKindName(kind), kinds[static_cast<size_t>(kind)]);
    // Indexes outside 0 to 5 for report kinds, and outside 0 to 8 for databases, give an empty
    // name.
    EXPECT_EQ(ReportKindName(6), "");
    EXPECT_EQ(ReportKindName(-1), "");

    const std::vector<std::string> databases = {"期刊", "学位",     "会议",     "成果",    "专利",
                                                "标准", "法律法规", "外文期刊", "外文会议"};
    for (int index = 0; index < 9; ++index)
        EXPECT_EQ(DatabaseKindName(index), databases[static_cast<size_t>(index)]);
    EXPECT_EQ(DatabaseKindName(9), "");
    EXPECT_EQ(DatabaseKindName(-1), "");
}

TEST(WordParagraphs, EachLineBecomesAnIndentedParagraph) {
    // The pattern is a regular expression, so its braces are escaped; each line becomes a
    // paragraph indented with four full-width spaces and followed by CRLF.
    EXPECT_EQ(TextToWordParagraphs("<w:body>{#text}</w:body>", "\\{#text\\}", "a\r\nb"),
              "<w:body><w:p><w:r><w:t>　　　　a</w:t></w:r></w:p>\r\n"
              "<w:p><w:r><w:t>　　　　b</w:t></w:r></w:p>\r\n</w:body>");
    // Blank lines go, lines are trimmed, every match is filled.
    EXPECT_EQ(TextToWordParagraphs("[X][X]", "\\[X\\]", "  c  \r\n\r\n"),
              "<w:p><w:r><w:t>　　　　c</w:t></w:r></w:p>\r\n<w:p><w:r><w:t>　　　　c</w:t></w:r></"
              "w:p>\r\n");
}

TEST(WordParagraphs, TextIsEscapedAndInsertedLiterally) {
    // $1, \1 and $0 would act as back-references if the text were used as a replacement pattern;
    // the parsed output must still show them literally.
    const std::string text = "R&D <研究> \"甲\" 'b'\r\ncost $1 \\1 $0 \\ end";
    const std::string filled = TextToWordParagraphs(
        "<w:wordDocument xmlns:w=\"http://schemas.microsoft.com/office/word/2003/wordml\"><w:body>"
        "{#kjcx}</w:body></w:wordDocument>",
        "\\{#kjcx\\}", text);

    XmlDocument doc;
    ASSERT_TRUE(doc.LoadXml(filled)) << doc.ErrorText() << "\n" << filled;
    std::vector<std::string> lines;
    for (const XmlNode& t : doc.SelectNodes("//w:t"))
        lines.push_back(t.Text());
    EXPECT_EQ(lines, (std::vector<std::string>{"　　　　R&D <研究> \"甲\" 'b'",
                                               "　　　　cost $1 \\1 $0 \\ end"}));
}

TEST(WordParagraphs, TemplateWithoutAMatchOrWithABadPatternStaysAsItIs) {
    EXPECT_EQ(TextToWordParagraphs("<w:body/>", "\\{#none\\}", "a"), "<w:body/>");
    // A pattern that does not compile, such as (, leaves the template unchanged, and empty text
    // just removes the placeholder.
    EXPECT_EQ(TextToWordParagraphs("<w:body>(</w:body>", "(", "a"), "<w:body>(</w:body>");
    EXPECT_EQ(TextToWordParagraphs("<w:body>{#t}</w:body>", "\\{#t\\}", ""), "<w:body></w:body>");
}

TEST(MarkupText, EscapingAndCData) {
    // The apostrophe is left as it is; only &, <, > and the double quote are escaped.
    EXPECT_EQ(EscapeMarkup("a&b<c>d\"e'f 表"), "a&amp;b&lt;c&gt;d&quot;e'f 表");
    // A ]]> inside the text is split across two CDATA sections, so parsing gives back the original
    // text.
    EXPECT_EQ(CDataSection("x]]>y"), "<![CDATA[x]]]]><![CDATA[>y]]>");

    XmlDocument doc;
    ASSERT_TRUE(doc.LoadXml("<t>" + CDataSection("a]]>b&<") + "</t>"));
    EXPECT_EQ(doc.DocumentElement().Text(), "a]]>b&<");
}

} // namespace
} // namespace korim
