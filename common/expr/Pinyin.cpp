/*
 * Turns GBK bytes into Latin letters. GbkToPinyin reads the text one byte or byte pair at a time.
 * A pair whose lead is at least 0x81 and whose second byte is at least 0x40 goes to
 * AppendDoubleByte, which handles the numbered-symbol, full-width ASCII and Greek rows itself and
 * looks every other character up in the reading index. NameToPinyin trims a name, puts a blank
 * after a three- or four-character name's surname and converts it with whole syllables.
 */
#include "common/expr/Pinyin.h"

#include "common/expr/PinyinTable.h"
#include "platform/Text.h"

#include <array>
#include <cstdint>

namespace korim {

namespace {

constexpr unsigned char NumberedSymbolLead = 0xA2;
constexpr unsigned char FullWidthAsciiLead = 0xA3;
constexpr unsigned char GreekLead = 0xA6;

// Row 0xA2: runs of numbered symbols (small roman, "1." forms, parenthesised,
// circled, parenthesised ideographic, capital roman), each counting from 1.
struct SymbolRun {
    unsigned char firstTrail;
    unsigned char lastTrail;
};
// Runs are inclusive and tried in order: trail 0xB3 falls in the second run and gives "3" (0xB3 -
// 0xB1 + 1). A trail between two runs appends nothing.
constexpr std::array<SymbolRun, 6> NumberedSymbolRuns{
    {{0xA1, 0xAA}, {0xB1, 0xC4}, {0xC5, 0xD8}, {0xD9, 0xE2}, {0xE5, 0xEE}, {0xF1, 0xFC}}};

// Row 0xA6: upper case at 0xA1.., lower case at 0xC1.., both alphabetical.
constexpr unsigned char GreekUpperFirst = 0xA1;
constexpr unsigned char GreekLowerFirst = 0xC1;
// One table serves both cases, so an upper-case letter and its lower-case partner give the same
// string: trails 0xA3 and 0xC3 both give "G".
constexpr std::array<const char*, 24> GreekLetters{"A", "B", "G", "D", "E",  "Z",  "E",  "TH",
                                                   "I", "K", "L", "M", "N",  "X",  "O",  "P",
                                                   "R", "S", "T", "U", "PH", "KH", "PS", "O"};

bool IsAsciiAlnum(unsigned char c) {
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

char AsciiUpper(unsigned char c) {
    return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : static_cast<char>(c);
}

// Syllable number of a character, 0 when the index has none; bytes outside the
// index (lead 0xFF, trail 0xFF) have none.
int ReadingOf(unsigned char lead, unsigned char trail) {
    // The offsets are signed, so a byte below the first lead or trail goes negative and fails the
    // range test instead of wrapping round.
    const int row = lead - kPinyinFirstLead;
    const int column = trail - kPinyinFirstTrail;
    if (row < 0 || row >= kPinyinLeadCount || column < 0 || column >= kPinyinTrailCount)
        return 0;
    const int number = kPinyinReadings[row][column];
    // A number above kPinyinSyllableCount counts as no reading, so kPinyinSyllables is only
    // indexed up to that count.
    return number <= kPinyinSyllableCount ? number : 0;
}

std::string NumberedSymbol(unsigned char trail) {
    for (const SymbolRun& run : NumberedSymbolRuns)
        if (trail >= run.firstTrail && trail <= run.lastTrail)
            return std::to_string(trail - run.firstTrail + 1);
    return {};
}

const char* GreekLetter(unsigned char trail) {
    const int count = static_cast<int>(GreekLetters.size());
    if (trail >= GreekUpperFirst && trail < GreekUpperFirst + count)
        return GreekLetters[trail - GreekUpperFirst];
    if (trail >= GreekLowerFirst && trail < GreekLowerFirst + count)
        return GreekLetters[trail - GreekLowerFirst];
    return nullptr;
}

// The three special rows return before the reading lookup, so their characters never get a
// syllable from the index, whatever the flags.
void AppendDoubleByte(std::string& out, unsigned char lead, unsigned char trail, int flags) {
    const bool markUnknown = flags & PinyinMarkUnknown;
    switch (lead) {
    case NumberedSymbolLead:
        if (trail >= 0xA1)
            out += NumberedSymbol(trail);
        else if (markUnknown)
            out += '?';
        return;
    case FullWidthAsciiLead:
        // Only 0xA1..0xFE are full-width ASCII; the rest of the row would map to
        // control or non-ASCII bytes and counts as a character without a reading.
        if (trail >= 0xA1 && trail <= 0xFE) {
            // Subtracting 0x80 maps the row onto ASCII: trail 0xC1 gives 'A' and 0xE1 gives 'a'.
            // Their case is kept, while single-byte letters are upper-cased.
            const auto ascii = static_cast<unsigned char>(trail - 0x80);
            if ((flags & PinyinKeepOthers) || IsAsciiAlnum(ascii))
                out += static_cast<char>(ascii);
        } else if (markUnknown) {
            out += '?';
        }
        return;
    case GreekLead:
        if (const char* letter = GreekLetter(trail))
            out += letter;
        else if (markUnknown)
            out += '?';
        return;
    default:
        break;
    }
    const int number = ReadingOf(lead, trail);
    if (number == 0 || kPinyinSyllables[number][0] == '\0') {
        if (markUnknown)
            out += '?';
        return;
    }
    const char* syllable = kPinyinSyllables[number];
    if (flags & PinyinWholeSyllables)
        out += syllable;
    else
        out += syllable[0];
}

} // namespace

std::string GbkToPinyin(std::string_view text, int flags, int maxLength) {
    if (flags < 0 || maxLength <= 0)
        return {};
    const size_t limit = static_cast<size_t>(maxLength);
    std::string out;
    size_t i = 0;
    // The loop stops once out reaches the limit, but a whole syllable can overshoot it: with limit
    // 3, "ab" plus "zhang" is 7 bytes, and the cut below leaves "abz".
    while (i < text.size() && out.size() < limit) {
        const auto c = static_cast<unsigned char>(text[i]);
        // A lead byte at the end of the text, or one followed by a byte below 0x40, is taken as a
        // single byte. It is then dropped unless PinyinKeepOthers is set.
        const bool hasTrail =
            i + 1 < text.size() && static_cast<unsigned char>(text[i + 1]) >= 0x40;
        if (c >= 0x81 && hasTrail) {
            AppendDoubleByte(out, c, static_cast<unsigned char>(text[i + 1]), flags);
            i += 2;
            continue;
        }
        if ((flags & PinyinKeepOthers) || IsAsciiAlnum(c))
            out += AsciiUpper(c);
        else if (c == ' ')
            out += ' ';
        ++i;
    }
    if (out.size() > limit)
        out.resize(limit);
    return out;
}

std::string NameToPinyin(std::string_view name) {
    std::string trimmed = Trim(name);
    if (trimmed.empty())
        return {};
    // Three characters: one-character surname; four: two-character surname. The
    // blank goes only between characters, never into one.
    size_t surnameBytes = 0;
    if (trimmed.size() == 6)
        surnameBytes = 2;
    else if (trimmed.size() == 8)
        surnameBytes = 4;
    if (surnameBytes != 0 && IsCharStart(trimmed, surnameBytes))
        trimmed.insert(surnameBytes, 1, ' ');
    // No "?" marks and a 255-byte cap: a name's characters without a reading simply vanish.
    return GbkToPinyin(trimmed, PinyinWholeSyllables, 255);
}

} // namespace korim
