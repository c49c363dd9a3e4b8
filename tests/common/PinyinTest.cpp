/*
 * Checks the pinyin table and the two converters built on it. The table tests pin the numbering of
 * kPinyinSyllables and which cells of kPinyinReadings may hold a syllable number. The GbkToPinyin
 * tests feed GBK bytes with flags and a length cap and compare the whole output. The NameToPinyin
 * tests check how a name is split and trimmed. A seeded random run then drives both converters
 * with arbitrary bytes and checks only bounds on what they return.
 */
#include "common/expr/Pinyin.h"
#include "common/expr/PinyinTable.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>

using namespace korim;

namespace {

// One GbkToPinyin call and its exact expected output. In the cases below, flags 0 gives first
// letters only, bit 1 gives whole readings, bit 2 puts "?" for a code with no reading, and bit 4
// keeps other single bytes.
struct PinyinCase {
    const char* text;
    int flags;
    int maxLength;
    const char* expected;
};

// The input is printed as an escaped string, so a failing case built from raw bytes shows which
// bytes it had.
void ExpectCases(const std::vector<PinyinCase>& cases) {
    for (const PinyinCase& c : cases)
        EXPECT_EQ(GbkToPinyin(c.text, c.flags, c.maxLength), c.expected)
            << "text bytes " << ::testing::PrintToString(std::string(c.text)) << ", flags "
            << c.flags << ", max " << c.maxLength;
}

} // namespace

TEST(PinyinTable, SyllablesAreNumberedAlphabeticallyWithAFixedTail) {
    EXPECT_STREQ(kPinyinSyllables[1], "a");
    EXPECT_STREQ(kPinyinSyllables[2], "ai");
    EXPECT_STREQ(kPinyinSyllables[3], "an");
    EXPECT_STREQ(kPinyinSyllables[4], "ang");
    EXPECT_STREQ(kPinyinSyllables[5], "ao");
    EXPECT_STREQ(kPinyinSyllables[6], "ba");
    // Numbers 1 to 393 are in strict alphabetical order, 394 is the empty syllable, and the eleven
    // from 395 on are a tail outside that order.
    EXPECT_STREQ(kPinyinSyllables[393], "zuo");
    EXPECT_STREQ(kPinyinSyllables[394], "");
    const char* tail[] = {"ei", "m", "n", "dia", "cen", "nou", "jv", "qv", "xv", "lv", "nv"};
    for (int i = 0; i < 11; ++i)
        EXPECT_STREQ(kPinyinSyllables[395 + i], tail[i]);
    for (int n = 1; n <= kPinyinSyllableCount; ++n) {
        const char* s = kPinyinSyllables[n];
        // Every syllable, tail included, is at most six lowercase letters; the empty one passes
        // both checks trivially.
        EXPECT_LE(std::strlen(s), 6u) << n;
        for (const char* p = s; *p; ++p)
            EXPECT_TRUE(*p >= 'a' && *p <= 'z') << n;
        // Only the alphabetical block is compared with its predecessor; the tail would fail, since
        // "n" is followed by "dia".
        if (n > 1 && n <= 393) {
            EXPECT_LT(std::strcmp(kPinyinSyllables[n - 1], s), 0) << n;
        }
    }
}

TEST(PinyinTable, CoversTheHanCharactersAndLeavesSpecialRowsEmpty) {
    int covered = 0;
    for (int row = 0; row < kPinyinLeadCount; ++row)
        for (int column = 0; column < kPinyinTrailCount; ++column) {
            // A cell holds a syllable number, with 0 meaning no reading. No cell may name 394,
            // since that would be a reading that writes nothing.
            const int number = kPinyinReadings[row][column];
            ASSERT_LE(number, kPinyinSyllableCount);
            ASSERT_NE(number, 394);
            covered += number != 0;
        }
    // About 20745 readings: the GBK Han characters, less a few without any.
    EXPECT_GE(covered, 20600);
    EXPECT_LE(covered, 21003);
    // These are the rows the symbol test reads as numerals, full-width ASCII and Greek, so none of
    // their cells may hold a syllable.
    for (int lead : {0xA2, 0xA3, 0xA6})
        for (int column = 0; column < kPinyinTrailCount; ++column)
            EXPECT_EQ(kPinyinReadings[lead - kPinyinFirstLead][column], 0) << lead;
    for (int row = 0; row < kPinyinLeadCount; ++row)
        EXPECT_EQ(kPinyinReadings[row][0x7F - kPinyinFirstTrail], 0) << row;
}

TEST(GbkToPinyin, ReadsCharactersFromTheTable) {
    ExpectCases({
        {"啊", 1, 255, "a"},
        {"中", 1, 255, "zhong"},
        {"国", 1, 255, "guo"},
        {"数", 1, 255, "shu"},
        {"李", 1, 255, "li"},
        {"张", 1, 255, "zhang"},
        {"长", 1, 255, "zhang"},
        {"行", 1, 255, "hang"},
        {"绿", 1, 255, "lv"},
        {"女", 1, 255, "nv"},
        {"張", 1, 255, "zhang"}, // only in GBK, not in GB2312
        {"誠", 1, 255, "cheng"}, // trail byte "\"
        {"中国", 0, 255, "zg"},  // first letters only
        {"Wang 小明", 1, 255, "WANG xiaoming"},
    });
}

