// Service fragments on their way into a WordML document: what is WordML
// already stays as it is, anything else comes out as text, and whatever
// comes out stands in the document as well-formed XML.
#include "reportmodel/SafeWordFragment.h"

#include "platform/Text.h"
#include "platform/XmlCheck.h"
#include "tests/support/NamedCases.h"

#include <gtest/gtest.h>

#include <string>

namespace korim {
namespace {

using test::PrintTo;

// The name labels the case. The fragment is the input, and safe is the exact output expected.
struct FragmentCase {
    const char* name;
    std::string fragment;
    std::string safe;
};

// The attribute already holds an escaped "&amp;", and the first case expects it unchanged, not
// escaped twice.
const std::string Link = "<w:hlink w:dest=\"http://s.example/R.aspx?src=1&amp;q=2\">";

// Well-formed WordML passes unchanged, and that includes comments, {#…} placeholders, character
// references, CDATA and pictures. A stray '<' or '&', or an unknown entity, is escaped, while '>'
// stays. Non-Word tags become escaped text in a paragraph of their own. Loose text in a paragraph
// or table is wrapped in runs and paragraphs. Attribute values are rewritten in double quotes.
// Control characters other than tab are dropped. Markup that cannot be kept falls back to its
// text, and if nothing is left the result is "".
const FragmentCase FragmentCases[] = {
    {"WordMlStaysAsItIs",
     "<w:p>" + Link +
         "<w:r><w:t>储能系统</w:t></w:r></w:hlink><w:r><w:t> 张三</w:t></w:r></w:p>\r\n"
         "<w:p><w:r><w:t><![CDATA[a < b]]></w:t></w:r></w:p>",
     "<w:p>" + Link +
         "<w:r><w:t>储能系统</w:t></w:r></w:hlink><w:r><w:t> 张三</w:t></w:r></w:p>\r\n"
         "<w:p><w:r><w:t><![CDATA[a < b]]></w:t></w:r></w:p>"},
    {"CommentsPlaceholdersAndReferencesStay",
     "<w:p><!--RptType--><w:r><w:t>{#t.1} &amp; &#20320; &#x4F60;</w:t></w:r></w:p>",
     "<w:p><!--RptType--><w:r><w:t>{#t.1} &amp; &#20320; &#x4F60;</w:t></w:r></w:p>"},
    {"PicturesStay",
     "<w:p><w:r><w:pict><w:binData w:name=\"wordml://1.png\">iVBORw0=</w:binData>"
     "<v:shape style=\"width:1pt\"><v:imagedata "
     "src=\"wordml://1.png\"/></v:shape></w:pict></w:r></w:p>",
     "<w:p><w:r><w:pict><w:binData w:name=\"wordml://1.png\">iVBORw0=</w:binData>"
     "<v:shape style=\"width:1pt\"><v:imagedata "
     "src=\"wordml://1.png\"/></v:shape></w:pict></w:r></w:p>"},
    {"LessThanInAName", "<w:p><w:r><w:t>张<三></w:t></w:r></w:p>",
     "<w:p><w:r><w:t>张&lt;三></w:t></w:r></w:p>"},
    {"BareAmpersandAndUnknownEntity", "<w:p><w:r><w:t>A & B &nbsp;</w:t></w:r></w:p>",
     "<w:p><w:r><w:t>A &amp; B &amp;nbsp;</w:t></w:r></w:p>"},
    {"ScriptBesideTheParagraphs", "<w:p><w:r><w:t>院士</w:t></w:r></w:p><script>alert(1)</script>",
     "<w:p><w:r><w:t>院士</w:t></w:r></w:p>"
     "<w:p><w:r><w:t>&lt;script>alert(1)&lt;/script></w:t></w:r></w:p>"},
    {"ScriptInsideAText", "<w:p><w:r><w:t><script>alert(1)</script></w:t></w:r></w:p>",
     "<w:p><w:r><w:t>&lt;script>alert(1)&lt;/script></w:t></w:r></w:p>"},
    {"TextInAParagraphOrARun", "<w:p>bare <w:r>run</w:r></w:p>",
     "<w:p><w:r><w:t>bare </w:t></w:r><w:r><w:t>run</w:t></w:r></w:p>"},
    {"HtmlTagsBecomeText", "<li>张三</li>", "<w:p><w:r><w:t>&lt;li>张三&lt;/li></w:t></w:r></w:p>"},
    {"AttributeValuesEscaped", "<w:p><w:r><w:t w:x='a<b&c\"d'>x</w:t></w:r></w:p>",
     "<w:p><w:r><w:t w:x=\"a&lt;b&amp;c&quot;d\">x</w:t></w:r></w:p>"},
    {"ControlCharactersDropped",
     "<w:p><w:r><w:t>a\x01\x1F"
     "b\tc</w:t></w:r></w:p>",
     "<w:p><w:r><w:t>ab\tc</w:t></w:r></w:p>"},
    // Markup that cannot be kept gives its text, a paragraph per paragraph.
    {"UnclosedTags", "<w:p><w:r><w:t>张三 & 李四</w:t></w:r></w:p><w:p><w:r><w:t>王五",
     "<w:p><w:r><w:t>张三 &amp; 李四</w:t></w:r></w:p><w:p><w:r><w:t>王五</w:t></w:r></w:p>"},
    {"CrossedTags", "<w:p><w:r><w:t>a &lt; b</w:r></w:t></w:p>",
     "<w:p><w:r><w:t>a &lt; b</w:t></w:r></w:p>"},
    {"ANamespaceRedeclared", "<w:p xmlns:w=\"urn:other\"><w:r><w:t>x</w:t></w:r></w:p>",
     "<w:p><w:r><w:t>x</w:t></w:r></w:p>"},
    {"AnAttributeTwice", "<w:p><w:r><w:t w:a=\"1\" w:a=\"2\">x</w:t></w:r></w:p>",
     "<w:p><w:r><w:t>x</w:t></w:r></w:p>"},
    {"TextInATable", "<w:tbl>loose<w:tr></w:tr></w:tbl>", "<w:p><w:r><w:t>loose</w:t></w:r></w:p>"},
    {"NothingLeft", "<w:p></w:p", ""},
    {"Empty", "", ""},
};

class SafeWordFragmentCase : public ::testing::TestWithParam<FragmentCase> {};

// Each case makes two checks: the exact expected string, and that the result is well-formed inside
// a full document.
TEST_P(SafeWordFragmentCase, ComesOutAsWellFormedWordMl) {
    const FragmentCase& c = GetParam();
    const std::string safe = SafeWordFragment(c.fragment);
    EXPECT_EQ(safe, c.safe);
    // Whatever comes out stands in a document of the templates' namespaces.
    const std::string document =
        "<w:wordDocument xmlns:w=\"http://schemas.microsoft.com/office/word/2003/wordml\" "
        "xmlns:v=\"urn:schemas-microsoft-com:vml\"><w:body>" +
        safe + "</w:body></w:wordDocument>";
    // XmlWellFormedError takes UTF-8 bytes and returns an empty message when the document is
    // well-formed.
    EXPECT_EQ(XmlWellFormedError(Utf8Encode(document)), "");
}

// Each case is named from its own name field.
INSTANTIATE_TEST_SUITE_P(Cases, SafeWordFragmentCase, ::testing::ValuesIn(FragmentCases),
                         test::CaseName());

} // namespace
} // namespace korim
