/*
 * Exercises XmlDocument and XmlNode through their public calls. It loads program text, UTF-8 text
 * and files; walks children by position; joins text; selects by XPath and tag name; builds and
 * saves documents; and checks how nodes and copies behave across reloads and how a failed load is
 * reported. Program text is read as CP936, UTF-8 input goes through its own entry, and characters
 * CP936 lacks come back as "?".
 */
#include "platform/Xml.h"

#include "tests/support/Fixtures.h"
#include "tests/support/TestSupport.h"

#include <fstream>
#include <gtest/gtest.h>
#include <iterator>

using namespace korim;

namespace {

// Fixture names are resolved inside the xml folder of the shared test fixtures.
std::string FixturePath(const std::string& name) {
    return test::FixturePath("xml/" + name);
}

// Binary mode hands LoadXml the file's bytes without any newline translation.
std::string ReadBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The same checks run on both loads, so loading from text and loading from a file must produce the
// same tree.
void ExpectGbkRecords(const XmlDocument& doc) {
    std::vector<XmlNode> recs = doc.SelectNodes("Quillorbent/Searchset/REC");
    // An ASSERT inside a void helper returns from the helper only, so the caller still goes on to
    // its second load.
    ASSERT_EQ(recs.size(), 2u);
    // Trail bytes "\" (乗), "]" (乚) and "|" (亅) come back as the same CP936 bytes.
    EXPECT_EQ(recs[0].Child(0).Text(), "知识获取乗乚");
    EXPECT_EQ(recs[0].Child(1).Attribute("名称"), "张三亅");
    EXPECT_EQ(recs[0].Child(1).NodeName(), "作者");
    // In GBK bytes "乚]>" holds "]]>"; read as characters the CDATA goes on.
    EXPECT_EQ(recs[0].Child(2).Text(), "乚]>乗");
    EXPECT_EQ(recs[1].Child(0).Text(), "第二篇");
    // The second record's third child is an empty element, with no text node under it.
    EXPECT_EQ(recs[1].Child(2).ChildCount(), 0u);
    // A GBK name inside an XPath predicate.
    std::vector<XmlNode> profiled = doc.SelectNodes("Quillorbent/Searchset/REC[简介!=\"\"]");
    ASSERT_EQ(profiled.size(), 1u);
    // The filtered selection must find the same record node as the plain path.
    EXPECT_EQ(profiled[0], recs[0]);
}

} // namespace

TEST(XmlDocument, GbkDocumentDeclaredGb2312LoadsFromProgramTextAndFile) {
    const std::string path = FixturePath("gbk-gb2312.xml");
    XmlDocument fromText;
    // ErrorText is streamed so that a failed load shows its reason.
    ASSERT_TRUE(fromText.LoadXml(ReadBytes(path))) << fromText.ErrorText();
    ExpectGbkRecords(fromText);

    XmlDocument fromFile;
    // The same fixture is read again through the file entry. This time the document decodes the
    // file's declared encoding itself.
    ASSERT_TRUE(fromFile.LoadFromFile(path)) << fromFile.ErrorText();
    ExpectGbkRecords(fromFile);
}

TEST(XmlDocument, ProgramTextIsReadFromItsFirstDeclarationAsCp936) {
    XmlDocument doc;
    // A leading "?" (as some replies carry) is dropped with everything before "<?".
    ASSERT_TRUE(doc.LoadXml("?\r\n<?xml version=\"1.0\" encoding=\"UTF-8\"?><r>知识</r>"))
        << doc.ErrorText();
    // Only the text between "<?" and the end of the document is parsed, so the leading junk and
    // the CRLF do not count as text outside the element.
    EXPECT_EQ(doc.DocumentElement().Text(), "知识");
    // Without a declaration the whole text is the document.
    ASSERT_TRUE(doc.LoadXml("<result>12</result>"));
    EXPECT_EQ(doc.DocumentElement().Text(), "12");
    // A UTF-8 text goes in as it is.
    ASSERT_TRUE(doc.LoadXmlUtf8("\xEF\xBB\xBF<r>\xE7\x9F\xA5</r>")) << doc.ErrorText();
    EXPECT_EQ(doc.DocumentElement().Text(), "知");
}