// Numerals become decimal digits, for example ⒛ gives "20". Full-width letters and digits map to
// ASCII, but punctuation such as ！ only appears when bit 4 keeps other characters. Greek letters
// become one or two capital Latin letters.
TEST(GbkToPinyin, SymbolsFullWidthLettersAndGreek) {
    ExpectCases({
        {"ⅰ", 1, 255, "1"},
        {"ⅹ", 1, 255, "10"},
        {"⒈", 1, 255, "1"},
        {"⒛", 1, 255, "20"},
        {"⑴", 1, 255, "1"},
        {"⒇", 1, 255, "20"},
        {"①", 1, 255, "1"},
        {"②", 1, 255, "2"},
        {"⑩", 1, 255, "10"},
        {"㈠", 1, 255, "1"},
        {"㈩", 1, 255, "10"},
        {"Ⅰ", 1, 255, "1"},
        {"Ⅻ", 1, 255, "12"},
        {"\xA2\xAB", 3, 255, ""},  // unassigned code of the symbol row
        {"\xA2\xA0", 3, 255, "?"}, // below the symbols
        {"\xA2\xA0", 1, 255, ""},
        {"ＡＢｃ１", 1, 255, "ABc1"}, // full-width ASCII is not upper-cased
        {"！", 1, 255, ""},
        {"！", 5, 255, "!"},
        {"\xA3\x80", 7, 255, "?"}, // not full-width ASCII: never a control byte
        {"\xA3\x80", 5, 255, ""},
        {"α", 1, 255, "A"},
        {"θ", 1, 255, "TH"},
        {"ψ", 1, 255, "PS"},
        {"Ω", 1, 255, "O"},
        {"ω", 1, 255, "O"},
        {"Χ", 0, 255, "KH"},
        {"\xA6\xB9", 3, 255, "?"}, // between the Greek ranges
        {"\xA6\xB9", 1, 255, ""},
    });
}

// The cap counts output bytes: "zhang" capped at 3 gives "zha". A cap of 0 or below, or negative
// flags, give an empty string.
TEST(GbkToPinyin, FlagsAndLength) {
    ExpectCases({
        {"、中", 1, 255, "zhong"}, // no reading: dropped
        {"、中", 3, 255, "?zhong"},
        {"a-b c", 1, 255, "AB C"},  // other single bytes dropped, blank kept
        {"a-b c", 5, 255, "A-B C"}, // kept with bit 2
        {"张", -1, 255, ""},
        {"张", 1, 3, "zha"},
        {"张", 1, 0, ""},
        {"张", 1, -5, ""},
        {"", 7, 255, ""},
    });
}

// Each case sits at an edge of the lead/trail index, so a lookup outside kPinyinReadings would
// show here. With bit 4, a lead byte without a trail is copied as it is.
TEST(GbkToPinyin, BytesOutsideTheIndexNeverReadOutsideIt) {
    ExpectCases({
        {"中\xD6", 1, 255, "zhong"}, // text ends with a lead byte
        {"中\xD6", 5, 255, "zhong\xD6"},
        {"\xD6"
         " 1",
         1, 255, " 1"},            // lead byte before a byte below 0x40
        {"\xFF\x41", 3, 255, "?"}, // lead byte 0xFF
        {"\xFF\x41", 1, 255, ""},
        {"\x81\x7F", 3, 255, "?"}, // trail byte 0x7F
        {"\xD6\xFF", 3, 255, "?"}, // trail byte 0xFF
        {"\xFE\xFE", 3, 255, "?"}, // last cell of the index
        {"\x80", 5, 255, "\x80"},  // below the lead bytes: single byte
    });
}

// A one-character given name runs on after the surname, a longer one is set off by a blank.
// Surrounding blanks are trimmed, a compound surname stays one word, and 单 takes its surname
// reading.
TEST(NameToPinyin, SplitsSurnameFromGivenName) {
    const std::vector<std::pair<const char*, const char*>> cases = {
        {"张小明", "zhang xiaoming"},
        {"欧阳小明", "ouyang xiaoming"},
        {"张三", "zhangsan"},
        {"  李四  ", "lisi"},
        {"单小明", "shan xiaoming"}, // surname reading
        {"", ""},
        {"   ", ""},
        {"Wang", "WANG"},
        // Six bytes, but a blank after two would cut 张 in half.
        {"a张bcd", "AzhangBCD"},
    };
    for (const auto& [name, expected] : cases)
        EXPECT_EQ(NameToPinyin(name), expected) << ::testing::PrintToString(std::string(name));
}

// A fixed seed makes a failure repeat. Inputs, flags from -1 to 7 and caps from -2 to 80 are drawn
// at random, and only bounds are checked.
TEST(GbkToPinyin, RandomBytesNeverBreakIt) {
    std::mt19937 random(20240607);
    std::uniform_int_distribution<int> byte(0, 255);
    std::uniform_int_distribution<int> length(0, 40);
    std::uniform_int_distribution<int> flagsOf(-1, 7);
    std::uniform_int_distribution<int> maxOf(-2, 80);
    for (int round = 0; round < 20000; ++round) {
        std::string text;
        for (int i = length(random); i > 0; --i)
            text += static_cast<char>(byte(random) | (byte(random) & 0x80)); // lean to high bytes
        const int flags = flagsOf(random);
        const int maxLength = maxOf(random);
        const std::string out = GbkToPinyin(text, flags, maxLength);
        // A negative cap acts as 0, so the output must then be empty.
        ASSERT_LE(static_cast<int>(out.size()), std::max(maxLength, 0));
        // Without the keep-others bit, only letters, digits, blanks and "?" may appear, whatever
        // bytes came in.
        if (flags >= 0 && !(flags & PinyinKeepOthers)) {
            for (char c : out) {
                ASSERT_TRUE((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                            (c >= '0' && c <= '9') || c == ' ' || c == '?')
                    << ::testing::PrintToString(text) << " flags " << flags;
            }
        }
        const std::string name = NameToPinyin(text);
        ASSERT_LE(name.size(), 255u);
    }
}
