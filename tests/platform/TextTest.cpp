/*
 * Tests for GBK-aware text helpers. They cover conversion to and from UTF-8, character bounds in
 * text where trail bytes can equal ASCII marker bytes, Delphi-style string functions with 1-based
 * positions, case-insensitive comparison and sort order, search, replace and split, parsing and
 * formatting of numbers, and percent encoding. Slow reference versions of the character-start walk
 * and of Pos are checked against the real ones on random texts, and a timing test guards against
 * quadratic searching.
 */
#include "platform/Text.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <ctime>
#include <limits>
#include <random>
#include <vector>

using namespace korim;

namespace {

// Characters whose trail byte is an ASCII marker byte. Literals are compiled
// to GBK, so the source shows the characters themselves.
constexpr const char* kBackslashTrail = "乗"; // 81 5C
constexpr const char* kCaretTrail = "乛";     // 81 5E
constexpr const char* kAtTrail = "丂";        // 81 40
constexpr const char* kLowerATrail = "乤";    // 81 61
constexpr const char* kUpperATrail = "丄";    // 81 41
constexpr const char* kBracketTrail = "乚";   // 81 5D

} // namespace

// The other tests rely on these byte values, so a build that encodes literals differently fails
// here first.
TEST(Utf8, LiteralsAreGbk) {
    EXPECT_EQ(std::string(kBackslashTrail), "\x81\x5C");
    EXPECT_EQ(std::string(kCaretTrail), "\x81\x5E");
    EXPECT_EQ(std::string(kAtTrail), "\x81\x40");
    EXPECT_EQ(std::string(kLowerATrail), "\x81\x61");
    EXPECT_EQ(std::string(kUpperATrail), "\x81\x41");
    EXPECT_EQ(std::string(kBracketTrail), "\x81\x5D");
}

// Utf8Encode turns GBK into UTF-8, and Utf8Decode turns it back without loss.
TEST(Utf8, RoundTripsGbkText) {
    const std::string gbk = "提示 abc 乗\\";
    EXPECT_EQ(Utf8Encode("提示 abc"), "\xE6\x8F\x90\xE7\xA4\xBA abc");
    EXPECT_EQ(Utf8Decode(Utf8Encode(gbk)), gbk);
}

