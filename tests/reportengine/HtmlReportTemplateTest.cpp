/*
 * Tests for THtmlReportTemplate, which wraps page text in which named blocks sit between an
 * opening tag and an end tag. FillBlock swaps a block's whole body for new content and can add a
 * class to its opening tag. Text gives the page back, BlockCodes and HasBlock report which codes
 * form blocks, and Load reads a template file. Each test builds a template, fills blocks, then
 * compares the whole text.
 */
#include "reportengine/html/HtmlReportTemplate.h"

#include "platform/Files.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

namespace korim {
namespace {

// Wraps body in the opening and end tag of code, the way a template holds a block, so expected
// pages can be built the same way.
std::string Block(const std::string& code, const std::string& body) {
    return BlockOpeningTag(code) + body + BlockEndTag(code);
}

TEST(HtmlReportTemplate, FillsBlocksAndKeepsEverythingElse) {
    const std::string page = "<h1>报告</h1>" + Block("k1.1", "<p>空</p>") + "<hr>" +
                             Block("k1.2", "<p>空</p>") + "</body>";
    THtmlReportTemplate t(page);
    t.FillBlock("k1.1", "<ul><li>一</li></ul>");
    // The third argument puts class="flainx2" into the opening div; fills without it keep the
    // opening tag exactly as BlockOpeningTag gives it.
    t.FillBlock("k1.2", "<object></object>", "flainx2");
    EXPECT_EQ(t.Text(), "<h1>报告</h1>" + Block("k1.1", "<ul><li>一</li></ul>") + "<hr>" +
                            "<div name=\"k1.2\" class=\"flainx2\"><object></object>" +
                            BlockEndTag("k1.2") + "</body>");
}

TEST(HtmlReportTemplate, EmptyContentOrUnknownCodeLeavesTheTemplate) {
    const std::string page = "<body>" + Block("k2.2", "<p>暂无</p>") + "</body>";
    THtmlReportTemplate t(page);
    // Empty content leaves the block's old body ("<p>暂无</p>") in place.
    t.FillBlock("k2.2", "");
    t.FillBlock("k9.9", "text");
    // "." in a code is no wildcard: "k2x2" is another code.
    t.FillBlock("k2x2", "text");
    EXPECT_EQ(t.Text(), page);
}

TEST(HtmlReportTemplate, ContentGoesInLiterally) {
    THtmlReportTemplate t(Block("o1.1", ""));
    // These are replacement signs ($0, \1, ${1}, $$) and an entity; the expectation requires that
    // none is expanded or unescaped.
    const std::string content = "$0 $1 \\1 ${1} $$ \\ &amp;";
    t.FillBlock("o1.1", content);
    EXPECT_EQ(t.Text(), Block("o1.1", content));
}

TEST(HtmlReportTemplate, BlockReachesFromFirstOpeningToLastEndTag) {
    const std::string page = "a" + BlockOpeningTag("k3.1.1") + "x" + BlockEndTag("k3.1.1") + "y" +
                             BlockEndTag("k3.1.1") + "b";
    THtmlReportTemplate t(page);
    // The body runs from the first opening tag to the last end tag, so "x", the inner end tag and
    // "y" are all replaced by "C".
    t.FillBlock("k3.1.1", "C");
    EXPECT_EQ(t.Text(), "a" + Block("k3.1.1", "C") + "b");
}

// A service answer that holds block tags is text: it neither becomes a block
// nor stretches a later block up to its tags.
TEST(HtmlReportTemplate, InsertedTagsNeverFormBlocks) {
    const std::string page = Block("k1.1", "-") + "<p>between</p>" + Block("k3.1.1", "-");
    THtmlReportTemplate t(page);
    const std::string hostile = "<li>" + BlockOpeningTag("k3.1.1") + "evil" + BlockEndTag("k3.1.1");
    t.FillBlock("k1.1", hostile);
    // This fill must reach the template's own k3.1.1 after "<p>between</p>", not the k3.1.1 tags
    // the first fill inserted.
    t.FillBlock("k3.1.1", "table");
    EXPECT_EQ(t.Text(), Block("k1.1", hostile) + "<p>between</p>" + Block("k3.1.1", "table"));

    // A code that only the inserted text holds is no block of the template.
    THtmlReportTemplate u(Block("k1.1", "-"));
    u.FillBlock("k1.1", Block("k7.7", "x"));
    u.FillBlock("k7.7", "y");
    EXPECT_EQ(u.Text(), Block("k1.1", Block("k7.7", "x")));
}

TEST(HtmlReportTemplate, RefillAndNestedBlocks) {
    const std::string inner = Block("k2", "-");
    THtmlReportTemplate t(Block("k1", inner) + Block("k3", "-"));
    t.FillBlock("k3", "first");
    // A filled block stays a block: the second fill replaces "first".
    t.FillBlock("k3", "second");
    t.FillBlock("k1", "outer");
    // The inner block went with the outer one.
    t.FillBlock("k2", "inner");
    EXPECT_EQ(t.Text(), Block("k1", "outer") + Block("k3", "second"));

    // Filled inside first, then the outer block replaces it whole.
    THtmlReportTemplate u(Block("k1", inner));
    u.FillBlock("k2", "inner");
    u.FillBlock("k1", "outer");
    EXPECT_EQ(u.Text(), Block("k1", "outer"));
}

TEST(HtmlReportTemplate, BlockCodesInOrderOnce) {
    THtmlReportTemplate t(Block("k0.1", "") + Block("k2.1.a", "") + BlockOpeningTag("open.only") +
                          Block("k0.1", "") + "<div name=\"plain\">x</div>");
    // Codes come in order of first appearance and each only once, so the repeated k0.1 is listed
    // once. An opening tag without an end tag, or a plain named div, does not count as a block.
    EXPECT_EQ(t.BlockCodes(), (std::vector<std::string>{"k0.1", "k2.1.a"}));
    EXPECT_TRUE(t.HasBlock("k2.1.a"));
    EXPECT_FALSE(t.HasBlock("open.only"));
    EXPECT_FALSE(t.HasBlock("plain"));
}

TEST(HtmlReportTemplate, LoadReadsTheFileOrThrows) {
    test::TempDir dir;
    const std::string file = dir.path() + "htmlmodelkey.htm";
    ASSERT_TRUE(WriteFileBytes(file, Block("k1.1", "模板")));
    EXPECT_EQ(THtmlReportTemplate::Load(file).Text(), Block("k1.1", "模板"));
    EXPECT_THROW(THtmlReportTemplate::Load(dir.path() + "missing.htm"), std::runtime_error);
}

TEST(HtmlReportTemplate, LoadJoinsTheLinesWithCrLf) {
    struct Case {
        const char* name;
        std::string bytes;
        std::string text;
    };
    // Every line ending (LF, CR LF or a lone CR) becomes CR LF between lines, and no line ending
    // follows the last line. For example, "<p>\na\nb\n" splits into <p>, a and b, which join to
    // "<p>\r\na\r\nb".
    const Case cases[] = {
        {"LF", "<p>\na\nb\n", "<p>\r\na\r\nb"},
        {"CR LF", "<p>\r\na\r\nb\r\n", "<p>\r\na\r\nb"},
        {"CR", "<p>\ra\r", "<p>\r\na"},
        {"mixed, empty line, no end", "a\n\r\nb", "a\r\n\r\nb"},
    };
    test::TempDir dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Every case rewrites the same file, so each Load reads only that case's bytes.
        const std::string file = dir.path() + "t.htm";
        ASSERT_TRUE(WriteFileBytes(file, c.bytes));
        EXPECT_EQ(THtmlReportTemplate::Load(file).Text(), c.text);
    }
}

} // namespace
} // namespace korim
