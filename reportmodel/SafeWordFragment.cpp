#include "reportmodel/SafeWordFragment.h"

#include "platform/Text.h"
#include "platform/XmlCheck.h"

#include <algorithm>
#include <optional>
#include <vector>

namespace korim {

namespace {

// The namespaces the report templates declare; nothing else can stand in a
// document made from them.
constexpr std::string_view WordPrefixes[] = {"w", "v", "o", "w10", "wx"};
constexpr const char* FragmentHead =
    "<fragment xmlns:w=\"http://schemas.microsoft.com/office/word/2003/wordml\" "
    "xmlns:v=\"urn:schemas-microsoft-com:vml\" xmlns:w10=\"urn:schemas-microsoft-com:office:word\" "
    "xmlns:o=\"urn:schemas-microsoft-com:office:office\" "
    "xmlns:wx=\"http://schemas.microsoft.com/office/word/2003/auxHint\">";
constexpr const char* FragmentTail = "</fragment>";
// The elements whose content is text.
constexpr std::string_view TextElements[] = {
    "w:t", "w:instrText", "w:delText", "w:delInstrText", "w:binData", "w:fldData"};
constexpr std::string_view PredefinedEntities[] = {"amp", "lt", "gt", "quot", "apos"};
constexpr size_t LongestReference = 12; // "&#x10FFFF;" and a little room

bool IsNameStart(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_';
}

bool IsNameChar(char c) {
    return IsNameStart(c) || (c >= '0' && c <= '9') || c == '-' || c == '.' || c == ':';
}

bool IsSpace(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

// The control characters XML allows nowhere; they never occur inside a
// double-byte character.
bool IsBannedByte(char c) {
    const auto b = static_cast<unsigned char>(c);
    return b < 0x20 && c != '\t' && c != '\n' && c != '\r';
}

bool IsXmlChar(unsigned long v) {
    return v == 0x9 || v == 0xA || v == 0xD || (v >= 0x20 && v <= 0xD7FF) ||
           (v >= 0xE000 && v <= 0xFFFD) || (v >= 0x10000 && v <= 0x10FFFF);
}

template <typename List> bool Contains(const List& list, std::string_view item) {
    return std::find(std::begin(list), std::end(list), item) != std::end(list);
}

// The length of the reference XML knows that begins at `at` (an "&"): one of
// the five predefined entities or a character reference of an allowed
// character; 0 for anything else.
size_t ReferenceLength(std::string_view s, size_t at) {
    const size_t end = s.find(';', at + 1);
    if (end == std::string_view::npos || end - at > LongestReference)
        return 0;
    const std::string_view body = s.substr(at + 1, end - at - 1);
    if (Contains(PredefinedEntities, body))
        return end - at + 1;
    if (body.size() < 2 || body[0] != '#')
        return 0;
    const bool hex = body[1] == 'x';
    const std::string_view digits = body.substr(hex ? 2 : 1);
    if (digits.empty())
        return 0;
    unsigned long value = 0;
    for (const char c : digits) {
        int digit = -1;
        if (c >= '0' && c <= '9')
            digit = c - '0';
        else if (hex && c >= 'a' && c <= 'f')
            digit = c - 'a' + 10;
        else if (hex && c >= 'A' && c <= 'F')
            digit = c - 'A' + 10;
        if (digit < 0)
            return 0;
        value = value * (hex ? 16 : 10) + static_cast<unsigned long>(digit);
        if (value > 0x10FFFF)
            return 0;
    }
    return IsXmlChar(value) ? end - at + 1 : 0;
}

std::string WithoutBannedBytes(std::string_view s) {
    std::string out;
    out.reserve(s.size());
    for (const char c : s)
        if (!IsBannedByte(c))
            out += c;
    return out;
}

// Text with every markup character escaped (for text that holds none).
std::string EscapedText(std::string_view s) {
    return EscapeMarkup(WithoutBannedBytes(s));
}

// An attribute value as it may stand between double quotes: "<", a quote and
// an "&" that begins no reference escaped, references kept.
std::string EscapedAttribute(std::string_view value) {
    std::string out;
    for (size_t i = 0; i < value.size(); ++i) {
        const char c = value[i];
        if (IsBannedByte(c))
            continue;
        if (c == '<') {
            out += "&lt;";
        } else if (c == '"') {
            out += "&quot;";
        } else if (c == '&') {
            const size_t length = ReferenceLength(value, i);
            out += length ? std::string(value.substr(i, length)) : std::string("&amp;");
            if (length)
                i += length - 1;
        } else {
            out += c;
        }
    }
    return out;
}

std::string_view PrefixOf(std::string_view name) {
    const size_t colon = name.find(':');
    return colon == std::string_view::npos ? std::string_view() : name.substr(0, colon);
}

// A qualified name: at most one ":", with something on both sides of it.
bool IsQualifiedName(std::string_view name) {
    const size_t colon = name.find(':');
    if (colon == std::string_view::npos)
        return true;
    return colon > 0 && colon + 1 < name.size() && name.find(':', colon + 1) == std::string::npos &&
           IsNameStart(name[colon + 1]);
}

bool IsWordElementName(std::string_view name) {
    return IsQualifiedName(name) && Contains(WordPrefixes, PrefixOf(name));
}

// Attributes without a prefix (VML's own), of the document's namespaces or
// of "xml:"; never a namespace declaration, which could give a prefix
// another meaning.
bool IsWordAttributeName(std::string_view name) {
    if (!IsQualifiedName(name) || name == "xmlns")
        return false;
    const std::string_view prefix = PrefixOf(name);
    return prefix.empty() || prefix == "xml" || Contains(WordPrefixes, prefix);
}

struct Tag {
    std::string name;
    std::string markup; // as it goes out
    bool closing = false;
    bool empty = false;
    size_t end = 0; // just behind it
};

// A start, end or empty-element tag of the document's namespaces at `at` (an
// "<"), its attribute values escaped as they need; nothing for anything else
// (another tag, an attribute given twice, a "<" that opens no tag).
std::optional<Tag> ReadTag(std::string_view s, size_t at) {
    size_t i = at + 1;
    Tag tag;
    if (i < s.size() && s[i] == '/') {
        tag.closing = true;
        ++i;
    }
    const size_t nameStart = i;
    if (i >= s.size() || !IsNameStart(s[i]))
        return std::nullopt;
    while (i < s.size() && IsNameChar(s[i]))
        ++i;
    tag.name = std::string(s.substr(nameStart, i - nameStart));
    if (!IsWordElementName(tag.name))
        return std::nullopt;
    tag.markup = (tag.closing ? "</" : "<") + tag.name;
    std::vector<std::string> attributes;
    for (;;) {
        const size_t spaceStart = i;
        while (i < s.size() && IsSpace(s[i]))
            ++i;
        if (i >= s.size())
            return std::nullopt;
        if (s[i] == '>') {
            tag.markup += '>';
            tag.end = i + 1;
            return tag;
        }
        if (!tag.closing && s[i] == '/' && i + 1 < s.size() && s[i + 1] == '>') {
            tag.markup += "/>";
            tag.empty = true;
            tag.end = i + 2;
            return tag;
        }
        // An end tag has no attributes; an attribute follows a blank.
        if (tag.closing || i == spaceStart || !IsNameStart(s[i]))
            return std::nullopt;
        const size_t attributeStart = i;
        while (i < s.size() && IsNameChar(s[i]))
            ++i;
        std::string attribute(s.substr(attributeStart, i - attributeStart));
        if (!IsWordAttributeName(attribute) || Contains(attributes, attribute))
            return std::nullopt;
        while (i < s.size() && IsSpace(s[i]))
            ++i;
        if (i >= s.size() || s[i] != '=')
            return std::nullopt;
        ++i;
        while (i < s.size() && IsSpace(s[i]))
            ++i;
        if (i >= s.size() || (s[i] != '"' && s[i] != '\''))
            return std::nullopt;
        const size_t close = s.find(s[i], i + 1);
        if (close == std::string_view::npos)
            return std::nullopt;
        tag.markup +=
            " " + attribute + "=\"" + EscapedAttribute(s.substr(i + 1, close - i - 1)) + "\"";
        attributes.push_back(std::move(attribute));
        i = close + 1;
    }
}

bool IsBlank(std::string_view s) {
    return std::all_of(s.begin(), s.end(), IsSpace);
}

// The fragment put together again from its parts; nothing when its tags
// cross or stay open, or text stands where no run can take it.
class Rebuilder {
public:
    std::optional<std::string> Rebuild(std::string_view s) {
        for (size_t i = 0; i < s.size() && !failed_;) {
            const char c = s[i];
            if (c == '<') {
                i = Markup(s, i);
            } else if (c == '&') {
                const size_t length = ReferenceLength(s, i);
                pending_ += length ? std::string(s.substr(i, length)) : std::string("&amp;");
                i += std::max<size_t>(length, 1);
            } else {
                // ">" only where it would end a CDATA section.
                if (c == '>' && pending_.ends_with("]]"))
                    pending_ += "&gt;";
                else if (!IsBannedByte(c))
                    pending_ += c;
                ++i;
            }
        }
        Flush();
        if (failed_ || !open_.empty())
            return std::nullopt;
        return std::move(out_);
    }

private:
    bool InText() const { return !open_.empty() && Contains(TextElements, open_.back()); }

    // Handles the "<" at `at`; returns where to go on.
    size_t Markup(std::string_view s, size_t at) {
        const std::string_view rest = s.substr(at);
        if (rest.starts_with("<!--")) {
            const size_t end = s.find("-->", at + 4);
            if (end != std::string_view::npos) {
                const std::string_view body = s.substr(at + 4, end - at - 4);
                if (body.find("--") == std::string_view::npos && !body.ends_with("-")) {
                    Flush();
                    out_ += "<!--" + WithoutBannedBytes(body) + "-->";
                    return end + 3;
                }
            }
        } else if (rest.starts_with("<![CDATA[")) {
            const size_t end = s.find("]]>", at + 9);
            if (end != std::string_view::npos) {
                const std::string_view body = s.substr(at + 9, end - at - 9);
                pending_ +=
                    InText() ? "<![CDATA[" + WithoutBannedBytes(body) + "]]>" : EscapedText(body);
                return end + 3;
            }
        } else if (std::optional<Tag> tag = ReadTag(s, at)) {
            Flush();
            if (tag->closing) {
                if (open_.empty() || open_.back() != tag->name) {
                    failed_ = true;
                    return s.size();
                }
                open_.pop_back();
            } else if (!tag->empty) {
                open_.push_back(tag->name);
            }
            out_ += tag->markup;
            return tag->end;
        }
        pending_ += "&lt;";
        return at + 1;
    }

    // Puts the text met since the last tag where it can stand.
    void Flush() {
        if (pending_.empty())
            return;
        const std::string parent = open_.empty() ? std::string() : open_.back();
        if (InText() || IsBlank(pending_))
            out_ += pending_;
        else if (parent.empty() || parent == "w:tc" || parent == "w:body")
            out_ += "<w:p><w:r><w:t>" + pending_ + "</w:t></w:r></w:p>";
        else if (parent == "w:p" || parent == "w:hlink")
            out_ += "<w:r><w:t>" + pending_ + "</w:t></w:r>";
        else if (parent == "w:r")
            out_ += "<w:t>" + pending_ + "</w:t>";
        else
            failed_ = true;
        pending_.clear();
    }

    std::string out_;
    std::vector<std::string> open_;
    // Escaped text not yet placed.
    std::string pending_;
    bool failed_ = false;
};

std::string DecodedEntities(std::string_view s) {
    std::string text(s);
    for (const auto& [from, to] :
         {std::pair{"&lt;", "<"}, {"&gt;", ">"}, {"&quot;", "\""}, {"&apos;", "'"}, {"&amp;", "&"}})
        text = ReplaceAll(text, from, to);
    return text;
}

// The text of a fragment whose markup cannot be kept: tags dropped, each
// paragraph, table row or line break of it a paragraph of its own.
std::string PlainParagraphs(std::string_view s) {
    // A byte XML allows nowhere, so no text holds it once it is out.
    constexpr const char* ParagraphEnd = "\x01";
    std::string text;
    for (size_t i = 0; i < s.size();) {
        const std::string_view rest = s.substr(i);
        if (rest.starts_with("<![CDATA[")) {
            const size_t end = s.find("]]>", i + 9);
            if (end != std::string_view::npos) {
                text += s.substr(i + 9, end - i - 9);
                i = end + 3;
                continue;
            }
        }
        const bool tagLike =
            s[i] == '<' && i + 1 < s.size() &&
            (IsNameStart(s[i + 1]) || s[i + 1] == '/' || s[i + 1] == '!' || s[i + 1] == '?');
        if (!tagLike) {
            text += s[i++];
            continue;
        }
        // A tag cut off at the end says nothing.
        const size_t end = s.find('>', i);
        if (end == std::string_view::npos)
            break;
        const std::string_view tag = s.substr(i, end + 1 - i);
        if (tag == "</w:p>" || tag == "</w:tr>" || tag.starts_with("<w:br"))
            text += ParagraphEnd;
        i = end + 1;
    }
    std::string out;
    for (const std::string& line : Split(DecodedEntities(text), ParagraphEnd)) {
        const std::string trimmed = Trim(line);
        if (!trimmed.empty())
            out += "<w:p><w:r><w:t>" + EscapedText(trimmed) + "</w:t></w:r></w:p>";
    }
    return out;
}

} // namespace

std::string SafeWordFragment(std::string_view fragment) {
    const std::optional<std::string> rebuilt = Rebuilder().Rebuild(fragment);
    // The reader of the document has the last word on what is well-formed.
    if (rebuilt && XmlWellFormedError(Utf8Encode(FragmentHead + *rebuilt + FragmentTail)).empty())
        return *rebuilt;
    return PlainParagraphs(fragment);
}

} // namespace korim
