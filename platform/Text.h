#pragma once
// Program text is std::string holding CP936 (GBK) bytes, as the original's ANSI
// strings. UTF-8 appears only at the boundaries (service requests and replies,
// documents, file names).
//
// Every search on program text is GBK-aware: a marker never matches starting at
// the trail byte of a double-byte character (trail bytes include "@", "\", "^",
// "_", "|", "~" and ASCII letters). Case folding touches ASCII letters only.
// Positions are 1-based where the Delphi originals were (Pos, Copy), counted in
// bytes; the 0-based helpers say so.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace korim {

// --- code pages ---
// CP936 -> UTF-8. Characters that cannot be converted become "?".
std::string Utf8Encode(std::string_view gbk);
// UTF-8 -> CP936. Strict: text that is not valid UTF-8 gives ""; characters
// CP936 lacks become "?".
std::string Utf8Decode(std::string_view utf8);
bool IsValidUtf8(std::string_view s);

// --- GBK structure ---
// A lead byte of a double-byte GBK character (0x81..0xFE).
inline bool IsGbkLeadByte(unsigned char c) {
    return c >= 0x81 && c <= 0xFE;
}
// A byte that completes a double-byte character after a lead byte (0x40..0xFE
// without 0x7F). A lead byte followed by anything else stands alone, so a
// damaged character never swallows the ASCII byte after it.
inline bool IsGbkTrailByte(unsigned char c) {
    return c >= 0x40 && c <= 0xFE && c != 0x7F;
}
// True when the text holds a GBK lead byte (0x81..0xFE), i.e. a double-byte character.
bool HasDoubleByteChars(std::string_view s);
// True when byte index i (0-based) starts a character (is not a trail byte).
bool IsCharStart(std::string_view s, size_t i);
// The longest prefix of at most maxBytes bytes that does not cut a character.
std::string CutBytes(std::string_view s, size_t maxBytes);
// Number of characters (a double-byte character counts once).
size_t CharLength(std::string_view s);

// --- Delphi-like basics ---
// Removes every byte <= ' ' at both ends (Delphi Trim).
std::string Trim(std::string_view s);
std::string TrimLeft(std::string_view s);
std::string TrimRight(std::string_view s);
// 1-based position of sub in s from byte position `from` (1-based; below 1
// counts as 1); 0 when absent, when sub is empty or `from` lies beyond the end.
// GBK-aware: a match never starts at a trail byte nor ends inside a character.
size_t Pos(std::string_view sub, std::string_view s, size_t from = 1);
// Same, ignoring ASCII case.
size_t PosI(std::string_view sub, std::string_view s, size_t from = 1);
// Pos over one text, called again and again with growing starts (a loop over
// the sections of a reply): each search resumes from the character start the
// previous one reached, so the whole loop reads the text once, also where
// long runs of double-byte characters leave Pos little to go by. The text
// must outlive the searcher and stay unchanged.
class TextSearcher {
public:
    explicit TextSearcher(std::string_view text) : text_(text) {}
    size_t Pos(std::string_view sub, size_t from = 1);

private:
    std::string_view text_;
    size_t known_ = 0; // a character start the last search reached
};
// Delphi Copy: 1-based index, count bytes; clips instead of throwing.
std::string Copy(std::string_view s, long long index, long long count);
// Copy from index to the end.
std::string CopyFrom(std::string_view s, long long index);
// ASCII letters only; trail bytes of double-byte characters are left alone.
std::string UpperCase(std::string_view s);
std::string LowerCase(std::string_view s);
bool SameText(std::string_view a, std::string_view b); // ASCII case-insensitive
// Three-way compare (negative, 0, positive) byte by byte as unsigned, with
// ASCII letters folded to upper case (never trail bytes); a prefix sorts first.
// The sort order of every sorted list (GB2312 level-1 characters sort by
// pinyin). "ABC" and "abc" compare equal.
int CompareText(std::string_view a, std::string_view b);
bool StartsText(std::string_view prefix, std::string_view s); // ignores ASCII case
bool EndsText(std::string_view suffix, std::string_view s);   // ignores ASCII case

// --- replace, find, split ---
// Replaces every (non-overlapping, left to right) occurrence; GBK-aware.
std::string ReplaceAll(std::string_view s, std::string_view from, std::string_view to,
                       bool ignoreCase = false);
// Replaces the first occurrence only.
std::string ReplaceFirst(std::string_view s, std::string_view from, std::string_view to,
                         bool ignoreCase = false);
// 0-based byte offsets of every non-overlapping occurrence; GBK-aware.
std::vector<size_t> FindAll(std::string_view s, std::string_view marker, bool ignoreCase = false);
// Splits at every occurrence of sep; keeps empty pieces; an empty text gives one
// empty piece. GBK-aware.
std::vector<std::string> Split(std::string_view s, std::string_view sep);
std::string Join(const std::vector<std::string>& parts, std::string_view sep);

// Text escaped as XML or HTML character data ("&", "<", ">", double quote), so
// that it can stand in element content and in attribute values.
std::string EscapeMarkup(std::string_view text);

// --- numbers ---
// Delphi StrToIntDef: leading blanks, an optional sign, then decimal digits or
// hex digits after "$", "x" or "0x"; nothing may follow. Anything else, and a
// value outside the type's range, gives the default. Hex may use every bit
// ("$FFFFFFFF" is -1), as Delphi's Val.
int StrToIntDef(std::string_view s, int def);
long long StrToInt64Def(std::string_view s, long long def);
std::string IntToStr(long long v);
// Delphi StrToFloatDef with "." as decimal separator: blanks around, sign,
// digits with an optional fraction and exponent; no thousands separators.
double StrToFloatDef(std::string_view s, double def);
// Delphi Round: half to even. NaN gives 0; values beyond the range clip.
long long DelphiRound(double v);
// Fixed-point formatting without any locale ("%.Nf" with "." separator), rounded
// as Delphi's Format does: the value's 18 significant digits, then half away
// from zero (0.125 -> "0.13"). A result of zero never carries a minus sign.
std::string FormatFloat(double v, int decimals);
// Delphi FloatToStr: general format with at most 15 significant digits, no
// trailing zeros; scientific ("1E20", "1.5E-6") from 1E15 up and below 1E-5.
std::string FloatToStr(double v);
// Upper-case hexadecimal of a byte, two digits.
std::string HexByte(unsigned char c);
// Value of a hexadecimal digit (either case); -1 for any other character.
int HexDigitValue(char c);

// --- percent encoding ---
// The one percent encoder; the named encoders are its rules: UrlEncode and
// FormEncode (common/text/TextHelpers.h) for values inside links and chart
// data, EncodeFormValue (common/service/ServicePoster.h) for the values of
// every form request body, and the page savers' address cleaners.
// Every byte that `keep` refuses becomes "%" and two upper-case hexadecimal
// digits; with plusForBlank a blank becomes "+" instead.
std::string PercentEncode(std::string_view bytes, bool (*keep)(unsigned char c),
                          bool plusForBlank = false);
// "%" and two hexadecimal digits (either case) become their byte; with
// plusAsBlank every "+" becomes a blank. A "%" without two digits stays.
std::string PercentDecode(std::string_view text, bool plusAsBlank = false);

} // namespace korim