// Invalid UTF-8 anywhere yields an empty result. A valid character that CP936 lacks becomes "?"
// while the rest of the text is kept.
TEST(Utf8, DecodeIsStrictAndReplacesMissingCharacters) {
    const struct {
        const char* utf8;
        const char* gbk;
    } cases[] = {
        {"\xC3\x28", ""},            // broken sequence
        {"abc\xE6\x8F", ""},         // truncated
        {"\xC0\xAF", ""},            // overlong "/"
        {"\xE0\x80\xAF", ""},        // overlong, three bytes
        {"\xED\xA0\x80", ""},        // surrogate
        {"\xF4\x90\x80\x80", ""},    // beyond U+10FFFF
        {"\xF0\x9F\x98\x80x", "?x"}, // emoji: CP936 lacks it
        {"", ""},
        {"a\xE4\xB9\x97\\", "a乗\\"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Utf8Decode(c.utf8), c.gbk) << c.utf8;
}

TEST(Utf8, EncodeReplacesDamagedGbk) {
    // A damaged GBK byte becomes "?". The blank after a lone lead byte is not a trail byte, so it
    // survives.
    EXPECT_EQ(Utf8Encode("a\x81"), "a?"); // lead byte cut off at the end
    EXPECT_EQ(Utf8Encode("\x81"
                         "\x20"
                         "b"),
              "? b"); // no trail: the blank survives
}

TEST(GbkStructure, CharacterStartsLengthsAndCuts) {
    const std::string s =
        std::string("a") + kBackslashTrail + "\\" + kCaretTrail; // a 81 5C 5C 81 5E
    // Starts are judged from byte 0. Bytes 2 and 5 are trail bytes, and IsCharStart is false at
    // the end position 6.
    EXPECT_TRUE(IsCharStart(s, 0));
    EXPECT_TRUE(IsCharStart(s, 1));
    EXPECT_FALSE(IsCharStart(s, 2));
    EXPECT_TRUE(IsCharStart(s, 3));
    EXPECT_FALSE(IsCharStart(s, 5));
    EXPECT_FALSE(IsCharStart(s, 6));
    EXPECT_EQ(CharLength(s), 4u);
    // A lone lead byte counts as one character, and so does a lead byte followed by a blank.
    EXPECT_EQ(CharLength("\x81"), 1u);
    EXPECT_EQ(CharLength("\x81"
                         "\x20"),
              2u);

    // CutBytes keeps at most max bytes without splitting a character. max 2 gives "a" because byte
    // 2 is the trail of 乗, and max 5 stops before 乛, which needs bytes 4 and 5.
    const struct {
        size_t max;
        std::string expected;
    } cuts[] = {{0, ""},
                {1, "a"},
                {2, "a"},
                {3, std::string("a") + kBackslashTrail},
                {5, std::string("a") + kBackslashTrail + "\\"},
                {6, s},
                {99, s}};
    for (const auto& c : cuts)
        EXPECT_EQ(CutBytes(s, c.max), c.expected) << c.max;

    EXPECT_FALSE(HasDoubleByteChars("abc \\ ~"));
    EXPECT_FALSE(HasDoubleByteChars(""));
    EXPECT_TRUE(HasDoubleByteChars("x提y"));
    EXPECT_FALSE(HasDoubleByteChars("\x80\xFF")); // not lead bytes of GBK
}

// Trim removes blanks and control bytes, but a full-width blank is a double-byte character and
// stays.
TEST(DelphiBasics, TrimRemovesControlBytesAndBlanksOnly) {
    EXPECT_EQ(Trim("\t\r\n a b \x01"), "a b");
    EXPECT_EQ(TrimLeft("  a "), "a ");
    EXPECT_EQ(TrimRight("  a "), "  a");
    EXPECT_EQ(Trim("　x　"), "　x　"); // the full-width blank is a character
    EXPECT_EQ(Trim(" \t "), "");
}

// Pos returns a 1-based position, or 0 when nothing is found. A match must start and end on
// character bounds judged from byte 0, wherever from points. In "\x81\x81\x5C" the first two bytes
// form one character, so the lone 5C at 3 matches "\\" while 81 5C at 2 would straddle a bound.
TEST(DelphiBasics, PosFindsMarkersOnlyAtCharacterStarts) {
    const struct {
        std::string sub, s;
        size_t from, expected;
    } cases[] = {
        {"\\", std::string(kBackslashTrail) + "\\", 1, 3},
        {"\\", std::string(kBackslashTrail) + "\\", 2, 3}, // from a trail byte
        {"^a", std::string(kCaretTrail) + "a^a", 1, 4},
        {"@", std::string(kAtTrail) + "@", 1, 3},
        {"a", std::string(kLowerATrail) + "a", 1, 3},
        {"]", std::string("[") + kBracketTrail + "]", 1, 4},
        {kBackslashTrail, std::string("a") + kBackslashTrail, 1, 2},
        {kBackslashTrail, "\x81\x81\x5C", 1, 0}, // 81 5C straddles two characters
        {"\\", "\x81\x81\x5C", 1, 3},
        {"x\x81", std::string("x") + kBackslashTrail, 1, 0}, // would cut 乗 in two
        {"x\x81", "x\x81", 1, 1},
        {"b", "abcb", 3, 4},
        {"b", "abc", 0, 2}, // below 1 counts as 1
        {"b", "abc", 4, 0}, // beyond the end
        {"", "abc", 1, 0},
        {"abcd", "abc", 1, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Pos(c.sub, c.s, c.from), c.expected) << c.sub << " in " << c.s;
}

// Character starts found the slow, sure way: walking from byte 0.
std::vector<bool> CharStartsFromByteZero(const std::string& s) {
    // A lead byte followed by a valid trail byte takes two bytes; any other byte takes one. The
    // end position is always a start, so a match may end at s.size().
    std::vector<bool> starts(s.size() + 1, false);
    for (size_t i = 0; i < s.size();) {
        starts[i] = true;
        const bool pair = IsGbkLeadByte(static_cast<unsigned char>(s[i])) && i + 1 < s.size() &&
                          IsGbkTrailByte(static_cast<unsigned char>(s[i + 1]));
        i += pair ? 2 : 1;
    }
    starts[s.size()] = true;
    return starts;
}

// Pos as the rule states it: a match starts and ends at character bounds.
size_t ReferencePos(const std::string& sub, const std::string& s, size_t from) {
    // from is clamped to at least 1, and every byte position from from-1 onward is tried, checking
    // that both ends of the match are starts.
    from = std::max<size_t>(from, 1);
    if (sub.empty())
        return 0;
    const std::vector<bool> starts = CharStartsFromByteZero(s);
    for (size_t p = from - 1; p + sub.size() <= s.size(); ++p) {
        if (starts[p] && starts[p + sub.size()] && s.compare(p, sub.size(), sub) == 0)
            return p + 1;
    }
    return 0;
}

// Texts of lead-range bytes, trail bytes that are ASCII markers, lone bytes
// that end runs, and markers cut from them: every way a start can fall into
// the middle of a run of double-byte characters.
TEST(DelphiBasics, PosAgreesWithAWalkFromByteZero) {
    const char alphabet[] = {'\x81', '\xB0', '\xA1', '\xFE', '\\', '@',
                             'a',    '%',    '\x7F', '\xFF', ' '};
    // The fixed seed makes any failure repeatable.
    std::mt19937 random(20240611);
    auto pick = [&](size_t n) { return static_cast<size_t>(random() % n); };
    for (int round = 0; round < 200; ++round) {
        std::string s;
        // Texts are 1 to 40 bytes long. Four markers are cut from the text at random places, each
        // 1 to 3 bytes long, or shorter near the end.
        const size_t length = 1 + pick(40);
        for (size_t i = 0; i < length; ++i)
            s += alphabet[pick(sizeof alphabet)];
        std::vector<std::string> markers = {"\\", "@", "%", "\xB0\xA1", "\x81", "a%"};
        for (int k = 0; k < 4; ++k) {
            const size_t at = pick(s.size());
            markers.push_back(s.substr(at, 1 + pick(3)));
        }
        for (const std::string& marker : markers) {
            // One searcher per marker is asked with rising starts from 0 to size+1, so its saved
            // position must give the same answers as a fresh Pos.
            TextSearcher growing(s);
            for (size_t from = 0; from <= s.size() + 1; ++from) {
                const size_t expected = ReferencePos(marker, s, from);
                ASSERT_EQ(Pos(marker, s, from), expected)
                    << "text " << ::testing::PrintToString(s) << " marker "
                    << ::testing::PrintToString(marker) << " from " << from;
                ASSERT_EQ(growing.Pos(marker, from), expected) << from;
            }
            // Starts that jump backwards make the searcher find its bearings anew.
            TextSearcher jumping(s);
            for (size_t k = 0; k < 20; ++k) {
                // Random starts include 0 and size+1, and they may move backwards between calls.
                const size_t from = pick(s.size() + 2);
                ASSERT_EQ(jumping.Pos(marker, from), ReferencePos(marker, s, from)) << from;
            }
        }
        for (size_t i = 0; i < s.size(); ++i)
            ASSERT_EQ(IsCharStart(s, i), CharStartsFromByteZero(s)[i]) << i;
    }
}

// A reply of several megabytes: loops that search it again and again from
// growing starts read it once. Quadratic work would take minutes here.
TEST(DelphiBasics, RepeatedSearchesThroughMegabytesStayLinear) {
    std::string ascii, doubleByte;
    // Each text grows to at least 2 MiB.
    while (ascii.size() < (2u << 20))
        ascii += "<item>科技文献 abc</item>%";
    while (doubleByte.size() < (2u << 20))
        doubleByte += "科技文献检索，"; // one run of double-byte characters

    // Processor time, so that tests running beside this one do not count.
    const std::clock_t start = std::clock();
    size_t found = 0;
    // Pos is 1-based, so p+1 resumes at the byte right after a one-byte "%".
    for (size_t p = Pos("%", ascii); p != 0; p = Pos("%", ascii, p + 1))
        ++found;
    EXPECT_EQ(found, FindAll(ascii, "%").size());

    TextSearcher search(doubleByte);
    found = 0;
    // "，" takes two bytes, so p+2 resumes right after it.
    for (size_t p = search.Pos("，"); p != 0; p = search.Pos("，", p + 2))
        ++found;
    EXPECT_EQ(found, FindAll(doubleByte, "，").size());
    // std::clock counts processor time. The limit is 3 seconds for all four scans.
    EXPECT_LT(static_cast<double>(std::clock() - start) / CLOCKS_PER_SEC, 3.0);
}

TEST(DelphiBasics, PosIFoldsAsciiLettersButNeverTrailBytes) {
    EXPECT_EQ(PosI("<font color=red>", "x<FONT COLOR=RED>"), 2u);
    // The 61 trail byte inside 乤 cannot start a match, so "A" is found only at 3.
    EXPECT_EQ(PosI("A", std::string(kLowerATrail) + "a"), 3u);
    EXPECT_EQ(PosI(kUpperATrail, kLowerATrail), 0u); // 81 41 vs 81 61: two characters
    EXPECT_EQ(PosI("^A", std::string(kCaretTrail) + "a"), 0u);
}

// Like Delphi's Copy: an index below 1 counts as 1, a count past the end is clipped, a count of
// zero or less gives "", and an index past the end gives "". The largest long long count shows
// that index plus count does not overflow.
TEST(DelphiBasics, CopyClipsLikeDelphi) {
    const long long big = std::numeric_limits<long long>::max();
    const struct {
        long long index, count;
        const char* expected;
    } cases[] = {{1, 2, "ab"}, {0, 2, "ab"}, {-5, 2, "ab"}, {2, 100, "bc"},  {4, 1, ""},
                 {9, 1, ""},   {2, -1, ""},  {2, 0, ""},    {1, big, "abc"}, {3, big, "c"}};
    for (const auto& c : cases)
        EXPECT_EQ(Copy("abc", c.index, c.count), c.expected) << c.index << "," << c.count;
    // CopyFrom returns the rest of the text from a 1-based index, and "" past the end.
    EXPECT_EQ(CopyFrom("abc", 2), "bc");
    EXPECT_EQ(CopyFrom("abc", 5), "");
}

TEST(DelphiBasics, CaseFoldingTouchesAsciiLettersOnly) {
    // Only ASCII bytes change case. The trail bytes of 乤 and 丄 stay as they are.
    const std::string mixed = std::string("a") + kLowerATrail + "b" + kUpperATrail + "z";
    EXPECT_EQ(UpperCase(mixed), std::string("A") + kLowerATrail + "B" + kUpperATrail + "Z");
    EXPECT_EQ(LowerCase(mixed), std::string("a") + kLowerATrail + "b" + kUpperATrail + "z");
    EXPECT_TRUE(SameText("K8.1", "k8.1"));
    EXPECT_FALSE(SameText(kLowerATrail, kUpperATrail));
    EXPECT_FALSE(SameText("ab", "abc"));
}

TEST(DelphiBasics, CompareTextIsTheSortOrder) {
    // Each pair in ascending order.
    const struct {
        std::string low, high;
    } ordered[] = {
        {"abc", "ABD"},
        {"a", "_"},              // letters fold to upper case: "_" (5F) after "A" (41)
        {"k3.1.1=", "k3.1.1=x"}, // a prefix first: an empty content before a value
        {"k1=", "k1_J="},
        {"Z", "啊"},      // ASCII before double-byte characters
        {"啊", "不"},     // GB2312 level 1 by pinyin: a < bu
        {"北京", "上海"}, // bei < shang
        {kUpperATrail, kLowerATrail},
    };
    for (const auto& o : ordered) {
        EXPECT_LT(CompareText(o.low, o.high), 0) << o.low << " < " << o.high;
        EXPECT_GT(CompareText(o.high, o.low), 0) << o.high << " > " << o.low;
    }
    // CompareText returns 0 for texts that differ only in ASCII case, and for two empty texts.
    EXPECT_EQ(CompareText("ABC", "abc"), 0);
    EXPECT_EQ(CompareText("", ""), 0);
}

TEST(DelphiBasics, StartsAndEndsTextIgnoreCaseAtCharacterBounds) {
    EXPECT_TRUE(StartsText("AB", "abc"));
    EXPECT_FALSE(StartsText("abcd", "abc"));
    EXPECT_TRUE(StartsText("", "abc"));
    // "x\x81" would end inside 乗, so it is not a prefix of x乗.
    EXPECT_FALSE(StartsText("x\x81", std::string("x") + kBackslashTrail));
    EXPECT_TRUE(EndsText("B", "aB"));
    EXPECT_TRUE(EndsText(".HTM", "TempRpt20240101.htm"));
    // The 5C byte inside 乗 is a trail byte, so the text does not end in "\\".
    EXPECT_FALSE(EndsText("\\", kBackslashTrail));
    EXPECT_TRUE(EndsText("\\", std::string(kBackslashTrail) + "\\"));
}

// Matches count only at character starts, and ignoreCase folds ASCII letters. Matching runs left
// to right without overlap, so "aa" in "aaa" gives "ba". An empty search text leaves the text
// unchanged. In caret+"a" the "^" is the trail of 乛, so "^a" is not found.
TEST(ReplaceFindSplit, ReplaceNeverMatchesAtTrailBytes) {
    const std::string bs = kBackslashTrail, caret = kCaretTrail, at = kAtTrail;
    const struct {
        std::string s, from, to;
        bool ignoreCase;
        std::string all, first;
    } cases[] = {
        {bs + "\\" + bs + "\\", "\\", "/", false, bs + "/" + bs + "/", bs + "/" + bs + "\\"},
        {caret + "^a^A", "^a", "", false, caret + "^A", caret + "^A"},
        {caret + "^a^A", "^a", "", true, caret, caret + "^A"},
        {caret + "a", "^a", "-", true, caret + "a", caret + "a"},
        {at + "@@", "@", "#", false, at + "##", at + "#@"},
        {"aaa", "aa", "b", false, "ba", "ba"},
        {"abc", "", "x", false, "abc", "abc"},
        {"a~^~b~^~", "~^~", "+", false, "a+b+", "a+b~^~"},
        {"x<FONT COLOR=RED>y</font>", "</FONT>", "", true, "x<FONT COLOR=RED>y",
         "x<FONT COLOR=RED>y"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ReplaceAll(c.s, c.from, c.to, c.ignoreCase), c.all) << c.s;
        EXPECT_EQ(ReplaceFirst(c.s, c.from, c.to, c.ignoreCase), c.first) << c.s;
    }
}

// FindAll returns 0-based byte offsets, unlike Pos, and its matches never overlap.
TEST(ReplaceFindSplit, FindAllGivesNonOverlappingCharacterStarts) {
    const std::string bs = kBackslashTrail;
    EXPECT_EQ(FindAll(bs + "\\" + bs + "\\", "\\"), (std::vector<size_t>{2, 5}));
    EXPECT_EQ(FindAll("aaaa", "aa"), (std::vector<size_t>{0, 2}));
    EXPECT_EQ(FindAll("abAB", "ab", true), (std::vector<size_t>{0, 2}));
    EXPECT_TRUE(FindAll("abc", "").empty());
    EXPECT_TRUE(FindAll(kCaretTrail, "^").empty());
}

// Split keeps empty pieces. An empty text gives one empty piece, and an empty separator gives the
// whole text. Join rebuilds each text from its pieces.
TEST(ReplaceFindSplit, SplitKeepsEmptyPiecesAndSkipsTrailBytes) {
    const std::string bs = kBackslashTrail, at = kAtTrail;
    const struct {
        std::string s, sep;
        std::vector<std::string> parts;
    } cases[] = {
        {"a" + bs + "\\b\\", "\\", {"a" + bs, "b", ""}},
        {"", ",", {""}},
        {"a,,b", ",", {"a", "", "b"}},
        {at + "@x", "@", {at, "x"}},
        {"x" + std::string(kCaretTrail) + "~^~y", "~^~", {"x" + std::string(kCaretTrail), "y"}},
        {"abc", "", {"abc"}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Split(c.s, c.sep), c.parts) << c.s;
        EXPECT_EQ(Join(c.parts, c.sep), c.s) << c.s;
    }
}

// Leading blanks are accepted, but trailing blanks and a leading tab are not. "$", "0x" and "x"
// start hexadecimal digits. A decimal value beyond the int range falls back to the default, while
// hexadecimal up to 32 bits wraps, so "$FFFFFFFF" is -1. A prefix with no digits falls back to the
// default.
TEST(Numbers, StrToIntDefFollowsDelphiVal) {
    const struct {
        const char* s;
        int expected;
    } cases[] = {
        {"12", 12},
        {" 12", 12},
        {"12 ", -9},
        {"\t12", -9},
        {"+7", 7},
        {"-7", -7},
        {"$1F", 31},
        {"0x1f", 31},
        {"x10", 16},
        {"-$10", -16},
        {"2147483647", 2147483647},
        {"2147483648", -9},
        {"-2147483648", std::numeric_limits<int>::min()},
        {"$FFFFFFFF", -1},
        {"$100000000", -9},
        {"", -9},
        {"-", -9},
        {"1.5", -9},
        {"12abc", -9},
        {"0x", -9},
        {"007", 7},
    };
    for (const auto& c : cases)
        EXPECT_EQ(StrToIntDef(c.s, -9), c.expected) << c.s;
}

TEST(Numbers, StrToInt64DefCoversTheWholeRange) {
    EXPECT_EQ(StrToInt64Def("9223372036854775807", 0), std::numeric_limits<long long>::max());
    EXPECT_EQ(StrToInt64Def("-9223372036854775808", 0), std::numeric_limits<long long>::min());
    // One past the largest long long falls back to the default.
    EXPECT_EQ(StrToInt64Def("9223372036854775808", 5), 5);
    EXPECT_EQ(StrToInt64Def("4294967296", 0), 4294967296LL);
    EXPECT_EQ(IntToStr(-4294967296LL), "-4294967296");
}

// Only "." is read as the decimal point, whatever the locale. Blanks around the number are
// accepted. Overflow, "inf", and texts with no digits on either side of "." fall back to the
// default.
TEST(Numbers, StrToFloatDefIsLocaleFree) {
    const struct {
        const char* s;
        double expected;
    } cases[] = {
        {"1.5", 1.5}, {" -2.5e3 ", -2500}, {".5", 0.5}, {"5.", 5},     {"+3", 3},
        {"1,5", -1},  {"abc", -1},         {"", -1},    {"1e400", -1}, {"inf", -1},
        {"1e", -1},   {".", -1},           {"--1", -1},
    };
    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ(StrToFloatDef(c.s, -1), c.expected) << c.s;
}

// Exact halves go to the even neighbour: 2.5 gives 2 and 13.5 gives 14. 400*0.754 is about 301.6,
// which rounds to 302. NaN gives 0.
TEST(Numbers, DelphiRoundGoesHalfToEven) {
    const struct {
        double v;
        long long expected;
    } cases[] = {{0.5, 0},           {1.5, 2},   {2.5, 2},   {-0.5, 0},
                 {-1.5, -2},         {2.4, 2},   {2.6, 3},   {-2.6, -3},
                 {400 * 0.754, 302}, {12.5, 12}, {13.5, 14}, {std::nan(""), 0}};
    for (const auto& c : cases)
        EXPECT_EQ(DelphiRound(c.v), c.expected) << c.v;
}

// The stored binary value is rounded, and an exact half goes away from zero. 0.125 is exact, so it
// gives 0.13. 0.005 is stored slightly above the half, so it gives 0.01. A result that rounds to
// zero is printed without a sign, negative decimals count as 0, and NaN prints "NAN".
TEST(Numbers, FormatFloatRoundsLikeDelphiFormat) {
    const struct {
        double v;
        int decimals;
        const char* expected;
    } cases[] = {
        {0.125, 2, "0.13"},                       // an exact half goes away from zero
        {2.675, 2, "2.67"},                       // 2.67499999... in binary
        {1.005, 2, "1.00"},  {-0.001, 2, "0.00"}, // no "-0.00"
        {0.005, 2, "0.01"},  {0.0049, 2, "0.00"},
        {1234.5, 0, "1235"}, {2.5, 0, "3"},
        {99.5, 0, "100"},    {9.96, 1, "10.0"},
        {302, 2, "302.00"},  {-3.14159, 3, "-3.142"},
        {0, 2, "0.00"},      {1e20, 1, "100000000000000000000.0"},
        {7, -1, "7"},        {std::nan(""), 2, "NAN"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FormatFloat(c.v, c.decimals), c.expected) << c.v;
}

// At most 15 significant digits are shown, so 0.1+0.2 prints 0.3 and 1/3 prints fifteen threes.
// Exponent form appears for 1e15 and above and for 1.5e-6, but not for 0.00001.
TEST(Numbers, FloatToStrUsesGeneralFormat) {
    const struct {
        double v;
        const char* expected;
    } cases[] = {
        {0, "0"},
        {0.1, "0.1"},
        {0.1 + 0.2, "0.3"},
        {1.0 / 3, "0.333333333333333"},
        {-2.5, "-2.5"},
        {100, "100"},
        {30.2, "30.2"},
        {123456789012345.0, "123456789012345"},
        {1e15, "1E15"},
        {1e20, "1E20"},
        {0.00001, "0.00001"},
        {1.5e-6, "1.5E-6"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FloatToStr(c.v), c.expected) << c.v;
}

TEST(PercentEncoding, EncodesRefusedBytesAndDecodesTheirDigits) {
    const auto keepLetters = [](unsigned char c) { return c >= 'a' && c <= 'z'; };
    // Each byte the predicate refuses becomes "%" followed by two capital hex digits.
    EXPECT_EQ(PercentEncode("ab c/\xD6\xD0", keepLetters), "ab%20c%2F%D6%D0");
    // With the third argument true, a blank becomes "+", so a literal "+" has to be encoded.
    EXPECT_EQ(PercentEncode("a b+", keepLetters, true), "a+b%2B");
    EXPECT_EQ(PercentEncode("", keepLetters), "");

    struct Case {
        std::string text;
        bool plusAsBlank;
        std::string decoded;
    };
    // Only "%" followed by two hex digits, of either case, is decoded, and anything else is kept
    // as written. In "%%41" the first "%" has no digits after it, so it stays and "%41" becomes
    // "A".
    const std::vector<Case> cases = {
        {"a%20b%2f%2F", false, "a b//"},
        {"a+b%2B", false, "a+b+"},
        {"a+b%2B", true, "a b+"},
        {"%D6%D0", false, "\xD6\xD0"},
        {"100%", false, "100%"},     // no digits after it
        {"%4", false, "%4"},         // one digit only
        {"%zz%4g", false, "%zz%4g"}, // no hexadecimal digits
        {"%%41", false, "%A"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PercentDecode(c.text, c.plusAsBlank), c.decoded) << c.text;
}

TEST(Numbers, HexDigits) {
    // HexByte always gives two capital digits, keeping the leading zero.
    EXPECT_EQ(HexByte(0x0A), "0A");
    EXPECT_EQ(HexByte(0xFE), "FE");
    EXPECT_EQ(HexDigitValue('f'), 15);
    EXPECT_EQ(HexDigitValue('A'), 10);
    // A byte that is not a hex digit gives -1.
    EXPECT_EQ(HexDigitValue('g'), -1);
}
