/*
 * Finds the resources that an HTML page or CSS style sheet refers to, and can rewrite those
 * references in place. ForEachTag walks start tags byte by byte. ScanHtml picks out the
 * referencing attributes, the <style> contents and the style attributes, and ScanCss finds
 * url(...) and @import. Each address is resolved by ResolveUrl into a PageScan, which keeps a
 * fetchable list holding each address once and a record of where each resolved address was
 * written. Rewrite then splices new addresses into those places. The page's declared or detected
 * character set decides how non-ASCII addresses are encoded.
 */
#include "common/pages/PageResources.h"

#include "common/text/TextHelpers.h"
#include "platform/Text.h"

#include <algorithm>
#include <optional>
#include <set>
#include <utility>

namespace korim {

namespace {

// HTML and CSS syntax is ASCII; the bytes of GBK characters (0x40 and above)
// never pass for a quote, "<", ">", "=" or a blank, so the scanners below can
// walk program text and UTF-8 alike byte by byte.
bool IsBlank(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f';
}
bool IsAsciiLetter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}
bool IsAsciiDigit(char c) {
    return c >= '0' && c <= '9';
}
char LowerAscii(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// Gives false when fewer than prefix.size() bytes remain after `at`, so callers may pass any
// position, even one past the end.
bool StartsNoCaseAt(std::string_view s, size_t at, std::string_view prefix) {
    if (at > s.size() || s.size() - at < prefix.size())
        return false;
    for (size_t i = 0; i < prefix.size(); ++i) {
        if (LowerAscii(s[at + i]) != LowerAscii(prefix[i]))
            return false;
    }
    return true;
}

// A plain linear scan that tries StartsNoCaseAt at each position from `from`. Gives npos when the
// needle does not occur.
size_t FindNoCase(std::string_view s, std::string_view needle, size_t from) {
    for (size_t at = from; at + needle.size() <= s.size(); ++at) {
        if (StartsNoCaseAt(s, at, needle))
            return at;
    }
    return std::string_view::npos;
}

std::string TrimBlanks(std::string_view s) {
    while (!s.empty() && IsBlank(s.front()))
        s.remove_prefix(1);
    while (!s.empty() && IsBlank(s.back()))
        s.remove_suffix(1);
    return std::string(s);
}

struct HtmlAttribute {
    std::string name;  // lower case
    std::string value; // character references decoded
    // Where the value stands in the page as written (npos: no value), and
    // whether quotes enclose it there.
    size_t rawBegin = std::string_view::npos;
    size_t rawLength = 0;
    bool quoted = false;
};

struct HtmlTag {
    std::string name; // lower case
    std::vector<HtmlAttribute> attributes;
    std::string rawText; // the content of a <style> element, as written
    size_t rawTextBegin = 0;

    // When a tag repeats an attribute, the first one wins.
    const HtmlAttribute* Find(std::string_view attributeName) const {
        for (const HtmlAttribute& attribute : attributes) {
            if (attribute.name == attributeName)
                return &attribute;
        }
        return nullptr;
    }
    const std::string* Attribute(std::string_view attributeName) const {
        const HtmlAttribute* attribute = Find(attributeName);
        return attribute ? &attribute->value : nullptr;
    }
};

// Calls onTag for every start tag of the page, skipping comments, end tags,
// declarations and the content of elements whose text is not markup.
template <typename OnTag> void ForEachTag(std::string_view html, OnTag&& onTag) {
    const size_t n = html.size();
    size_t i = 0;
    while (i < n) {
        const size_t lt = html.find('<', i);
        if (lt == std::string_view::npos)
            return;
        size_t p = lt + 1;
        // A comment runs to the next "-->". An unclosed comment hides the rest of the page.
        if (html.compare(lt, 4, "<!--") == 0) {
            const size_t end = html.find("-->", lt + 4);
            i = end == std::string_view::npos ? n : end + 3;
            continue;
        }
        // Anything starting "<!", "<?" or "</" is skipped up to the next ">". This covers
        // doctypes, processing instructions and end tags.
        if (p < n && (html[p] == '!' || html[p] == '?' || html[p] == '/')) {
            const size_t gt = html.find('>', p);
            i = gt == std::string_view::npos ? n : gt + 1;
            continue;
        }
        // A "<" that is not followed by a letter, as in "a < b", is text. Scanning resumes just
        // after it.
        if (p >= n || !IsAsciiLetter(html[p])) {
            i = p;
            continue;
        }
        HtmlTag tag;
        while (p < n && (IsAsciiLetter(html[p]) || IsAsciiDigit(html[p]) || html[p] == '-' ||
                         html[p] == ':'))
            tag.name += LowerAscii(html[p++]);
        while (p < n) {
            // Blanks and slashes between attributes are stepped over, so "<img/src=x>" still
            // yields src, and "/>" ends the tag.
            while (p < n && (IsBlank(html[p]) || html[p] == '/'))
                ++p;
            if (p >= n)
                break;
            if (html[p] == '>') {
                ++p;
                break;
            }
            std::string name;
            while (p < n && !IsBlank(html[p]) && html[p] != '=' && html[p] != '>' && html[p] != '/')
                name += LowerAscii(html[p++]);
            while (p < n && IsBlank(html[p]))
                ++p;
            HtmlAttribute attribute;
            attribute.name = std::move(name);
            if (p < n && html[p] == '=') {
                ++p;
                while (p < n && IsBlank(html[p]))
                    ++p;
                // A quoted value runs to the matching quote. Without one, it runs to the end of
                // the page, and the tag ends there.
                if (p < n && (html[p] == '"' || html[p] == '\'')) {
                    const size_t close = html.find(html[p], p + 1);
                    const size_t end = close == std::string_view::npos ? n : close;
                    attribute.rawBegin = p + 1;
                    attribute.rawLength = end - p - 1;
                    attribute.quoted = true;
                    p = close == std::string_view::npos ? n : close + 1;
                } else {
                    attribute.rawBegin = p;
                    while (p < n && !IsBlank(html[p]) && html[p] != '>')
                        ++p;
                    attribute.rawLength = p - attribute.rawBegin;
                }
                attribute.value =
                    DecodeCharacterReferences(html.substr(attribute.rawBegin, attribute.rawLength));
            } else if (attribute.name.empty()) {
                ++p; // a stray byte such as a quote: step over it
                continue;
            }
            tag.attributes.push_back(std::move(attribute));
        }
        // The content of these elements is not markup. Scanning jumps to the matching close tag,
        // found ignoring case (for example "</SCRIPT"). Only the text of a style element is kept,
        // together with its position, for ScanCss.
        static const std::string_view rawTextElements[] = {"style", "script", "textarea", "title",
                                                           "xmp"};
        if (std::find(std::begin(rawTextElements), std::end(rawTextElements), tag.name) !=
            std::end(rawTextElements)) {
            const size_t end = FindNoCase(html, "</" + tag.name, p);
            const size_t stop = end == std::string_view::npos ? n : end;
            if (tag.name == "style") {
                tag.rawText = html.substr(p, stop - p);
                tag.rawTextBegin = p;
            }
            p = stop;
        }
        // The scan position is already past the tag and any raw content when onTag runs.
        i = p;
        onTag(tag);
    }
}

// Where a reference stands in the scanned text, and in which syntax, so that
// it can be written anew.
struct ReferenceSpan {
    // Holds npos when positions in the scanned text are unknown. The address is then listed for
    // fetching but never rewritten.
    size_t begin = std::string_view::npos; // npos: not to be rewritten
    size_t length = 0;
    bool css = false;         // a CSS url(...) or @import, else an HTML attribute value
    char quote = 0;           // the quote around it, 0 for none
    bool inAttribute = false; // CSS inside a "style" attribute
};

struct FoundReference {
    std::string url;
    ReferenceSpan span;
};

// Collects the references of a page or style sheet: the resources, each
// address once, and every place an address stands (resources and the base).
class PageScan {
public:
    explicit PageScan(PageCharset charset) : charset_(charset) {}

    PageCharset Charset() const { return charset_; }

    // kind: the resource's; none for an address that is no resource (<base>).
    void Add(std::optional<PageResourceKind> kind, std::string_view base,
             std::string_view reference, const ReferenceSpan& span) {
        // An address that does not resolve is dropped: one that is only a fragment, or relative
        // with no absolute base. Every resolved address is recorded with its span, including
        // repeats, the base and schemes that are not fetched, so Rewrite can see them all. Only
        // http, https and file addresses go into the list, each once, in order of first
        // appearance.
        std::string url = ResolveUrl(base, reference, charset_);
        if (url.empty())
            return;
        found_.push_back({url, span});
        if (!kind)
            return;
        const std::string scheme = LowerCase(url.substr(0, url.find(':')));
        if (scheme != "http" && scheme != "https" && scheme != "file")
            return; // data:, javascript:, about: and the like need no fetching
        if (seen_.insert(url).second)
            list_.push_back({*kind, std::move(url)});
    }
    std::vector<PageReference> TakeReferences() { return std::move(list_); }
    const std::vector<FoundReference>& Found() const { return found_; }

private:
    PageCharset charset_;
    std::set<std::string> seen_;
    std::vector<PageReference> list_;
    std::vector<FoundReference> found_;
};

// An address inside CSS: its text and where it stands.
struct CssAddress {
    std::string value;
    size_t begin = 0;
    size_t length = 0;
    char quote = 0;
};

// The address of "url(" ... ")" starting at `at` (after the parenthesis);
// `end` is set after the closing parenthesis.
CssAddress ReadCssUrl(std::string_view css, size_t at, size_t& end) {
    while (at < css.size() && IsBlank(css[at]))
        ++at;
    CssAddress address;
    // For a quoted address, the closing ")" is searched only after the closing quote, so a ")"
    // inside the quotes does not end it.
    if (at < css.size() && (css[at] == '"' || css[at] == '\'')) {
        const size_t close = css.find(css[at], at + 1);
        const size_t stop = close == std::string_view::npos ? css.size() : close;
        address = {std::string(css.substr(at + 1, stop - at - 1)), at + 1, stop - at - 1, css[at]};
        at = stop;
    }
    const size_t paren = css.find(')', at);
    end = paren == std::string_view::npos ? css.size() : paren + 1;
    // An unquoted address runs to the ")", without its trailing blanks. With no ")" at all, the
    // address stays empty and Add drops it.
    if (address.quote == 0 && paren != std::string_view::npos) {
        size_t stop = paren;
        while (stop > at && IsBlank(css[stop - 1]))
            --stop;
        address = {std::string(css.substr(at, stop - at)), at, stop - at, 0};
    }
    return address;
}

// Scans CSS that stands at `offset` of the scanned text; spanned: whether its
// positions are those of the scanned text (not so for a "style" attribute
// whose character references were decoded).
void ScanCss(std::string_view css, std::string_view base, PageScan& out, size_t offset = 0,
             bool spanned = true, bool inAttribute = false) {
    // Without spanned positions, the reference keeps the default span, so it is fetched but left
    // as written.
    const auto add = [&](PageResourceKind kind, const CssAddress& address) {
        ReferenceSpan span;
        if (spanned)
            span = {offset + address.begin, address.length, true, address.quote, inAttribute};
        out.Add(kind, base, address.value, span);
    };
    for (size_t i = 0; i < css.size();) {
        if (css.compare(i, 2, "/*") == 0) {
            const size_t end = css.find("*/", i + 2);
            i = end == std::string_view::npos ? css.size() : end + 2;
        } else if (StartsNoCaseAt(css, i, "@import")) {
            size_t p = i + 7;
            while (p < css.size() && IsBlank(css[p]))
                ++p;
            size_t end = p;
            CssAddress sheet;
            if (StartsNoCaseAt(css, p, "url(")) {
                sheet = ReadCssUrl(css, p + 4, end);
            } else if (p < css.size() && (css[p] == '"' || css[p] == '\'')) {
                const size_t close = css.find(css[p], p + 1);
                end = close == std::string_view::npos ? css.size() : close + 1;
                const size_t length =
                    (close == std::string_view::npos ? css.size() : close) - p - 1;
                sheet = {std::string(css.substr(p + 1, length)), p + 1, length, css[p]};
            }
            add(PageResourceKind::StyleSheet, sheet);
            i = std::max(end, i + 7);
        } else if (StartsNoCaseAt(css, i, "url(")) {
            size_t end = i + 4;
            add(PageResourceKind::Picture, ReadCssUrl(css, i + 4, end));
            i = end;
        } else {
            ++i;
        }
    }
}

// Splits the lower-cased list at spaces, so rel="Alternate StyleSheet" has the token "stylesheet".
bool HasToken(std::string_view list, std::string_view token) {
    for (const std::string& piece : Split(LowerCase(list), " ")) {
        if (TrimBlanks(piece) == token)
            return true;
    }
    return false;
}

void ScanHtml(std::string_view html, const std::string& pageUrl, PageScan& out) {
    // Tags before the first <base> resolve against the page's own address. The first <base> whose
    // href resolves becomes the base for all later tags, and any further <base> is ignored. Its
    // href is recorded with no kind, so it can be rewritten but is never fetched.
    std::string base = pageUrl;
    bool baseSeen = false;
    // Only whether the value was quoted matters. WrittenAddress escapes both kinds of quote, so
    // '"' stands for either.
    const auto spanOf = [](const HtmlAttribute& attribute) {
        return ReferenceSpan{attribute.rawBegin, attribute.rawLength, false,
                             attribute.quoted ? '"' : '\0', false};
    };
    ForEachTag(html, [&](const HtmlTag& tag) {
        // An attribute present without a value (rawBegin npos), as in "<img src>", gives no
        // reference.
        const auto add = [&](PageResourceKind kind, const char* name) {
            if (const HtmlAttribute* attribute = tag.Find(name);
                attribute && attribute->rawBegin != std::string_view::npos)
                out.Add(kind, base, attribute->value, spanOf(*attribute));
        };
        if (tag.name == "base") {
            const HtmlAttribute* href = tag.Find("href");
            if (!baseSeen && href && !ResolveUrl(pageUrl, href->value, out.Charset()).empty()) {
                out.Add(std::nullopt, pageUrl, href->value, spanOf(*href));
                base = ResolveUrl(pageUrl, href->value, out.Charset());
                baseSeen = true;
            }
        } else if (tag.name == "img") {
            add(PageResourceKind::Picture, "src");
        } else if (tag.name == "input") {
            const std::string* type = tag.Attribute("type");
            if (type && SameText(TrimBlanks(*type), "image"))
                add(PageResourceKind::Picture, "src");
        } else if (tag.name == "link") {
            const std::string* rel = tag.Attribute("rel");
            if (rel && HasToken(*rel, "stylesheet"))
                add(PageResourceKind::StyleSheet, "href");
        } else if (tag.name == "frame" || tag.name == "iframe") {
            add(PageResourceKind::Frame, "src");
        } else if (tag.name == "style") {
            ScanCss(tag.rawText, base, out, tag.rawTextBegin);
        }
        // A background attribute counts as a picture on any tag, not only on body or table cells.
        add(PageResourceKind::Picture, "background");
        if (const HtmlAttribute* style = tag.Find("style");
            style && style->rawBegin != std::string_view::npos) {
            // Positions in the decoded value are those of the page only where
            // nothing was decoded.
            const bool spanned = html.substr(style->rawBegin, style->rawLength) == style->value;
            ScanCss(style->value, base, out, style->rawBegin, spanned, true);
        }
    });
}

// Escaped for an attribute value in either quotes.
std::string EscapeAttributeValue(std::string_view text) {
    return ReplaceAll(EscapeMarkup(text), "'", "&#39;");
}

// The address as it is to stand at the reference's place.
std::string WrittenAddress(const std::string& url, const ReferenceSpan& span) {
    // An HTML value that was unquoted in the page gets double quotes added, since the span covers
    // only the bare value.
    if (!span.css) {
        const std::string value = EscapeAttributeValue(url);
        return span.quote ? value : "\"" + value + "\"";
    }
    // In CSS, backslashes and the quote in use are backslash-escaped. For example, a"b inside
    // double quotes is written a\"b. CSS inside a style attribute is then escaped once more as an
    // attribute value.
    const char quote = span.quote ? span.quote : '"';
    std::string css;
    for (char c : url) {
        if (c == '\\' || c == quote)
            css += '\\';
        css += c;
    }
    if (!span.quote)
        css = quote + css + quote;
    return span.inAttribute ? EscapeAttributeValue(css) : css;
}

std::string Rewrite(std::string_view text, const PageScan& scan, const ReferenceRewrite& rewrite) {
    std::vector<std::pair<const ReferenceSpan*, std::string>> changes;
    for (const FoundReference& found : scan.Found()) {
        if (found.span.begin == std::string_view::npos)
            continue;
        // An empty result from the rewrite callback leaves the address as it was written.
        std::string url = rewrite(found.url);
        if (!url.empty())
            changes.emplace_back(&found.span, WrittenAddress(url, found.span));
    }
    // Found() is in the order of the checks, not of position: within one tag, src is checked
    // before background and style. Sorting by begin lets the text be copied in a single pass.
    std::sort(changes.begin(), changes.end(),
              [](const auto& a, const auto& b) { return a.first->begin < b.first->begin; });
    std::string out;
    size_t at = 0;
    for (const auto& [span, written] : changes) {
        // A span that starts inside text already replaced is skipped, so no part of the original
        // is copied twice or out of order.
        if (span->begin < at)
            continue; // never twice over the same text
        out.append(text.substr(at, span->begin - at));
        out += written;
        at = span->begin + span->length;
    }
    out.append(text.substr(at));
    return out;
}

// A charset name of UTF-8 or of the GBK family; nullptr for any other.
const PageCharset* KnownCharset(std::string_view name) {
    // The values are static, so the pointers returned stay valid after the call. Names are matched
    // by SameText, and the whole GB2312/GBK/GB18030 family maps to Gbk.
    static constexpr PageCharset utf8 = PageCharset::Utf8, gbk = PageCharset::Gbk;
    static const std::pair<std::string_view, const PageCharset*> names[] = {
        {"utf-8", &utf8},  {"utf8", &utf8},    {"gb2312", &gbk},  {"gbk", &gbk},
        {"gb18030", &gbk}, {"x-gbk", &gbk},    {"cp936", &gbk},   {"windows-936", &gbk},
        {"euc-cn", &gbk},  {"x-euc-cn", &gbk}, {"csgb2312", &gbk}};
    for (const auto& [known, charset] : names) {
        if (SameText(name, known))
            return charset;
    }
    return nullptr;
}

// GBK text with every well-formed double-byte character as UTF-8; other bytes
// stay as they are (they are percent-encoded later, never turned into "?").
std::string GbkToUtf8Keeping(std::string_view gbk) {
    std::string out;
    for (size_t i = 0; i < gbk.size(); ++i) {
        const auto lead = static_cast<unsigned char>(gbk[i]);
        // A pair is converted only when it is a lead byte followed by a trail byte. When
        // Utf8Encode yields "?" for the pair, the original two bytes are kept instead.
        if (i + 1 < gbk.size() && IsGbkLeadByte(lead) &&
            IsGbkTrailByte(static_cast<unsigned char>(gbk[i + 1]))) {
            const std::string utf8 = Utf8Encode(gbk.substr(i, 2));
            out += utf8 == "?" ? std::string(gbk.substr(i, 2)) : utf8;
            ++i;
        } else {
            out += gbk[i];
        }
    }
    return out;
}

// --- addresses ---

struct UrlParts {
    std::string scheme; // lower case; "" for a relative reference
    bool hasAuthority = false;
    std::string authority;
    std::string path;
    bool hasQuery = false;
    std::string query;
};

UrlParts SplitUrl(std::string_view url) {
    UrlParts parts;
    size_t p = 0;
    if (!url.empty() && IsAsciiLetter(url[0])) {
        size_t q = 1;
        while (q < url.size() && (IsAsciiLetter(url[q]) || IsAsciiDigit(url[q]) || url[q] == '+' ||
                                  url[q] == '-' || url[q] == '.'))
            ++q;
        if (q < url.size() && url[q] == ':') {
            parts.scheme = LowerCase(url.substr(0, q));
            p = q + 1;
        }
    }
    if (url.compare(p, 2, "//") == 0) {
        parts.hasAuthority = true;
        const size_t end = std::min(url.find('/', p + 2), url.find('?', p + 2));
        const size_t stop = end == std::string_view::npos ? url.size() : end;
        parts.authority = url.substr(p + 2, stop - p - 2);
        p = stop;
    }
    const size_t question = url.find('?', p);
    parts.path = url.substr(p, question == std::string_view::npos ? url.size() - p : question - p);
    if (question != std::string_view::npos) {
        parts.hasQuery = true;
        parts.query = url.substr(question + 1);
    }
    return parts;
}

// Works through the input one segment at a time. Example: "/a/b/../c" puts "/a" and "/b" into out.
// Then "/../c" becomes "/c" and cuts out back to "/a", so the result is "/a/c". Leading "../" or
// "./" is dropped, and a ".." above the root goes no higher.
std::string RemoveDotSegments(std::string_view input) {
    std::string in(input), out;
    while (!in.empty()) {
        if (in.compare(0, 3, "../") == 0) {
            in.erase(0, 3);
        } else if (in.compare(0, 2, "./") == 0) {
            in.erase(0, 2);
        } else if (in.compare(0, 3, "/./") == 0) {
            in.erase(0, 2);
        } else if (in == "/.") {
            in = "/";
        } else if (in.compare(0, 4, "/../") == 0 || in == "/..") {
            in = in.size() == 3 ? "/" : in.substr(3);
            const size_t slash = out.rfind('/');
            out.erase(slash == std::string::npos ? 0 : slash);
        } else if (in == "." || in == "..") {
            in.clear();
        } else {
            const size_t next = in.find('/', 1);
            const size_t length = next == std::string::npos ? in.size() : next;
            out += in.substr(0, length);
            in.erase(0, length);
        }
    }
    return out;
}

// Escapes blanks, controls, non-ASCII bytes, double quotes and angle brackets. "%" is kept, so
// escapes already present stay as they are.
std::string PercentEncodeUnsafe(std::string_view s) {
    return PercentEncode(s, [](unsigned char b) {
        return b > 0x20 && b < 0x7F && b != '"' && b != '<' && b != '>';
    });
}

} // namespace

std::string ResolveUrl(std::string_view base, std::string_view reference, PageCharset charset) {
    // Browsers drop blanks around an address and line breaks and tabs inside it.
    std::string ref;
    for (char c : TrimBlanks(reference)) {
        if (c != '\t' && c != '\n' && c != '\r')
            ref += c;
    }
    // The fragment never reaches the address: "x.png#top" becomes "x.png", and "#top" alone gives
    // "".
    ref = ref.substr(0, ref.find('#'));
    if (ref.empty())
        return {};
    // They send an address's path in UTF-8 and its query in the page's own
    // character set; neither '?' nor '#' can be part of a GBK character.
    if (charset == PageCharset::Gbk) {
        // Only the part before "?" is converted to UTF-8. The query keeps the page's GBK bytes,
        // which are percent-encoded at the end.
        const size_t question = ref.find('?');
        ref = GbkToUtf8Keeping(std::string_view(ref).substr(0, question)) +
              (question == std::string::npos ? std::string() : ref.substr(question));
    }
    const UrlParts r = SplitUrl(ref);
    // The base loses its fragment too, and is split into the same parts as the reference.
    const UrlParts b = SplitUrl(std::string_view(base).substr(0, base.find('#')));
    UrlParts t;
    if (!r.scheme.empty()) {
        t = r;
        t.path = RemoveDotSegments(r.path);
    } else {
        t.scheme = b.scheme;
        if (r.hasAuthority) {
            t.hasAuthority = true;
            t.authority = r.authority;
            t.path = RemoveDotSegments(r.path);
            t.hasQuery = r.hasQuery;
            t.query = r.query;
        } else {
            t.hasAuthority = b.hasAuthority;
            t.authority = b.authority;
            if (r.path.empty()) {
                t.path = b.path;
                t.hasQuery = r.hasQuery || b.hasQuery;
                t.query = r.hasQuery ? r.query : b.query;
            } else {
                if (r.path.front() == '/') {
                    t.path = RemoveDotSegments(r.path);
                } else if (b.hasAuthority && b.path.empty()) {
                    t.path = RemoveDotSegments("/" + r.path);
                } else {
                    const size_t slash = b.path.rfind('/');
                    const std::string folder =
                        slash == std::string::npos ? "" : b.path.substr(0, slash + 1);
                    t.path = RemoveDotSegments(folder + r.path);
                }
                t.hasQuery = r.hasQuery;
                t.query = r.query;
            }
        }
    }
    // With an empty base, only a reference that carries its own scheme resolves.
    if (t.scheme.empty())
        return {}; // nothing absolute to resolve against
    if ((t.scheme == "http" || t.scheme == "https") && t.hasAuthority) {
        t.authority = LowerCase(t.authority);
        if (t.path.empty())
            t.path = "/";
    }
    std::string url = t.scheme + ":";
    if (t.hasAuthority)
        url += "//" + t.authority;
    url += t.path;
    if (t.hasQuery)
        url += "?" + t.query;
    return PercentEncodeUnsafe(url);
}

std::vector<PageReference> FindHtmlReferences(std::string_view html, const std::string& pageUrl) {
    // The page's own character set is used, taken from its meta declaration or from its bytes.
    PageScan scan(HtmlPageCharset(html));
    ScanHtml(html, pageUrl, scan);
    return scan.TakeReferences();
}

std::vector<PageReference> FindCssReferences(std::string_view css, const std::string& sheetUrl,
                                             PageCharset charset) {
    PageScan scan(charset);
    ScanCss(css, sheetUrl, scan);
    return scan.TakeReferences();
}

std::string RewriteHtmlReferences(std::string_view html, const std::string& pageUrl,
                                  const ReferenceRewrite& rewrite) {
    // The page is scanned exactly as FindHtmlReferences scans it, so the spans match the text
    // being rewritten.
    PageScan scan(HtmlPageCharset(html));
    ScanHtml(html, pageUrl, scan);
    return Rewrite(html, scan, rewrite);
}

std::string RewriteCssReferences(std::string_view css, const std::string& sheetUrl,
                                 PageCharset charset, const ReferenceRewrite& rewrite) {
    PageScan scan(charset);
    ScanCss(css, sheetUrl, scan);
    return Rewrite(css, scan, rewrite);
}

// A declared UTF-8 or GBK-family charset wins. Otherwise, including a declared charset not in that
// list, bytes that are valid UTF-8 count as UTF-8 and all others as GBK.
PageCharset HtmlPageCharset(std::string_view html) {
    if (const PageCharset* declared = KnownCharset(HtmlDeclaredCharset(html)))
        return *declared;
    return IsValidUtf8(html) ? PageCharset::Utf8 : PageCharset::Gbk;
}

PageCharset CssSheetCharset(std::string_view css, PageCharset referrer) {
    // A UTF-8 byte-order mark at the very start decides the charset before any rule is looked at.
    if (css.substr(0, 3) == "\xEF\xBB\xBF")
        return PageCharset::Utf8;
    // The rule counts only at the very start, written exactly so.
    constexpr std::string_view rule = "@charset \"";
    // '@charset "gbk";' gives Gbk, while '@CHARSET "gbk"' or a single-quoted name leaves the
    // referrer's charset. An unknown name also gives the referrer's charset.
    if (css.substr(0, rule.size()) != rule)
        return referrer;
    const size_t close = css.find('"', rule.size());
    if (close == std::string_view::npos)
        return referrer;
    const PageCharset* named = KnownCharset(css.substr(rule.size(), close - rule.size()));
    return named ? *named : referrer;
}

namespace {

// The leading run of characters a charset name is made of; anything after it
// (quotes, parameters, line breaks) could otherwise reach a MIME header.
std::string CharsetName(std::string_view value) {
    // Example: the content "text/html; charset=GB2312; x" gives "gb2312"; the name stops at ";".
    const auto isNameChar = [](char c) {
        return IsAsciiLetter(c) || IsAsciiDigit(c) || c == '-' || c == '_' || c == '.' ||
               c == ':' || c == '+';
    };
    const std::string trimmed = TrimBlanks(value);
    size_t n = 0;
    while (n < trimmed.size() && isNameChar(trimmed[n]))
        ++n;
    return LowerCase(trimmed.substr(0, n));
}

} // namespace

std::string HtmlDeclaredCharset(std::string_view html) {
    std::string charset;
    // The first meta tag that yields a non-empty name wins. A meta whose charset value yields no
    // name leaves later tags to be tried. The result is empty when no meta declares a charset.
    ForEachTag(html, [&](const HtmlTag& tag) {
        if (!charset.empty() || tag.name != "meta")
            return;
        if (const std::string* value = tag.Attribute("charset")) {
            charset = CharsetName(*value);
            return;
        }
        const std::string* content = tag.Attribute("content");
        if (!content)
            return;
        // The search ignores case, so "Charset=" in a content attribute also counts. The name is
        // read from the 8 bytes after it.
        const size_t at = FindNoCase(*content, "charset=", 0);
        if (at == std::string::npos)
            return;
        charset = CharsetName(std::string_view(*content).substr(at + 8));
    });
    return charset;
}

} // namespace korim
