/*
 * Builds and takes apart report texts through the platform text, regex and XML layers. The marker
 * routines search with Pos or with one TextSearcher per call, so every position they pass along is
 * a 1-based byte position in that same text, and Copy and CopyFrom cut at those positions. The
 * splitters all go through Split and differ only in how they filter and trim its pieces. Regex
 * replacement works on 0-based byte offsets instead and skips matches that would start inside a
 * double-byte character.
 */
#include "common/text/TextHelpers.h"

#include "platform/Regex.h"
#include "platform/StatusSink.h"
#include "platform/StringList.h"
#include "platform/Text.h"
#include "platform/Xml.h"

#include <algorithm>
#include <optional>
#include <utility>

namespace korim {

// --- markers and positions ---

namespace {

// Each further search starts just past the previous occurrence, so occurrences never overlap: "aa"
// in "aaaa" is found at 1 and then at 3, never at 2. A 0 ends the loop early and is returned as it
// is.
size_t PosNthWith(TextSearcher& search, std::string_view marker, int n) {
    size_t p = search.Pos(marker);
    for (int i = 2; i <= n && p != 0; ++i)
        p = search.Pos(marker, p + marker.size());
    return p;
}

} // namespace

// An n of 1 or less skips the loop and gives the first occurrence.
size_t PosNth(std::string_view marker, std::string_view text, int n) {
    TextSearcher search(text);
    return PosNthWith(search, marker, n);
}

std::string TextBetween(std::string_view startMarker, std::string_view endMarker,
                        std::string_view text) {
    // Both markers are searched from the start of the whole text, so in "</a>x<a>" the end marker
    // lies at 1, before the start marker's end at 9, and the result is "".
    size_t p = Pos(startMarker, text);
    size_t q = Pos(endMarker, text);
    if (p == 0 || q == 0)
        return {};
    size_t from = p + startMarker.size();
    if (q < from)
        return {};
    // For "<a>x</a>", p is 1, from is 4 and q is 5, so one character, "x", is copied.
    return Copy(text, static_cast<long long>(from), static_cast<long long>(q - from));
}

namespace {

// The text after the start marker at position p up to the next end marker, or
// to the end of the text.
std::string UpToNextMarker(std::string_view text, size_t from, std::string_view endMarker) {
    // The search starts at from, which is already past the start marker, so an end marker that
    // overlaps the start marker is not found.
    size_t q = Pos(endMarker, text, from);
    if (q == 0)
        return CopyFrom(text, static_cast<long long>(from));
    return Copy(text, static_cast<long long>(from), static_cast<long long>(q - from));
}

} // namespace

std::string TextAfterNth(std::string_view startMarker, std::string_view endMarker,
                         std::string_view text, int n) {
    size_t p = PosNth(startMarker, text, n);
    if (p == 0)
        return {};
    return UpToNextMarker(text, p + startMarker.size(), endMarker);
}

std::string TextAfterNthUntil(std::string_view startMarker, std::string_view endMarker,
                              std::string_view text, int n) {
    size_t p = PosNth(startMarker, text, n);
    // A missing start marker makes the cut begin at position 1, so the result runs from the text's
    // start to the first end marker.
    return UpToNextMarker(text, p == 0 ? 1 : p + startMarker.size(), endMarker);
}

std::string MarkerWithTextAfter(std::string_view text, std::string_view marker) {
    size_t p = Pos(marker, text);
    // p - 1 + marker.size() is the 0-based index just behind the marker; when it reaches the size,
    // the marker ends the text and nothing follows it.
    if (p == 0 || p - 1 + marker.size() >= text.size())
        return {};
    return std::string(marker) + std::string(text.substr(p - 1 + marker.size()));
}

std::string TextBetweenNth(std::string_view startMarker, std::string_view endMarker,
                           std::string_view text, int n, int m) {
    size_t p = PosNth(startMarker, text, n);
    if (p == 0)
        return {};
    // Searching the text behind the start marker keeps the characters of the
    // whole text in step (a marker never starts at a trail byte).
    size_t from = p + startMarker.size();
    TextSearcher search(text);
    // Only end markers behind the start marker count, and each further one is searched past the
    // previous one, so they never overlap.
    size_t q = search.Pos(endMarker, from);
    for (int i = 2; i <= m && q != 0; ++i)
        q = search.Pos(endMarker, q + endMarker.size());
    if (q == 0)
        return {};
    std::string segment =
        Copy(text, static_cast<long long>(from), static_cast<long long>(q - from));
    // For m >= 2 the segment contains the end markers in between, and the outer markers are put
    // back around it.
    if (m >= 2)
        return std::string(startMarker) + segment + std::string(endMarker);
    return segment;
}

void CutBetween(std::string_view startMarker, std::string_view endMarker, std::string& text,
                std::string& segment, int n) {
    // One searcher, built before text is reassigned, serves both searches, so both positions refer
    // to the original text.
    TextSearcher search(text);
    size_t p = PosNthWith(search, startMarker, n);
    size_t from = p == 0 ? 1 : p + startMarker.size();
    size_t q = search.Pos(endMarker, from);
    if (q == 0) {
        segment = CopyFrom(text, static_cast<long long>(from));
        text.clear();
        return;
    }
    segment = Copy(text, static_cast<long long>(from), static_cast<long long>(q - from));
    // The rest begins with the end marker itself; the segment stops just before it.
    text = CopyFrom(text, static_cast<long long>(q));
}

int IntBetween(std::string_view startMarker, std::string_view endMarker, std::string_view text) {
    // Any text StrToIntDef cannot read gives 0, including the "" of a missing marker.
    return StrToIntDef(TextBetween(startMarker, endMarker, text), 0);
}

int CountSubstr(std::string_view text, std::string_view marker) {
    // An empty marker is answered here, so FindAll never searches for an empty string.
    if (marker.empty())
        return 0;
    return static_cast<int>(FindAll(text, marker).size());
}

int CountParts(std::string_view text, std::string_view marker) {
    constexpr int kMaxCounted = 100;
    if (marker.empty())
        return 1;
    // "a+b+c" has 2 occurrences of "+" and gives 3; 150 occurrences are capped at 100 and give
    // 101.
    return std::min(static_cast<int>(FindAll(text, marker).size()), kMaxCounted) + 1;
}

size_t LastPosW(std::string_view marker, std::string_view text) {
    if (marker.empty())
        return 0;
    std::vector<size_t> found = FindAll(text, marker);
    if (found.empty())
        return 0;
    // found.back() is the byte offset of the last occurrence. Counting the characters before it
    // and adding 1 gives a 1-based character position: after one double-byte character, "x" is
    // character 2, not byte 3.
    return CharLength(text.substr(0, found.back())) + 1;
}

// --- splitting and joining ---

TStringList SplitText(std::string_view text, std::string_view separator) {
    // "a++b" split at "+" gives "a", "" and "b"; the empty piece is dropped.
    TStringList list;
    for (const std::string& piece : Split(text, separator))
        if (!piece.empty())
            list.Add(piece);
    return list;
}

TStringList SplitTextEx(std::string_view text, std::string_view separator, bool sorted) {
    TStringList list;
    list.SetSorted(sorted);
    std::vector<std::string> pieces = Split(text, separator);
    // Split never returns an empty vector, so back() is valid. The last piece is held back because
    // it is added untrimmed after the trimmed ones: " a , ,b " at "," keeps "a" and "b ".
    const std::string rest = std::move(pieces.back());
    pieces.pop_back();
    for (const std::string& piece : pieces)
        if (std::string trimmed = Trim(piece); !trimmed.empty())
            list.Add(trimmed);
    if (!rest.empty())
        list.Add(rest);
    return list;
}

TStringList SplitToList(std::string_view text, std::string_view separator) {
    TStringList list;
    // Without this check Split's single empty piece would become a list with one empty line.
    if (text.empty())
        return list;
    for (const std::string& piece : Split(text, separator))
        list.Add(piece);
    return list;
}

std::string NthField(std::string_view text, std::string_view separator, int n, int mode) {
    if (n < 1)
        return {};
    // The appended separator ends the last field, so it is found like the others: "a,b" becomes
    // "a,b,", n 2 takes "a" and then "b", and n 3 runs out and falls back to the mode.
    std::string rest = std::string(text) + std::string(separator);
    std::string field;
    for (int i = 1; i <= n; ++i) {
        size_t p = Pos(separator, rest);
        if (p == 0) {
            if (mode == 1)
                return {};
            if (mode == 2)
                return std::string(text);
            return field;
        }
        // p is the 1-based position of the separator, so the field is the p - 1 bytes before it,
        // and the separator is erased along with the field.
        field = rest.substr(0, p - 1);
        rest.erase(0, p - 1 + separator.size());
    }
    return field;
}

TStringList RemoveContainedItems(const TStringList& list) {
    std::vector<std::string> trimmed;
    for (const std::string& item : list.Lines())
        trimmed.push_back(Trim(item));
    TStringList result;
    for (size_t i = 0; i < trimmed.size(); ++i) {
        bool contains = false;
        for (const std::string& other : trimmed) {
            // From "ab", "abc" and "ab", the item "abc" goes because it contains "ab"; both "ab"
            // stay because equal items are skipped.
            if (!other.empty() && other != trimmed[i] && Pos(other, trimmed[i]) != 0) {
                contains = true;
                break;
            }
        }
        if (!contains)
            result.Add(list.Lines()[i]);
    }
    return result;
}

std::string JoinSortedUnique(const TStringList& list, std::string_view /*unused*/) {
    TStringList sorted;
    sorted.SetSorted(true);
    sorted.AddStrings(list);
    std::vector<std::string> items;
    for (const std::string& item : sorted.Lines())
        items.push_back(Trim(item));
    return Join(items, "+");
}

std::string Parenthesize(std::string_view text) {
    return "(" + std::string(text) + ")";
}

// --- cleaning and escaping ---

std::string RemoveParentheses(std::string_view text) {
    std::string s(text);
    // The full-width brackets are multi-byte strings and are replaced like any other substring.
    for (const char* mark : {"(", ")", "（", "）"})
        s = ReplaceAll(s, mark, "");
    return s;
}

std::string CollapseDoubleHyphen(std::string_view text) {
    return ReplaceAll(text, "--", "-");
}

std::string NormalizeXmlEntities(std::string_view text) {
    struct Entity {
        const char* entity;
        const char* plain;
    };
    // "&amp;" is decoded last and encoded first, so "&amp;lt;" survives as it is.
    static const Entity kDecode[] = {
        {"&lt;", "<"}, {"&gt;", ">"}, {"&apos;", "'"}, {"&quot;", "\""}, {"&amp;", "&"}};
    static const Entity kEncode[] = {
        {"&amp;", "&"}, {"&lt;", "<"}, {"&gt;", ">"}, {"&apos;", "'"}, {"&quot;", "\""}};
    std::string s(text);
    // Decoding passes true to ReplaceAll for every entity; encoding replaces "&" first, so the "&"
    // of the entities it writes next is not escaped again: "a &lt; b & c" becomes "a < b & c" and
    // ends as "a &lt; b &amp; c".
    for (const Entity& e : kDecode)
        s = ReplaceAll(s, e.entity, e.plain, true);
    for (const Entity& e : kEncode)
        s = ReplaceAll(s, e.plain, e.entity);
    return s;
}

std::string DecodeCharacterReferences(std::string_view text) {
    static const std::pair<std::string_view, char> named[] = {
        {"&amp;", '&'}, {"&lt;", '<'}, {"&gt;", '>'}, {"&quot;", '"'}, {"&apos;", '\''}};
    std::string out;
    out.reserve(text.size());
    // Decoded characters go only to out and are never scanned again, which keeps "&amp;lt;" from
    // turning into "<".
    for (size_t i = 0; i < text.size();) {
        if (text[i] != '&') {
            out += text[i++];
            continue;
        }
        bool done = false;
        for (const auto& [name, c] : named) {
            if (StartsText(name, text.substr(i))) {
                out += c;
                i += name.size();
                done = true;
                break;
            }
        }
        // i + 2 < size guarantees that text[i + 2] exists before the hex test. The digits run from
        // behind "&#" or "&#x" to the first ";" after them.
        if (!done && i + 2 < text.size() && text[i + 1] == '#') {
            const bool hex = text[i + 2] == 'x' || text[i + 2] == 'X';
            const size_t digitsAt = i + (hex ? 3 : 2);
            const size_t semicolon = text.find(';', digitsAt);
            if (semicolon != std::string_view::npos) {
                const std::string digits(text.substr(digitsAt, semicolon - digitsAt));
                // For a hex reference the digits get a "$" prefix: "&#x26;" passes "$26", which
                // the header's example decodes to "&". Empty or unreadable digits give -1.
                const int value = digits.empty() ? -1 : StrToIntDef((hex ? "$" : "") + digits, -1);
                // Only values 1 to 127 decode; zero, larger values and -1 leave the "&" as
                // written, and the scan goes on behind it.
                if (value > 0 && value < 0x80) {
                    out += static_cast<char>(value);
                    i = semicolon + 1;
                    done = true;
                }
            }
        }
        if (!done)
            out += text[i++];
    }
    return out;
}

std::string EscapeMarkedSegments(std::string_view text, std::string_view startMarker,
                                 std::string_view endMarker) {
    if (startMarker.empty())
        return std::string(text);
    std::string out;
    // from is the 1-based position of the first byte not yet copied to out.
    size_t from = 1;
    TextSearcher search(text);
    while (true) {
        size_t p = search.Pos(startMarker, from);
        if (p == 0)
            break;
        size_t segmentFrom = p + startMarker.size();
        // The text up to and including the start marker is copied unchanged.
        out += Copy(text, static_cast<long long>(from), static_cast<long long>(segmentFrom - from));
        // An empty end marker counts as missing, so everything after the first start marker is
        // escaped. With "<b>" and "</b>", "x<b>a&b</b>y" gives "x<b>a&amp;b</b>y".
        size_t q = endMarker.empty() ? 0 : search.Pos(endMarker, segmentFrom);
        if (q == 0) {
            out += NormalizeXmlEntities(CopyFrom(text, static_cast<long long>(segmentFrom)));
            return out;
        }
        out += NormalizeXmlEntities(Copy(text, static_cast<long long>(segmentFrom),
                                         static_cast<long long>(q - segmentFrom)));
        out += endMarker;
        // The search resumes behind the end marker; the text up to the next start marker is copied
        // unchanged in the next round or after the loop.
        from = q + endMarker.size();
    }
    out += CopyFrom(text, static_cast<long long>(from));
    return out;
}

namespace {

// A fixed ASCII test: bytes of 0x80 and above, such as those of double-byte characters, are never
// kept and are always percent-encoded.
bool IsAsciiAlnum(unsigned char c) {
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

} // namespace

// The lambda decides which bytes stay; PercentEncode handles the blank and writes the others as
// "%XX".
std::string UrlEncode(std::string_view text, bool plusForBlank) {
    return PercentEncode(
        text, [](unsigned char c) { return IsAsciiAlnum(c) || c == '-' || c == '.' || c == '_'; },
        plusForBlank);
}

// None of the replacements writes a character that a later one replaces, so the order of the table
// does not change the result.
std::string EscapeQueryChars(std::string_view text) {
    static const char* const kEscapes[][2] = {{"-", "%2D"}, {"_", "%5F"}, {".", "%2E"},
                                              {"!", "%21"}, {"*", "%2A"}, {"'", "%27"},
                                              {"(", "%28"}, {")", "%29"}, {"+", "%20"}};
    std::string s(text);
    for (const auto& e : kEscapes)
        s = ReplaceAll(s, e[0], e[1]);
    return s;
}

std::string FormEncode(std::string_view bytes) {
    return PercentEncode(
        bytes,
        [](unsigned char c) {
            // Besides UrlEncode's set, this also keeps "*@$!'()", and a blank always becomes "+".
            return IsAsciiAlnum(c) || std::string_view("*@._-$!'()").find(static_cast<char>(c)) !=
                                          std::string_view::npos;
        },
        true);
}

// --- search answers ---

std::string StripHighlightMarks(std::string_view text) {
    // "^a" and "^A" vanish while the other marks leave a comma: "x^ay^bz" gives "xy,z".
    std::string s = ReplaceAll(text, "^a", "");
    for (const char* mark : {"^b", "^c", "^d", "^e", "^f", "^g"})
        s = ReplaceAll(s, mark, ",");
    s = ReplaceAll(s, "^A", "");
    for (const char* mark : {"^B", "^C", "^D", "^E", "^F", "^G"})
        s = ReplaceAll(s, mark, ",");
    return ReplaceAll(s, "CKEY", "");
}

std::string StripDbnameCountMeta(std::string_view answer) {
    // The cut keeps the service's habit: the marker and the first character of
    // its content go; then everything up to the list's closing ",\">" and the
    // one character after it (the line break behind the meta element).
    static constexpr std::string_view kMeta = "<meta name=\"DbnameCount\" content=\"";
    static constexpr std::string_view kListEnd = ",\">";
    std::string s(answer);
    // Without the meta the cut is skipped, and the search below runs over the whole answer.
    size_t p = Pos(kMeta, s);
    if (p != 0)
        s = CopyFrom(s, static_cast<long long>(p + kMeta.size() + 1));
    // This search runs over the text already cut behind the meta, so it finds the first ",\">"
    // after the content begins.
    size_t q = Pos(kListEnd, s);
    if (q != 0)
        s = CopyFrom(s, static_cast<long long>(q + kListEnd.size() + 1));
    return s;
}

// --- XML ---

std::string GetXmlTagValues(std::string_view xmlText, std::string_view tagName) {
    if (xmlText.empty() || tagName.empty())
        return {};
    XmlDocument doc;
    if (!doc.LoadXml(xmlText))
        return {};
    // Joined the service's way: while the result is empty a text joins without
    // "%", so empty texts at the start vanish and later ones leave "%%".
    std::string result;
    for (const XmlNode& element : doc.ElementsByTagName(tagName)) {
        std::string value = Trim(element.FirstChild().Text());
        // Texts "", "a", "" and "b" give "", "a", "a%" and finally "a%%b".
        result = result.empty() ? value : result + "%" + value;
    }
    return result;
}

// --- regular expressions ---

namespace {

// The first match at or after `start` that begins a character: a match that
// would start at the trail byte of a double-byte character is passed over.
std::optional<RegexMatch> FindAtCharStart(const Regex& re, std::string_view text, size_t start) {
    // start may equal text.size(), so an empty match at the very end can still be found.
    while (start <= text.size()) {
        std::optional<RegexMatch> m = re.Find(text, start);
        // A missing match, a match at the end or one at a character start is returned; only a
        // match inside a double-byte character is retried one byte further on.
        if (!m || m->Offset() >= text.size() || IsCharStart(text, m->Offset()))
            return m;
        start = m->Offset() + 1;
    }
    return std::nullopt;
}

std::string ReplaceEveryMatch(const Regex& re, std::string_view text,
                              std::string_view replacement) {
    std::string out;
    size_t copied = 0;
    size_t start = 0;
    // For a pattern that can match empty text, "x*" on "ab" matches at offsets 0, 1 and 2, so with
    // replacement R the result is "RaRbR".
    while (std::optional<RegexMatch> m = FindAtCharStart(re, text, start)) {
        out.append(text.substr(copied, m->Offset() - copied));
        out.append(replacement);
        // copied is the first byte not yet written to out; the text between two matches is
        // appended from here.
        copied = m->End();
        // After an empty match the search moves on by one byte, so loops end.
        start = m->Length() == 0 ? m->End() + 1 : m->End();
    }
    // min keeps substr from starting past the end of the text.
    out.append(text.substr(std::min(copied, text.size())));
    return out;
}

} // namespace

std::string RegexReplace(std::string_view text, std::string_view pattern,
                         std::string_view replacement) {
    // The pattern is compiled on each call; nothing is cached between calls.
    Regex re = Regex::Compile(pattern);
    if (!re.IsValid())
        return std::string(text);
    return ReplaceEveryMatch(re, text, replacement);
}

std::string RegexReplaceText(std::string_view text, std::string_view pattern,
                             std::string_view replacement) {
    // Forwards the arguments to RegexReplace unchanged.
    return RegexReplace(text, pattern, replacement);
}

bool RegexReplaceInFile(const std::string& fileName, std::string_view pattern,
                        std::string_view replacement, std::string_view prefix) {
    TStringList lines;
    if (!lines.LoadFromFile(fileName))
        return false;
    std::string text = lines.Text();
    // "\\/" in the source is the regex escape of "/", so this pattern needs the prefix, a slash
    // and the pattern in a row.
    Regex re = Regex::Compile(std::string(prefix) + "\\/" + std::string(pattern));
    // The prefixed pattern stays only when it is valid and matches somewhere, tested with the same
    // character-start rule the replacement uses; otherwise the bare pattern is compiled instead.
    if (!re.IsValid() || !FindAtCharStart(re, text, 0))
        re = Regex::Compile(pattern);
    if (!re.IsValid())
        return false;
    // The file is written back even when nothing matched.
    lines.SetText(ReplaceEveryMatch(re, text, replacement));
    return lines.SaveToFile(fileName);
}

// --- sinks ---

std::string ClockSpanText(int64_t ms) {
    // Only exact multiples of a minute use minutes: 180000 gives "3分钟", while 90000 gives "90秒",
    // 9001 rounds up to "10秒" and 0 gives "0秒".
    if (ms >= 60000 && ms % 60000 == 0)
        return IntToStr(static_cast<long long>(ms / 60000)) + "分钟";
    return IntToStr(static_cast<long long>((ms + 999) / 1000)) + "秒";
}

void TraceLine(std::string_view text) {
    // Nothing is written here; the installed status sinks decide where the line goes.
    ReportStatus(StatusKind::Trace, text);
}

} // namespace korim
