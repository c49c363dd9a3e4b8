#pragma once
// Small routines that report code builds and takes apart its texts with.
//
// All work on program text (GBK) with 1-based byte positions unless said. A
// "marker" is a substring searched case-sensitively from the left; it never
// matches starting at the trail byte of a double-byte character. A returned
// string list is new and belongs to the caller.
#include "platform/StringList.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace korim {

// --- markers and positions ---

// Position of the n-th non-overlapping occurrence (n <= 1: the first); 0 when
// there are fewer than n.
size_t PosNth(std::string_view marker, std::string_view text, int n);
// The text after the first start marker up to the first end marker of the whole
// text; "" when either is missing or the end marker lies before the start
// marker's end.
std::string TextBetween(std::string_view startMarker, std::string_view endMarker,
                        std::string_view text);
// The text after the n-th start marker up to the next end marker, or to the end
// when none follows; "" when the n-th start marker is missing.
std::string TextAfterNth(std::string_view startMarker, std::string_view endMarker,
                         std::string_view text, int n);
// As TextAfterNth, but a missing start marker takes the whole text.
std::string TextAfterNthUntil(std::string_view startMarker, std::string_view endMarker,
                              std::string_view text, int n);
// The marker and the text after its first occurrence; "" when the marker is
// missing or nothing follows it.
std::string MarkerWithTextAfter(std::string_view text, std::string_view marker);
// The text after the n-th start marker up to the m-th end marker after it; ""
// when either is missing. For m >= 2 the markers stay around the result.
std::string TextBetweenNth(std::string_view startMarker, std::string_view endMarker,
                           std::string_view text, int n, int m);
// segment := the text between the n-th start marker (the text's start when it
// is missing) and the next end marker; text := the rest from that end marker on.
// Without an end marker the segment is the whole rest and text becomes "".
void CutBetween(std::string_view startMarker, std::string_view endMarker, std::string& text,
                std::string& segment, int n);
// TextBetween read as an integer; 0 when it is not one.
int IntBetween(std::string_view startMarker, std::string_view endMarker, std::string_view text);
// Non-overlapping occurrences; 0 for an empty marker.
int CountSubstr(std::string_view text, std::string_view marker);
// Occurrences + 1, counting at most 100 occurrences (so at most 101).
int CountParts(std::string_view text, std::string_view marker);
// Position of the last occurrence counted in characters (a double-byte
// character counts once); 0 when there is none.
size_t LastPosW(std::string_view marker, std::string_view text);

// --- splitting and joining ---
// One splitter per rule, all over Split (platform/Text.h), which keeps every
// piece and gives one empty piece for an empty text.

// The pieces between separators; empty pieces skipped, nothing trimmed.
TStringList SplitText(std::string_view text, std::string_view separator);
// The trimmed pieces that are not blank, then the rest after the last separator
// untrimmed when it is not empty. Sorted: sorted, duplicates (ignoring ASCII
// case) dropped.
TStringList SplitTextEx(std::string_view text, std::string_view separator, bool sorted);
// Every piece, empty ones too, untrimmed, the rest after the last separator
// also when empty; an empty text gives no pieces. The main window's and the
// expression builder's SplitToList.
TStringList SplitToList(std::string_view text, std::string_view separator);
// The n-th field (1-based) of the text read as if it ended with a separator.
// With fewer fields: mode 1 "", mode 2 the whole text, other modes the last
// field. n < 1 gives "".
std::string NthField(std::string_view text, std::string_view separator, int n, int mode);
// A copy without every item that contains another, different item (compared
// trimmed). Equal items do not remove each other.
TStringList RemoveContainedItems(const TStringList& list);
// The items sorted, duplicates dropped (ignoring ASCII case), trimmed, joined
// with "+". The second argument is not used.
std::string JoinSortedUnique(const TStringList& list, std::string_view unused = {});
// "(" text ")".
std::string Parenthesize(std::string_view text);

// --- cleaning and escaping ---