TEST(XmlNode, ChildPositionsIgnoreWhitespaceOnlyText) {
    XmlDocument doc;
    ASSERT_TRUE(
        doc.LoadXml("<r>\r\n  <a>1</a>\r\n  <!-- note -->\r\n  <b> 2 </b>\r\n  tail\r\n</r>"));
    XmlNode r = doc.DocumentElement();
    // Four children remain: a, the comment, b, and the "tail" text. The whitespace-only runs
    // between them are not counted.
    ASSERT_EQ(r.ChildCount(), 4u);
    EXPECT_EQ(r.Child(0).NodeName(), "a");
    EXPECT_EQ(r.Child(1).NodeName(), "#comment");
    EXPECT_EQ(r.Child(2).NodeName(), "b");
    EXPECT_EQ(r.Child(2).Text(), " 2 "); // blanks inside real text stay
    EXPECT_EQ(r.Child(3).Type(), XmlNodeType::Text);
    EXPECT_EQ(r.LastChild(), r.Child(3));
    EXPECT_EQ(r.ChildNodes().size(), 4u);
    EXPECT_EQ(r.Child(0).Parent(), r);
    // Readers ask for children that may be missing; a null node answers empty.
    XmlNode missing = r.Child(57);
    EXPECT_TRUE(missing.IsNull());
    EXPECT_EQ(missing.Text(), "");
    // Calls chained on a null node stay null and end in an empty answer.
    EXPECT_EQ(missing.FirstChild().Attribute("myValue"), "");
    EXPECT_EQ(missing.ChildCount(), 0u);
}

TEST(XmlNode, TextJoinsDescendantTextAndCdata) {
    XmlDocument doc;
    ASSERT_TRUE(doc.LoadXml("<r>a<![CDATA[<b>&amp;]]><x>c<y>d&lt;</y></x><!--no--></r>"));
    XmlNode r = doc.DocumentElement();
    // Text concatenates descendant text and CDATA in document order. Entities in text are decoded
    // ("&lt;" becomes "<"), CDATA stays literal ("&amp;" is kept), and the comment adds nothing.
    EXPECT_EQ(r.Text(), "a<b>&amp;cd<");
    EXPECT_EQ(r.FirstChild().Text(), "a");
    EXPECT_EQ(r.Child(1).NodeName(), "#cdata-section");
    EXPECT_EQ(r.Child(1).Text(), "<b>&amp;");
    // The document node answers the same text as its single root element.
    EXPECT_EQ(doc.Node().Text(), "a<b>&amp;cd<");
}

TEST(XmlNode, CharactersCp936LacksBecomeQuestionMarks) {
    XmlDocument doc;
    // The four-byte UTF-8 sequence has no CP936 form and becomes "?", in text and in attributes
    // alike. The hexadecimal character reference is decoded.
    ASSERT_TRUE(doc.LoadXmlUtf8("<r k=\"\xF0\x9F\x98\x80!\">x\xF0\x9F\x98\x80y&#x4E2D;</r>"));
    EXPECT_EQ(doc.DocumentElement().Text(), "x?y中");
    EXPECT_EQ(doc.DocumentElement().Attribute("k"), "?!");
}

