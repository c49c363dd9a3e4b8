#include "common/pages/PageResources.h"

#include "common/text/TextHelpers.h"
#include "platform/Text.h"

#include <algorithm>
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

bool StartsNoCaseAt(std::string_view s, size_t at, std::string_view prefix) {
    if (at > s.size() || s.size() - at < prefix.size())
        return false;
    for (size_t i = 0; i < prefix.size(); ++i) {
        if (LowerAscii(s[at + i]) != LowerAscii(prefix[i]))
            return false;
    }
    return true;
}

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

struct HtmlTag {
    std::string name;                                            // lower case
    std::vector<std::pair<std::string, std::string>> attributes; // names lower case, values decoded
    std::string rawText;                                         // the content of a <style> element

    const std::string* Attribute(std::string_view attributeName) const {
        for (const auto& [attribute, value] : attributes) {
            if (attribute == attributeName)
                return &value;
        }
        return nullptr;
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
        if (html.compare(lt, 4, "<!--") == 0) {
            const size_t end = html.find("-->", lt + 4);
            i = end == std::string_view::npos ? n : end + 3;
            continue;
        }
        if (p < n && (html[p] == '!' || html[p] == '?' || html[p] == '/')) {
            const size_t gt = html.find('>', p);
            i = gt == std::string_view::npos ? n : gt + 1;
            continue;
        }
        if (p >= n || !IsAsciiLetter(html[p])) {
            i = p;
            continue;
        }
        HtmlTag tag;
        while (p < n && (IsAsciiLetter(html[p]) || IsAsciiDigit(html[p]) || html[p] == '-' ||
                         html[p] == ':'))
            tag.name += LowerAscii(html[p++]);
        while (p < n) {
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
            std::string value;
            if (p < n && html[p] == '=') {
                ++p;
                while (p < n && IsBlank(html[p]))
                    ++p;
                if (p < n && (html[p] == '"' || html[p] == '\'')) {
                    const size_t close = html.find(html[p], p + 1);
                    const size_t end = close == std::string_view::npos ? n : close;
                    value = html.substr(p + 1, end - p - 1);
                    p = close == std::string_view::npos ? n : close + 1;
                } else {
                    const size_t start = p;
                    while (p < n && !IsBlank(html[p]) && html[p] != '>')
                        ++p;
                    value = html.substr(start, p - start);
                }
            } else if (name.empty()) {
                ++p; // a stray byte such as a quote: step over it
                continue;
            }
            tag.attributes.emplace_back(std::move(name), DecodeCharacterReferences(value));
        }
        static const std::string_view rawTextElements[] = {"style", "script", "textarea", "title",
                                                           "xmp"};
        if (std::find(std::begin(rawTextElements), std::end(rawTextElements), tag.name) !=
            std::end(rawTextElements)) {
            const size_t end = FindNoCase(html, "</" + tag.name, p);
            const size_t stop = end == std::string_view::npos ? n : end;
            if (tag.name == "style")
                tag.rawText = html.substr(p, stop - p);
            p = stop;
        }
        i = p;
        onTag(tag);
    }
}

// Collects references, each address once.
class ReferenceList {
public:
    void Add(PageResourceKind kind, std::string_view base, std::string_view reference) {
        std::string url = ResolveUrl(base, reference);
        if (url.empty())
            return;
        const std::string scheme = LowerCase(url.substr(0, url.find(':')));
        if (scheme != "http" && scheme != "https" && scheme != "file")
            return; // data:, javascript:, about: and the like need no fetching
        if (seen_.insert(url).second)
            list_.push_back({kind, std::move(url)});
    }
    std::vector<PageReference> Take() { return std::move(list_); }

private:
    std::set<std::string> seen_;
    std::vector<PageReference> list_;
};