// Without every "(", ")", "（" and "）".
std::string RemoveParentheses(std::string_view text);
// Every "--" becomes "-" in one pass ("----" gives "--").
std::string CollapseDoubleHyphen(std::string_view text);
// Decodes the five XML entities (any case), then escapes "&", "<", ">", "'" and
// the double quote, so that a partly escaped text stands escaped exactly once.
std::string NormalizeXmlEntities(std::string_view text);
// One pass over the text: "&amp;", "&lt;", "&gt;", "&quot;" and "&apos;" (any
// case) and numeric references of ASCII characters ("&#38;", "&#x26;") become
// their characters; every other "&" stays as written. Decoded text is never
// decoded again ("&amp;lt;" gives "&lt;").
std::string DecodeCharacterReferences(std::string_view text);
// Every segment between a start marker and the next end marker through
// NormalizeXmlEntities; a start marker without an end marker escapes the rest.
std::string EscapeMarkedSegments(std::string_view text, std::string_view startMarker,
                                 std::string_view endMarker);
// The percent encoders of links and chart data, rules of PercentEncode
// (platform/Text.h). Form request bodies use neither: every value of a body
// goes through EncodeFormValue (common/service/ServicePoster.h) alone.

// Keeps "-", ".", "_", digits and ASCII letters; a blank becomes "+" or "%20";
// every other byte "%XX" (upper-case hexadecimal).
std::string UrlEncode(std::string_view text, bool plusForBlank);
// On URL-encoded values of record links: "-" "_" "." "!" "*" "'" "(" ")" become
// "%2D" "%5F" "%2E" "%21" "%2A" "%27" "%28" "%29", and "+" becomes "%20".
std::string EscapeQueryChars(std::string_view text);
// The form encoding of chart data and record links (not of request bodies):
// a blank becomes "+"; letters, digits and "*@._-$!'()" stay; every other
// byte "%XX".
std::string FormEncode(std::string_view bytes);

// --- search answers ---

// Removes "^a" and "^A", turns "^b".."^g" and "^B".."^G" into ",", removes
// "CKEY" (letter case as written).
std::string StripHighlightMarks(std::string_view text);
// The answer behind its DbnameCount meta element (see the .cpp for the cut).
std::string StripDbnameCountMeta(std::string_view answer);

// --- XML ---

// The texts of the first child nodes of all elements with the tag name, each
// trimmed, joined by "%" (empty texts before the first non-empty one vanish,
// later ones leave "%%"); "" when the text or the name is empty or the text
// does not load as XML.
std::string GetXmlTagValues(std::string_view xmlText, std::string_view tagName);

// --- regular expressions (PCRE, case-sensitive, no multi-line mode) ---
// The replacement is inserted literally: "$1" or "\" in it mean themselves.

// Every match replaced; the text unchanged when nothing matches or the pattern
// is not a valid regular expression.
std::string RegexReplace(std::string_view text, std::string_view pattern,
                         std::string_view replacement);
// The same operation.
std::string RegexReplaceText(std::string_view text, std::string_view pattern,
                             std::string_view replacement);
// Loads the file's lines, uses prefix + "\/" + pattern when that matches and the
// bare pattern otherwise, replaces every match and saves the file. False when
// the file cannot be read or written or the pattern is not valid (the file is
// then left as it was).
bool RegexReplaceInFile(const std::string& fileName, std::string_view pattern,
                        std::string_view replacement, std::string_view prefix);

// --- time ---

// A span of clock time in the user's words: whole minutes ("3分钟"), else
// seconds, rounded up ("10秒").
std::string ClockSpanText(int64_t ms);

// --- sinks ---
// (The information box is ShowInfoBox in platform/UserPrompts.h.)

// A progress or failure line for the trace: a Trace line of the status sink
// (platform/StatusSink.h). What keeps it is up to the installed sinks; with
// loadTrace on, the trace file (TraceFile.h).
void TraceLine(std::string_view text);

} // namespace korim
