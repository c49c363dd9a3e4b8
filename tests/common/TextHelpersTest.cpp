/*
 * Tests the text helpers on program text held as GBK bytes, where the trail byte of a double-byte
 * character can equal an ASCII marker such as a backslash, caret or bar. Almost every test mixes
 * such a character into its cases to check that markers match only at character starts. Most tests
 * are tables of cases, and each failure prints its text. One test times megabyte inputs to keep
 * the marker walks linear. The file fixture at the end writes a real file to check in-place regex
 * replacement.
 */
#include "common/text/TextHelpers.h"

#include "platform/Files.h"
#include "platform/StringList.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <ctime>
#include <string>
#include <vector>

namespace korim {
namespace {

// Double-byte characters whose trail byte is an ASCII character that the
// helpers search for: a marker must never match there.
const std::string kTrailBackslash = "乗";  // 81 5C
const std::string kTrailCaret = "乛";      // 81 5E
const std::string kTrailUnderscore = "乢"; // 81 5F
const std::string kTrailA = "乤";          // 81 61
const std::string kTrailAt = "丂";         // 81 40
const std::string kTrailBar = "亅";        // 81 7C

// Turns a list into a vector so EXPECT_EQ can compare it with a braced list and print both sides.
std::vector<std::string> Items(const TStringList& list) {
    return list.Lines();
}

// Checks the premise the other tests rest on. If the source were saved in another encoding, these
// checks fail first instead of the trail-byte cases passing for the wrong reason.
TEST(TextHelpersTest, GbkCharactersHaveTheTrailBytesTheTestsRelyOn) {
    EXPECT_EQ(kTrailBackslash, "\x81\x5C");
    EXPECT_EQ(kTrailCaret, "\x81\x5E");
    EXPECT_EQ(kTrailUnderscore, "\x81\x5F");
    EXPECT_EQ(kTrailA, "\x81\x61");
    EXPECT_EQ(kTrailAt, "\x81\x40");
    EXPECT_EQ(kTrailBar, "\x81\x7C");
}

// Positions are 1-based and 0 means not found. "ab" in "xabyabzab" is at 2 for n=1 and at 8 for
// n=3, and n=0 acts as n=1. In the "@" case the second real "@" is at byte 6, after the two-byte
// character at 4-5, whose trail byte is also "@".
TEST(TextHelpersTest, PosNth) {
    struct Case {
        std::string marker, text;
        int n;
        size_t expected;
    };
    const std::vector<Case> cases = {
        {"ab", "xabyabzab", 1, 2},
        {"ab", "xabyabzab", 3, 8},
        {"ab", "xabyab", 3, 0},
        {"ab", "xabyab", 0, 2},
        {"aa", "aaaa", 2, 3}, // occurrences do not overlap
        {"\\", kTrailBackslash + "\\", 1, 3},
        {"@", kTrailAt + "@" + kTrailAt + "@", 2, 6},
        {"", "abc", 1, 0},
    };
    // The text and n are streamed so a failing row can be told apart from the others.
    for (const Case& c : cases)
        EXPECT_EQ(PosNth(c.marker, c.text, c.n), c.expected) << c.text << " n=" << c.n;
}

// The end marker is searched from the start of the text, not from after the start marker. So
// "]x[y]" and "ab c b" (whose "b" lies inside "ab") give empty. In the caret case the first real
// "^a" is at byte 4, and the "^b" inside the next character is skipped, so the result is that
// character's bytes.
TEST(TextHelpersTest, TextBetweenAndIntBetween) {
    struct Case {
        std::string start, end, text, expected;
    };
    const std::vector<Case> cases = {
        {"<a>", "</a>", "x<a>hi</a>y</a>", "hi"},
        {"[", "]", "]x[y]", ""},   // the first end marker of the whole text comes first
        {"ab", "b", "ab c b", ""}, // end marker inside the start marker
        {"<a>", "</a>", "x<a>hi", ""},
        {"<a>", "</a>", "hi</a>", ""},
        {"\\", "|", kTrailBackslash + "x\\y|", "y"},
        {"^a", "^b", kTrailCaret + "a^a" + kTrailCaret + "b^b", kTrailCaret + "b"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TextBetween(c.start, c.end, c.text), c.expected) << c.text;

    // The text between the markers must be a whole number. "12x", an end marker before the start,
    // or no markers all give 0, which cannot be told apart from a real 0.
    const std::string meta = "<meta name=\"TotalHitRec\" content=\"";
    EXPECT_EQ(IntBetween(meta, "\">", meta + "1234\">"), 1234);
    EXPECT_EQ(IntBetween(meta, "\">", meta + "12x\">"), 0);
    EXPECT_EQ(IntBetween(meta, "\">", "\">" + meta + "12\">"), 0);
    EXPECT_EQ(IntBetween(meta, "\">", "no markers"), 0);
}

// TextAfterNth runs from the nth start marker to the next end marker, or to the text's end when
// none follows. When the nth start is missing, After is empty, while Until searches from the
// text's beginning: it stops at the first ";" of "a=1;b=2" and takes all of "abc".
TEST(TextHelpersTest, TextAfterNthAndUntil) {
    struct Case {
        std::string start, end, text;
        int n;
        std::string after, until;
    };
    const std::vector<Case> cases = {
        {"=", ";", "a=1;b=2;c=3", 2, "2", "2"},
        {"=", ";", "a=1;b=2;c=3", 3, "3", "3"}, // no end marker after it: to the end
        {"=", ";", "a=1;b=2", 3, "", "a=1"},    // missing start: Until takes the whole text
        {"=", ";", "abc", 1, "", "abc"},
        {"_", ";", kTrailUnderscore + "x;_y;", 1, "y", "y"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(TextAfterNth(c.start, c.end, c.text, c.n), c.after) << c.text;
        EXPECT_EQ(TextAfterNthUntil(c.start, c.end, c.text, c.n), c.until) << c.text;
    }
}

// Returns the text from the first marker to the end, but empty when nothing follows the marker. In
// the caret case the first real "^a" starts at byte 4, giving "^ab".
TEST(TextHelpersTest, MarkerWithTextAfter) {
    EXPECT_EQ(MarkerWithTextAfter("head<w:p>a<w:p>b", "<w:p>"), "<w:p>a<w:p>b");
    EXPECT_EQ(MarkerWithTextAfter("head<w:p>", "<w:p>"), "");
    EXPECT_EQ(MarkerWithTextAfter("head", "<w:p>"), "");
    EXPECT_EQ(MarkerWithTextAfter(kTrailCaret + "a^ab", "^a"), "^ab");
}

// With m=1 the result is the text inside the nth pair. With m=2 the span runs to the second end
// marker and keeps both markers, so "x[a]" with only one "]" gives empty. In the backslash case
// the start is at byte 3 and the end at byte 7, past the trail byte.
TEST(TextHelpersTest, TextBetweenNth) {
    struct Case {
        std::string start, end, text;
        int n, m;
        std::string expected;
    };
    const std::vector<Case> cases = {
        {"<T>", "</T>", "<T>a</T><T>b</T>", 2, 1, "b"},
        {"<T>", "</T>", "<T>a</T><T>b</T>", 3, 1, ""},
        {"[", "]", "x[a]b]c]", 1, 2, "[a]b]"}, // m >= 2 keeps both markers
        {"[", "]", "x[a]", 1, 2, ""},
        {"CDATA[", "]]>", "<![CDATA[2001%3]]>", 1, 1, "2001%3"},
        {"\\", "\\", kTrailBackslash + "\\a" + kTrailBackslash + "\\", 1, 1, "a" + kTrailBackslash},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TextBetweenNth(c.start, c.end, c.text, c.n, c.m), c.expected) << c.text;
}

// Each call takes the text between the markers and cuts the text up to its end marker, which
// stays. So three calls walk the row left to right and leave "</td></tr>".
TEST(TextHelpersTest, CutBetweenWalksARankingRow) {
    std::string row = "<tr><td>1</td><td><a href=\"L?q=1\" target=_blank>Name</a></td>"
                      "<td>7</td></tr>";
    std::string link, name, count;
    CutBetween("href=\"", "\"", row, link, 1);
    CutBetween("_blank>", "<", row, name, 1);
    CutBetween("<td>", "</td>", row, count, 1);
    EXPECT_EQ(link, "L?q=1");
    EXPECT_EQ(name, "Name");
    EXPECT_EQ(count, "7");
    EXPECT_EQ(row, "</td></tr>");

    std::string text = "abc;def";
    std::string segment;
    // A missing start marker takes the segment from the text's beginning, and the text keeps its
    // end marker.
    CutBetween("<", ";", text, segment, 1); // missing start: from the text's start
    EXPECT_EQ(segment, "abc");
    EXPECT_EQ(text, ";def");
    CutBetween(";", "|", text, segment, 1); // no end marker: the rest, text emptied
    EXPECT_EQ(segment, "def");
    EXPECT_EQ(text, "");

    // The trail byte followed by "blank>" spells the marker, but it starts inside a character.
    // Only the later "_blank>" counts, giving "y".
    text = kTrailUnderscore + "blank>x<_blank>y<";
    CutBetween("_blank>", "<", text, segment, 1);
    EXPECT_EQ(segment, "y");
}

// CountSubstr counts matches that do not overlap, and an empty pattern counts 0. CountParts is
// separators plus one, capped at 101 (100 and 150 separators both give 101). LastPosW counts
// 1-based characters: "b" in "中ab" is at 3, and a backslash after one double-byte character is at
// 2.
TEST(TextHelpersTest, CountingAndLastPosition) {
    EXPECT_EQ(CountSubstr("a,b,,c", ","), 3);
    EXPECT_EQ(CountSubstr("aaaa", "aa"), 2);
    EXPECT_EQ(CountSubstr("abc", ""), 0);
    EXPECT_EQ(CountSubstr(kTrailBackslash + "\\", "\\"), 1);

    EXPECT_EQ(CountParts("204+102+103", "+"), 3);
    EXPECT_EQ(CountParts("", "+"), 1);
    EXPECT_EQ(CountParts(std::string(100, '+'), "+"), 101);
    EXPECT_EQ(CountParts(std::string(150, '+'), "+"), 101);
    EXPECT_EQ(CountParts(kTrailA + "a", "a"), 2);

    EXPECT_EQ(LastPosW("b", "中ab"), 3u); // counted in characters
    EXPECT_EQ(LastPosW("ab", "ab中ab"), 4u);
    EXPECT_EQ(LastPosW("x", "中ab"), 0u);
    EXPECT_EQ(LastPosW("\\", kTrailBackslash), 0u);
    EXPECT_EQ(LastPosW("\\", kTrailBackslash + "\\" + kTrailBackslash), 2u);
}

// The three rules side by side on the same texts.
TEST(TextHelpersTest, SplitTextSplitTextExAndSplitToList) {
    using V = std::vector<std::string>;
    // SplitText drops empty items. SplitTextEx with false also drops blank ones and trims every
    // item followed by a separator, but leaves the final remainder as it is (" b " stays).
    // SplitToList keeps every item, including a trailing empty one, so "," gives two empty items.
    // All three give no items for empty text and one whole item for an empty separator.
    struct Case {
        std::string text, separator;
        V plain, ex, list;
    };
    const std::vector<Case> cases = {
        {"a,,b,", ",", {"a", "b"}, {"a", "b"}, {"a", "", "b", ""}},
        {"", ",", {}, {}, {}},
        {",", ",", {}, {}, {"", ""}},
        {"a, ,b", ",", {"a", " ", "b"}, {"a", "b"}, {"a", " ", "b"}},
        {"  x  ", ",", {"  x  "}, {"  x  "}, {"  x  "}}, // the rest stays untrimmed
        {" a , b ", ",", {" a ", " b "}, {"a", " b "}, {" a ", " b "}},
        {"a%b%", "%", {"a", "b"}, {"a", "b"}, {"a", "b", ""}},
        {kTrailBackslash + "\\x",
         "\\",
         {kTrailBackslash, "x"},
         {kTrailBackslash, "x"},
         {kTrailBackslash, "x"}},
        {"a|" + kTrailBar + "|b",
         "|",
         {"a", kTrailBar, "b"},
         {"a", kTrailBar, "b"},
         {"a", kTrailBar, "b"}},
        {"abc", "", {"abc"}, {"abc"}, {"abc"}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Items(SplitText(c.text, c.separator)), c.plain) << c.text;
        EXPECT_EQ(Items(SplitTextEx(c.text, c.separator, false)), c.ex) << c.text;
        EXPECT_EQ(Items(SplitToList(c.text, c.separator)), c.list) << c.text;
    }
    // With true the items are trimmed, items equal but for case are merged ("A" and "a " leave one
    // "A"), and the result is sorted.
    EXPECT_EQ(Items(SplitTextEx("b | A|a |c", "|", true)), (V{"A", "b", "c"}));
}

// Texts of megabytes, one of them a single run of double-byte characters
// between its separators: the helpers that walk a text marker by marker
// read it once.
TEST(TextHelpersTest, MarkerWalksThroughMegabytesStayLinear) {
    std::string name;
    // The name is built to at least 100 bytes of double-byte characters, so each item is long and
    // the full-width comma between items is itself double-byte.
    while (name.size() < 100)
        name += "科技文献检索";
    std::string names, links;
    int count = 0;
    // Items are added until the names text passes 2u << 20 bytes (2097152), and count ends as the
    // number of items.
    for (; names.size() < (2u << 20); ++count) {
        names += name + "，";
        links += "<a w:dest=\"x&y\">" + name + "</a>";
    }
    // Processor time, so that tests running beside this one do not count.
    const std::clock_t start = std::clock();
    EXPECT_EQ(SplitTextEx(names, "，", false).Count(), count);
    EXPECT_EQ(SplitText(names, "，").Count(), count);
    // The last separator takes the final two bytes, so its 1-based position is size - 1.
    EXPECT_EQ(PosNth("，", names, count), names.size() - 1);
    EXPECT_EQ(TextAfterNth("，", "，", names, count - 1), name);
    // Each link's destination holds one "&", so escaping every marked segment yields exactly count
    // "&amp;".
    EXPECT_EQ(CountSubstr(EscapeMarkedSegments(links, "w:dest=\"", "\">"), "&amp;"), count);
    std::string rest = names, segment;
    // Cutting at the (count-1)th occurrence leaves the last name as the segment and only the final
    // separator in rest.
    CutBetween("，", "，", rest, segment, count - 1);
    EXPECT_EQ(segment, name);
    EXPECT_EQ(rest, "，");
    // The bound catches a helper that rescans the text from its start at each marker, which on 2
    // MiB would take far longer.
    EXPECT_LT(static_cast<double>(std::clock() - start) / CLOCKS_PER_SEC, 3.0);
}

// n is 1-based, and mode decides what an n past the last field gives. Mode 1 gives empty, mode 2
// the whole text, and mode 0 the last field. Mode 0 with n=0 gives empty, an empty middle field
// stays empty, and text without a separator is its own first field.
TEST(TextHelpersTest, NthField) {
    struct Case {
        std::string text;
        int n, mode;
        std::string expected;
    };
    const std::vector<Case> cases = {
        {"a;b", 1, 1, "a"}, {"a;b", 2, 1, "b"}, {"a;b", 3, 1, ""},  {"a;b", 3, 2, "a;b"},
        {"a;b", 3, 0, "b"}, {"a;b", 0, 0, ""},  {"a;;c", 2, 0, ""}, {"204", 1, 1, "204"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(NthField(c.text, ";", c.n, c.mode), c.expected)
            << c.text << " n=" << c.n << " mode=" << c.mode;
    // The trail backslash is not a separator, so the whole double-byte character is the first
    // field.
    EXPECT_EQ(NthField(kTrailBackslash + "\\b", "\\", 1, 1), kTrailBackslash);
}

TEST(TextHelpersTest, RemoveContainedItemsAndJoinSortedUnique) {
    using V = std::vector<std::string>;
    TStringList orgs;
    for (const char* s : {"北京大学医学部", "北京大学", " 清华大学 ", "北京大学"})
        orgs.Add(s);
    // The longer name goes; equal names do not remove each other.
    EXPECT_EQ(Items(RemoveContainedItems(orgs)), (V{"北京大学", " 清华大学 ", "北京大学"}));

    TStringList trimmed;
    trimmed.Add(" ab");
    trimmed.Add("a ");
    // Containment is checked on trimmed items: " ab" contains "a", so it goes, while the kept item
    // keeps its space.
    EXPECT_EQ(Items(RemoveContainedItems(trimmed)), (V{"a "}));

    TStringList words;
    for (const char* s : {"b", " a", "B", "c"})
        words.Add(s);
    // Items are trimmed, merged regardless of case ("b" and "B" give "b"), sorted and joined with
    // "+". The second argument does not change the result, and an empty list gives empty text.
    EXPECT_EQ(JoinSortedUnique(words, "ignored"), "a+b+c");
    EXPECT_EQ(JoinSortedUnique(TStringList()), "");
    EXPECT_EQ(Parenthesize("a OR b"), "(a OR b)");
}

TEST(TextHelpersTest, Cleaning) {
    struct Case {
        std::string (*fn)(std::string_view);
        std::string in, expected;
    };
    // CollapseDoubleHyphen turns each non-overlapping "--" into "-", so "---" gives "--".
    // NormalizeXmlEntities escapes bare characters, lowercases entities it knows, and leaves
    // existing ones alone. DecodeCharacterReferences works in one pass and decodes only named and
    // numeric references that are ASCII and properly ended, so "&#20013;", "&#0;" and "&nbsp;"
    // stay. A double-byte character is encoded one escape per byte.
    const std::vector<Case> cases = {
        {RemoveParentheses, "(a)（b）c", "abc"},
        {CollapseDoubleHyphen, "----", "--"},
        {CollapseDoubleHyphen, "---", "--"},
        {CollapseDoubleHyphen, "a--b", "a-b"},
        {NormalizeXmlEntities, "a<b", "a&lt;b"},
        {NormalizeXmlEntities, "a&lt;b", "a&lt;b"},
        {NormalizeXmlEntities, "a & b", "a &amp; b"},
        {NormalizeXmlEntities, "&LT;&Quot;'>", "&lt;&quot;&apos;&gt;"},
        {NormalizeXmlEntities, "&amp;lt;", "&amp;lt;"},
        {NormalizeXmlEntities, "q=1&amp;r=2&s=3", "q=1&amp;r=2&amp;s=3"},
        {DecodeCharacterReferences, "a&amp;b&lt;c&gt;d&quot;e&apos;f", "a&b<c>d\"e'f"},
        {DecodeCharacterReferences, "&AMP;&Lt;", "&<"},
        {DecodeCharacterReferences, "&amp;lt;", "&lt;"},
        {DecodeCharacterReferences, "&#38;&#x3C;&#X3e;", "&<>"},
        {DecodeCharacterReferences, "&#20013;&#0;&#;&#x;&#12", "&#20013;&#0;&#;&#x;&#12"},
        {DecodeCharacterReferences, "R&D &nbsp; &", "R&D &nbsp; &"},
        {DecodeCharacterReferences, "中&amp;国", "中&国"},
        {EscapeQueryChars, "a+b", "a%20b"},
        {EscapeQueryChars, "-_.!*'()%41", "%2D%5F%2E%21%2A%27%28%29%41"},
        {EscapeQueryChars, kTrailUnderscore + "_", kTrailUnderscore + "%5F"},
        {StripHighlightMarks, "^a中^b国^c^A文^G", "中,国,文,"},
        {StripHighlightMarks, "xCKEYy", "xy"},
        {StripHighlightMarks, kTrailCaret + "a" + kTrailCaret + "b^a",
         kTrailCaret + "a" + kTrailCaret + "b"},
        {FormEncode, "a b*@._-$!'()Z9", "a+b*@._-$!'()Z9"},
        {FormEncode, "&=+~/%", "%26%3D%2B%7E%2F%25"},
        {FormEncode, "中", "%D6%D0"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.fn(c.in), c.expected) << c.in;
}

TEST(TextHelpersTest, UrlEncode) {
    // The flag picks "+" or "%20" for a space. "~" is escaped even though it is unreserved, and
    // both bytes of a double-byte character are escaped.
    EXPECT_EQ(UrlEncode(" ", true), "+");
    EXPECT_EQ(UrlEncode(" ", false), "%20");
    EXPECT_EQ(UrlEncode("a-Z_.9~", false), "a-Z_.9%7E");
    EXPECT_EQ(UrlEncode("中&=", true), "%D6%D0%26%3D");
    EXPECT_EQ(UrlEncode(kTrailBackslash, true), "%81%5C");
}

TEST(TextHelpersTest, EscapeMarkedSegments) {
    const std::string start = "w:dest=\"";
    const std::string end = "\">";
    // Only text between the start and end markers is escaped. The "&" in the link text outside
    // them stays.
    EXPECT_EQ(EscapeMarkedSegments("<w:hlink w:dest=\"a?x=1&y=<2>\">t & u</w:hlink>", start, end),
              "<w:hlink w:dest=\"a?x=1&amp;y=&lt;2&gt;\">t & u</w:hlink>");
    EXPECT_EQ(EscapeMarkedSegments("w:dest=\"a&b\">x w:dest=\"c&d\">", start, end),
              "w:dest=\"a&amp;b\">x w:dest=\"c&amp;d\">");
    // Without an end marker, the segment runs to the text's end. The "&" before the start marker
    // stays.
    EXPECT_EQ(EscapeMarkedSegments("& w:dest=\"a&b", start, end), "& w:dest=\"a&amp;b");
    EXPECT_EQ(EscapeMarkedSegments("no & markers", start, end), "no & markers");
}

// The two meta lines and the newline after them are cut, so the text begins at the first record.
// Text without them, or empty text, comes back unchanged.
TEST(TextHelpersTest, StripDbnameCountMeta) {
    const std::string head = "<meta name=\"TotalHitRec\" content=\"3\">"
                             "<meta name=\"DbnameCount\" content=\"MDS_qikan=2,MDS_XueWei=1,\">";
    EXPECT_EQ(StripDbnameCountMeta(head + "\n<REC><a>x</a></REC>"), "<REC><a>x</a></REC>");
    EXPECT_EQ(StripDbnameCountMeta("<REC>plain</REC>"), "<REC>plain</REC>");
    EXPECT_EQ(StripDbnameCountMeta(""), "");
}

TEST(TextHelpersTest, GetXmlTagValues) {
    struct Case {
        std::string xml, tag, expected;
    };
    // Values are joined with "%". Text before the XML declaration is skipped and values are
    // trimmed. Text that does not parse, an empty tag name, empty text or an absent tag all give
    // empty.
    const std::vector<Case> cases = {
        {"<?xml version=\"1.0\"?><r><t></t><t>a</t><t/><t>b</t></r>", "t", "a%%b"},
        {"junk<?xml version=\"1.0\"?><r><t> x </t><t><u>y</u>z</t></r>", "t", "x%y"},
        {"<r><result>中文</result></r>", "result", "中文"},
        {"<r><t>a</t>", "t", ""}, // does not load
        {"<r><t>a</t></r>", "", ""},
        {"", "t", ""},
        {"<r><t>a</t></r>", "none", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(GetXmlTagValues(c.xml, c.tag), c.expected) << c.xml;
}

// Both functions must agree on every case. "$1", "\\1" and "$$" in the replacement are inserted as
// written, not expanded. Matches count only at character starts, so "ab" does not match the trail
// 'a' followed by "b". An empty match advances one character, so "x*" on "ab" gives "-a-b-".
TEST(TextHelpersTest, RegexReplaceInsertsTheReplacementLiterally) {
    struct Case {
        std::string text, pattern, replacement, expected;
    };
    const std::vector<Case> cases = {
        {"a.aspx?q=1 b.aspx?q=2",
         "aspx\\?q=", "aspx?src=ID&amp;q=", "a.aspx?src=ID&amp;q=1 b.aspx?src=ID&amp;q=2"},
        {"<div id=k1>old</div>", "(<div id=k1>).*(</div>)", "$1 \\1 $$", "$1 \\1 $$"},
        {"nothing here", "aspx\\?q=", "x", "nothing here"},
        {"abc", "(", "x", "abc"}, // an invalid pattern leaves the text
        {kTrailBackslash + "x\\x", "\\\\x", "!", kTrailBackslash + "x!"},
        {kTrailCaret + "a^a", "\\^a", "", kTrailCaret + "a"},
        {kTrailA + "b", "ab", "-", kTrailA + "b"},
        {"ab", "x*", "-", "-a-b-"}, // empty matches move on
    };
    for (const Case& c : cases) {
        EXPECT_EQ(RegexReplace(c.text, c.pattern, c.replacement), c.expected) << c.pattern;
        EXPECT_EQ(RegexReplaceText(c.text, c.pattern, c.replacement), c.expected) << c.pattern;
    }
}

// The file lives in a temporary folder of its own. Read gives "<missing>" for an absent file, so a
// comparison fails visibly instead of matching empty text.
class RegexReplaceInFileTest : public ::testing::Test {
protected:
    void Write(const std::string& content) { ASSERT_TRUE(WriteFileBytes(file_, content)); }
    std::string Read() const { return ReadFileBytes(file_).value_or("<missing>"); }
    test::TempDir dir_;
    std::string file_ = dir_.path() + "saved.htm";
};

// The prefix is tried first, and when it matches, only prefixed occurrences change: the bare name
// in the paragraph stays, and "$1" is inserted as written.
TEST_F(RegexReplaceInFileTest, PrefixedPathIsPreferredOverTheBarePattern) {
    Write("<embed src=\"TempRpt1_files/KorimChart.swf\">\r\n<p>KorimChart.swf</p>\r\n");
    ASSERT_TRUE(RegexReplaceInFile(file_, "KorimChart.swf", "my $1 report_files/KorimChart.swf",
                                   "TempRpt1_files"));
    EXPECT_EQ(Read(), "<embed src=\"my $1 report_files/KorimChart.swf\">\r\n"
                      "<p>KorimChart.swf</p>\r\n");
}

// When the prefixed form matches nothing, every bare occurrence is replaced.
TEST_F(RegexReplaceInFileTest, BarePatternWhenThePrefixedOneDoesNotMatch) {
    Write("a KorimChart.swf\r\nb KorimChart.swf\r\n");
    ASSERT_TRUE(RegexReplaceInFile(file_, "KorimChart.swf", "x/K.swf", "Other_files"));
    EXPECT_EQ(Read(), "a x/K.swf\r\nb x/K.swf\r\n");
}

// An invalid pattern returns false and the file stays byte for byte. A file that does not exist
// also returns false.
TEST_F(RegexReplaceInFileTest, FailuresLeaveTheFile) {
    Write("a (b\r\n");
    EXPECT_FALSE(RegexReplaceInFile(file_, "(b", "x", "a "));
    EXPECT_EQ(Read(), "a (b\r\n");
    EXPECT_FALSE(RegexReplaceInFile(dir_.path() + "missing.htm", "a", "b", ""));
}

} // namespace
} // namespace korim
