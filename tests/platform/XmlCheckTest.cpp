/*
 * Checks XmlWellFormedError, which answers an empty string for XML a strict reader accepts and
 * otherwise a message that says which line holds the fault. A table of named cases drives one
 * parameterised test, and a separate test checks the line number itself.
 */
#include "platform/XmlCheck.h"

#include "tests/support/NamedCases.h"

#include <gtest/gtest.h>

namespace korim {
namespace {

using test::PrintTo;

// One table row. The name becomes the test's name through CaseName, and wellFormed is whether the
// checker should answer empty.
struct WellFormedCase {
    const char* name;
    const char* xml;
    bool wellFormed;
};

// A root with a declared prefix, so that prefixed child elements are legal and the only fault is
// the one the test adds.
constexpr const char* Head = "<w:doc xmlns:w=\"urn:w\">";

const WellFormedCase WellFormedCases[] = {
    {"DocumentWithPrefixes", "<w:doc xmlns:w=\"urn:w\"><w:p a=\"1 &amp; 2\">x &lt; y</w:p></w:doc>",
     true},
    {"CDataAndComments", "<a><!-- c --><![CDATA[<b> & </c>]]>&#20320;</a>", true},
    {"DeclarationAndUtf8", "<?xml version=\"1.0\" encoding=\"UTF-8\"?><a>\xE5\xBC\xA0</a>", true},
    // What a word processor refuses, and a forgiving DOM would take.
    {"BareAmpersand", "<a>Smith & Sons</a>", false},
    {"UndefinedEntity", "<a>&nbsp;</a>", false},
    {"UndeclaredPrefix", "<w:p>x</w:p>", false},
    {"LessThanInText", "<a>\xE5\xBC\xA0<\xE4\xB8\x89</a>", false},
    {"CrossedTags", "<a><b></a></b>", false},
    {"UnclosedElement", "<a><b></b>", false},
    {"ControlCharacter", "<a>\x01</a>", false},
    {"TwoRoots", "<a/><b/>", false},
    {"Empty", "", false},
};

class XmlWellFormed : public ::testing::TestWithParam<WellFormedCase> {};

TEST_P(XmlWellFormed, TellsWhatAReaderWouldRefuse) {
    const WellFormedCase& c = GetParam();
    const std::string fault = XmlWellFormedError(c.xml);
    // An empty answer means well-formed. The message is streamed so that a failure shows what the
    // checker said.
    EXPECT_EQ(fault.empty(), c.wellFormed) << fault;
    if (!c.wellFormed) {
        // Every refusal has to locate itself, so each message must name a line.
        EXPECT_NE(fault.find("line"), std::string::npos) << fault;
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, XmlWellFormed, ::testing::ValuesIn(WellFormedCases),
                         test::CaseName());

TEST(XmlWellFormedError, SaysWhereTheFaultIs) {
    const std::string fault = XmlWellFormedError(std::string(Head) + "\n<w:p>a & b</w:p></w:doc>");
    EXPECT_NE(fault.find("line 2"), std::string::npos) << fault;
}

} // namespace
} // namespace korim
