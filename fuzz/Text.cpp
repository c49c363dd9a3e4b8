// The text helpers of the platform and of common/text over GBK program text.
// Input: a switch byte, two numbers, then the text, a marker and an end marker.
#include "platform/Text.h"
#include "common/text/TextHelpers.h"
#include "fuzz/FuzzInput.h"
#include "platform/StringList.h"

using namespace korim;

namespace {

// False when any byte is 0x80 or above, a space, '&' or '='; "a b" fails at its space.
bool OnlyUrlSafe(const std::string& text) {
    for (const unsigned char c : text)
        if (c >= 0x80 || c == ' ' || c == '&' || c == '=')
            return false;
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::FuzzInput input(data, size);
    const bool flag = input.Flag();
    // Both are bounded by -2 and 6, so negative counts and positions reach the helpers too.
    const int n = input.Int(-2, 6);
    const int m = input.Int(-2, 6);
    const std::string text = input.Text();
    const std::string marker = input.Text();
    const std::string endMarker = input.Text();

    // Conversions and the GBK rules.
    const std::string utf8 = Utf8Encode(text);
    KORIM_FUZZ_CHECK(IsValidUtf8(utf8));
    Utf8Decode(text);
    HasDoubleByteChars(text);
    KORIM_FUZZ_CHECK(CharLength(text) <= text.size());
    // A negative n asks for 0 bytes and n = 3 asks for 21; the check holds that CutBytes never
    // returns more bytes than asked for.
    const std::string cut = CutBytes(text, static_cast<size_t>(n < 0 ? 0 : n * 7));
    KORIM_FUZZ_CHECK(cut.size() <= static_cast<size_t>(n < 0 ? 0 : n * 7));
    Trim(text);
    UpperCase(text);
    LowerCase(text);
    CompareText(text, marker);
    SameText(text, marker);
    StartsText(marker, text);
    EndsText(marker, text);
    // The start is at least 1. A found position is 1-based and the match must end inside the text:
    // "ab" found at 2 in "xab" ends at 2 + 2 - 1 = 3.
    const size_t at = Pos(marker, text, static_cast<size_t>(m < 1 ? 1 : m));
    KORIM_FUZZ_CHECK(marker.empty() || at == 0 || at + marker.size() - 1 <= text.size());
    PosI(marker, text);
    Copy(text, n, m * 5);
    CopyFrom(text, m);
    // Only a non-empty marker goes to the replacing, finding and joining helpers.
    if (!marker.empty()) {
        ReplaceAll(text, marker, endMarker, flag);
        ReplaceFirst(text, marker, endMarker, flag);
        FindAll(text, marker, flag);
        Join(Split(text, marker), marker);
    }
    EscapeMarkup(text);
    StrToIntDef(text, -1);
    StrToInt64Def(text, -1);
    StrToFloatDef(text, 0.5);

    // Markers and positions.
    PosNth(marker, text, n);
    TextBetween(marker, endMarker, text);
    TextAfterNth(marker, endMarker, text, n);
    TextAfterNthUntil(marker, endMarker, text, n);
    MarkerWithTextAfter(text, marker);
    TextBetweenNth(marker, endMarker, text, n, m);
    // CutBetween changes its copy, so text stays the same for every call after it.
    std::string rest = text;
    std::string segment;
    CutBetween(marker, endMarker, rest, segment, n);
    IntBetween(marker, endMarker, text);
    CountSubstr(text, marker);
    // The count must stay at or below 101 for any text and marker.
    KORIM_FUZZ_CHECK(CountParts(text, marker) <= 101);
    LastPosW(marker, text);

    // Splitting and joining.
    if (!marker.empty()) {
        const TStringList pieces = SplitText(text, marker);
        SplitTextEx(text, marker, flag);
        NthField(text, marker, n, m);
        RemoveContainedItems(pieces);
        JoinSortedUnique(pieces);
    }

    // Cleaning and escaping.
    RemoveParentheses(text);
    CollapseDoubleHyphen(text);
    NormalizeXmlEntities(text);
    DecodeCharacterReferences(text);
    if (!marker.empty())
        EscapeMarkedSegments(text, marker, endMarker);
    // Whichever flag is used, the encoded text must keep no raw high byte, space, '&' or '='.
    KORIM_FUZZ_CHECK(OnlyUrlSafe(UrlEncode(text, flag)));
    EscapeQueryChars(text);
    KORIM_FUZZ_CHECK(OnlyUrlSafe(FormEncode(text)));
    StripHighlightMarks(text);
    StripDbnameCountMeta(text);
    GetXmlTagValues(text, marker);
    return 0;
}