// The address inside "url(" ... ")" starting at `at` (after the parenthesis);
// `end` is set after the closing parenthesis.
std::string ReadCssUrl(std::string_view css, size_t at, size_t& end) {
    while (at < css.size() && IsBlank(css[at]))
        ++at;
    std::string value;
    if (at < css.size() && (css[at] == '"' || css[at] == '\'')) {
        const size_t close = css.find(css[at], at + 1);
        const size_t stop = close == std::string_view::npos ? css.size() : close;
        value = css.substr(at + 1, stop - at - 1);
        at = stop;
    }
    const size_t paren = css.find(')', at);
    if (value.empty() && paren != std::string_view::npos)
        value = css.substr(at, paren - at);
    end = paren == std::string_view::npos ? css.size() : paren + 1;
    return TrimBlanks(value);
}

void ScanCss(std::string_view css, std::string_view base, ReferenceList& out) {
    for (size_t i = 0; i < css.size();) {
        if (css.compare(i, 2, "/*") == 0) {
            const size_t end = css.find("*/", i + 2);
            i = end == std::string_view::npos ? css.size() : end + 2;
        } else if (StartsNoCaseAt(css, i, "@import")) {
            size_t p = i + 7;
            while (p < css.size() && IsBlank(css[p]))
                ++p;
            size_t end = p;
            std::string sheet;
            if (StartsNoCaseAt(css, p, "url(")) {
                sheet = ReadCssUrl(css, p + 4, end);
            } else if (p < css.size() && (css[p] == '"' || css[p] == '\'')) {
                const size_t close = css.find(css[p], p + 1);
                end = close == std::string_view::npos ? css.size() : close + 1;
                sheet = css.substr(p + 1, end - p - 2);
            }
            out.Add(PageResourceKind::StyleSheet, base, sheet);
            i = std::max(end, i + 7);
        } else if (StartsNoCaseAt(css, i, "url(")) {
            size_t end = i + 4;
            const std::string picture = ReadCssUrl(css, i + 4, end);
            out.Add(PageResourceKind::Picture, base, picture);
            i = end;
        } else {
            ++i;
        }
    }
}

bool HasToken(std::string_view list, std::string_view token) {
    for (const std::string& piece : Split(LowerCase(list), " ")) {
        if (TrimBlanks(piece) == token)
            return true;
    }
    return false;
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

std::string PercentEncodeUnsafe(std::string_view s) {
    return PercentEncode(s, [](unsigned char b) {
        return b > 0x20 && b < 0x7F && b != '"' && b != '<' && b != '>';
    });
}

} // namespace

std::string ResolveUrl(std::string_view base, std::string_view reference) {
    // Browsers drop blanks around an address and line breaks and tabs inside it.
    std::string ref;
    for (char c : TrimBlanks(reference)) {
        if (c != '\t' && c != '\n' && c != '\r')
            ref += c;
    }
    ref = ref.substr(0, ref.find('#'));
    if (ref.empty())
        return {};
    const UrlParts r = SplitUrl(ref);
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
    ReferenceList out;
    std::string base = pageUrl;
    bool baseSeen = false;
    ForEachTag(html, [&](const HtmlTag& tag) {
        const auto add = [&](PageResourceKind kind, const char* attribute) {
            if (const std::string* value = tag.Attribute(attribute))
                out.Add(kind, base, *value);
        };
        if (tag.name == "base") {
            const std::string* href = tag.Attribute("href");
            if (!baseSeen && href && !ResolveUrl(pageUrl, *href).empty()) {
                base = ResolveUrl(pageUrl, *href);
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
            ScanCss(tag.rawText, base, out);
        }
        add(PageResourceKind::Picture, "background");
        if (const std::string* style = tag.Attribute("style"))
            ScanCss(*style, base, out);
    });
    return out.Take();
}

std::vector<PageReference> FindCssReferences(std::string_view css, const std::string& sheetUrl) {
    ReferenceList out;
    ScanCss(css, sheetUrl, out);
    return out.Take();
}

namespace {

// The leading run of characters a charset name is made of; anything after it
// (quotes, parameters, line breaks) could otherwise reach a MIME header.
std::string CharsetName(std::string_view value) {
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
        const size_t at = FindNoCase(*content, "charset=", 0);
        if (at == std::string::npos)
            return;
        charset = CharsetName(std::string_view(*content).substr(at + 8));
    });
    return charset;
}

} // namespace korim