TEST(XmlNode, SelectionByXPathAndTagName) {
    XmlDocument doc;
    ASSERT_TRUE(doc.LoadXml("<t><Termset><TermName>甲</TermName><TP>3</TP></Termset>"
                            "<Termset><TermName>乙</TermName><TP>5</TP></Termset></t>"));
    std::vector<XmlNode> names = doc.ElementsByTagName("TermName");
    ASSERT_EQ(names.size(), 2u);
    EXPECT_EQ(names[1].Text(), "乙");
    // "*" matches every element: t, two Termset, two TermName and two TP, which makes 7.
    EXPECT_EQ(doc.ElementsByTagName("*").size(), 7u);
    // The predicate compares the child's text, picking the second Termset and then its TP.
    EXPECT_EQ(doc.SelectSingleNode("//Termset[TermName='乙']/TP").Text(), "5");
    EXPECT_TRUE(doc.SelectSingleNode("//Nothing").IsNull());
    XmlNode second = doc.DocumentElement().Child(1);
    // A relative path on a node looks only among that node's children.
    EXPECT_EQ(second.SelectNodes("TP").size(), 1u);
}

TEST(XmlNode, InvalidXPathIsAFailureNotACrash) {
    XmlDocument doc;
    ASSERT_TRUE(doc.LoadXml("<a><b>1</b></a>"));
    // Unbalanced brackets, an empty step and an expression that yields a number rather than nodes
    // must all come back as errors.
    for (const char* xpath : {"a/b[", "///", "count(//b)", "a/b[@"}) {
        SCOPED_TRACE(xpath);
        std::string error;
        EXPECT_TRUE(doc.SelectNodes(xpath, &error).empty());
        EXPECT_FALSE(error.empty());
        // Clearing the string first proves that SelectSingleNode fills the error itself.
        error.clear();
        EXPECT_TRUE(doc.SelectSingleNode(xpath, &error).IsNull());
        EXPECT_FALSE(error.empty());
    }
}

TEST(XmlDocument, BuildsSerialisesSavesAndLoadsBack) {
    XmlDocument doc;
    XmlNode root = doc.AppendElement("itemxm");
    ASSERT_FALSE(root.IsNull());
    // A document holds one root, so a second AppendElement on the document answers null.
    EXPECT_TRUE(doc.AppendElement("second").IsNull()); // one document element only
    XmlNode item = root.AppendElement("items").AppendElement("item");
    item.SetAttribute("myCategory", "期刊\"论文\"");
    item.SetAttribute("myData", "7");
    XmlNode note = root.AppendElement("note");
    note.SetText("a<b & 乗");
    // Names that are not valid XML names are refused with a null node, and nothing is added.
    EXPECT_TRUE(root.AppendElement("bad name").IsNull());
    EXPECT_TRUE(root.AppendElement("").IsNull());

    // Quotes in attribute values become &quot;, while < and & in text become entities. An element
    // without content is written self-closed.
    const std::string markup = "<itemxm><items><item myCategory=\"期刊&quot;论文&quot;\" "
                               "myData=\"7\"/></items><note>a&lt;b &amp; 乗</note></itemxm>";
    EXPECT_EQ(doc.Xml(), markup);
    // XmlUtf8 prefixes a declaration and a CRLF and writes the characters as UTF-8 bytes, while
    // Xml writes the bare markup in program text.
    EXPECT_EQ(doc.XmlUtf8(), "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n" +
                                 std::string("<itemxm><items><item myCategory=\"\xE6\x9C\x9F\xE5"
                                             "\x88\x8A&quot;\xE8\xAE\xBA\xE6\x96\x87&quot;\" "
                                             "myData=\"7\"/></items><note>a&lt;b &amp; "
                                             "\xE4\xB9\x97</note></itemxm>"));

    test::TempDir dir;
    // A non-ASCII file name checks that the path is carried correctly to the file system.
    const std::string file = dir.path() + "作业.xml";
    ASSERT_TRUE(doc.SaveToFile(file)) << doc.ErrorText();
    XmlDocument back;
    ASSERT_TRUE(back.LoadFromFile(file)) << back.ErrorText();
    EXPECT_EQ(back.Xml(), markup);
    EXPECT_EQ(back.SelectSingleNode("itemxm/note").Text(), "a<b & 乗");
    EXPECT_EQ(back.SelectSingleNode("itemxm/items/item").Attribute("myCategory"), "期刊\"论文\"");
    // Found as the other file functions find files: letter case aside.
    XmlDocument upper;
    EXPECT_TRUE(upper.LoadFromFile(dir.path() + "作业.XML")) << upper.ErrorText();

    // A missing folder is not created, so the save fails and sets ErrorText.
    EXPECT_FALSE(doc.SaveToFile(dir.path() + "missing/folder/x.xml"));
    EXPECT_FALSE(doc.ErrorText().empty());
    EXPECT_EQ(doc.Xml(), markup); // a failed save keeps the document
}

TEST(XmlDocument, NodesAndCopiesStaySafeAcrossReloads) {
    XmlNode kept;
    XmlDocument copy;
    {
        XmlDocument doc;
        ASSERT_TRUE(doc.LoadXml("<a><b>old</b></a>"));
        // The node is taken before the reload and must keep reading the old tree afterwards.
        kept = doc.SelectSingleNode("a/b");
        // Assignment shares the document, so the reload below is seen through the copy as well.
        copy = doc;
        ASSERT_TRUE(doc.LoadXml("<a><b>new</b></a>"));
        EXPECT_EQ(copy.SelectSingleNode("a/b").Text(), "new"); // copies share one document
    }
    EXPECT_EQ(kept.Text(), "old"); // the node keeps its own tree alive
    EXPECT_EQ(copy.DocumentElement().Text(), "new");
}

// One broken input, with the part of ErrorText it must produce.
struct BrokenXmlCase {
    const char* name;
    bool fromFile;     // fixture file via LoadFromFile, else program text via LoadXml
    std::string input; // fixture name or program text
    const char* errorPart;
};

// Each case first loads a valid document, so that the test can see a failed load clear it.
TEST(XmlDocument, BrokenInputIsReportedAsAFailure) {
    const std::vector<BrokenXmlCase> cases = {
        {"empty file", true, "empty.xml", "no document element"},
        {"truncated file", true, "truncated.xml", "XML parse error at byte"},
        {"plain text file", true, "not-xml.txt", "text outside the document element"},
        {"HTML error page", true, "html-error.htm", "XML parse error at byte"},
        {"GBK bytes declared UTF-8", true, "wrong-encoding.xml", "not valid UTF-8"},
        {"encoding we cannot read", true, "unsupported-encoding.xml", "unsupported encoding"},
        {"two document elements", true, "two-roots.xml", "more than one document element"},
        {"missing file", true, "no-such-file.xml", "cannot open"},
        {"empty text", false, "", "no document element"},
        {"blank text", false, " \r\n", "no document element"},
        {"service message", false, "服务器忙", "text outside the document element"},
        {"text after the element", false, "<r>1</r>tail", "text outside the document element"},
        {"unclosed element", false, "<?xml version=\"1.0\"?><a><b></a>", "XML parse error at byte"},
        {"declaration only", false, "<?xml version=\"1.0\"?>", "no document element"},
    };
    for (const BrokenXmlCase& c : cases) {
        SCOPED_TRACE(c.name);
        XmlDocument doc;
        ASSERT_TRUE(doc.LoadXml("<previous>1</previous>"));
        // File cases read a fixture through LoadFromFile, and the others pass the text to LoadXml.
        bool loaded = c.fromFile ? doc.LoadFromFile(FixturePath(c.input)) : doc.LoadXml(c.input);
        EXPECT_FALSE(loaded);
        EXPECT_NE(doc.ErrorText().find(c.errorPart), std::string::npos) << doc.ErrorText();
        // A failed load leaves an empty document, as readers expect.
        EXPECT_TRUE(doc.DocumentElement().IsNull());
        // No node of the earlier "previous" document may still be found.
        EXPECT_TRUE(doc.SelectNodes("//previous").empty());
        EXPECT_EQ(doc.Xml(), "");
    }
}
