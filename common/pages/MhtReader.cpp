#include "common/pages/MhtReader.h"

#include "platform/Files.h"
#include "platform/Text.h"

#include <utility>
#include <vector>

namespace korim {
namespace {

// A line of the archive: its text runs from `start` to `end` (without the
// line break, CR LF or LF), the next line starts at `next`.
struct Line {
    size_t start;
    size_t end;
    size_t next;
};

Line LineAt(std::string_view text, size_t at) {
    const size_t feed = text.find('\n', at);
    const size_t next = feed == std::string_view::npos ? text.size() : feed + 1;
    size_t end = feed == std::string_view::npos ? text.size() : feed;
    if (end > at && text[end - 1] == '\r')
        --end;
    return {at, end, next};
}

bool IsBlank(char c) {
    return c == ' ' || c == '\t';
}

std::string_view WithoutTrailingBlanks(std::string_view text) {
    while (!text.empty() && IsBlank(text.back()))
        text.remove_suffix(1);
    return text;
}

// Header fields by lower-case name, folded lines joined.
using Headers = std::vector<std::pair<std::string, std::string>>;

// The header block from `at` to its empty line; `at` is left after that
// line. Nothing when a line is no header field, or when the text ends before
// the empty line and `mayEndThere` is false (a part without body may).
std::optional<Headers> ReadHeaders(std::string_view text, size_t& at, bool mayEndThere) {
    Headers headers;
    while (at < text.size()) {
        const Line line = LineAt(text, at);
        at = line.next;
        const std::string_view content = text.substr(line.start, line.end - line.start);
        if (content.empty())
            return headers;
        if (IsBlank(content.front())) {
            if (headers.empty())
                return std::nullopt;
            headers.back().second += " " + Trim(content);
            continue;
        }
        const size_t colon = content.find(':');
        if (colon == std::string_view::npos || colon == 0)
            return std::nullopt;
        for (const char c : content.substr(0, colon))
            if (static_cast<unsigned char>(c) <= ' ' || static_cast<unsigned char>(c) > '~')
                return std::nullopt;
        headers.emplace_back(LowerCase(content.substr(0, colon)), Trim(content.substr(colon + 1)));
    }
    if (!mayEndThere)
        return std::nullopt;
    return headers;
}

std::string HeaderValue(const Headers& headers, std::string_view name) {
    for (const auto& [key, value] : headers)
        if (key == name)
            return value;
    return {};
}

// A Content-Type value: the type and the two parameters read here.
struct MediaType {
    std::string type;     // lower case
    std::string boundary; // as written
    std::string charset;  // lower case
};

MediaType ParseMediaType(std::string_view value) {
    MediaType media;
    size_t at = value.find(';');
    media.type = LowerCase(Trim(value.substr(0, at)));
    while (at != std::string_view::npos) {
        const size_t equals = value.find('=', at + 1);
        if (equals == std::string_view::npos)
            break;
        const std::string name = LowerCase(Trim(value.substr(at + 1, equals - at - 1)));
        size_t v = equals + 1;
        while (v < value.size() && IsBlank(value[v]))
            ++v;
        std::string parameter;
        if (v < value.size() && value[v] == '"') {
            for (++v; v < value.size() && value[v] != '"'; ++v) {
                if (value[v] == '\\' && v + 1 < value.size())
                    ++v;
                parameter += value[v];
            }
            at = value.find(';', v);
        } else {
            at = value.find(';', v);
            parameter = Trim(value.substr(v, at == std::string_view::npos ? at : at - v));
        }
        if (name == "boundary")
            media.boundary = std::move(parameter);
        else if (name == "charset")
            media.charset = LowerCase(parameter);
    }
    return media;
}

// Nothing for an "=" that is neither a soft line break nor two hex digits.
std::optional<std::string> QuotedPrintableDecode(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '=') {
            out += text[i];
        } else if (text.substr(i + 1, 2) == "\r\n") {
            i += 2;
        } else if (text.substr(i + 1, 1) == "\n") {
            i += 1;
        } else {
            const int high = i + 1 < text.size() ? HexDigitValue(text[i + 1]) : -1;
            const int low = i + 2 < text.size() ? HexDigitValue(text[i + 2]) : -1;
            if (high < 0 || low < 0)
                return std::nullopt;
            out += static_cast<char>(high * 16 + low);
            i += 2;
        }
    }
    return out;
}

int Base64Digit(char c) {
    if (c >= 'A' && c <= 'Z')
        return c - 'A';
    if (c >= 'a' && c <= 'z')
        return c - 'a' + 26;
    if (c >= '0' && c <= '9')
        return c - '0' + 52;
    if (c == '+')
        return 62;
    if (c == '/')
        return 63;
    return -1;
}

// Line breaks and blanks are skipped; nothing for any other character outside
// the alphabet, or data after the padding.
std::optional<std::string> Base64Decode(std::string_view text) {
    std::string out;
    out.reserve(text.size() / 4 * 3);
    uint32_t bits = 0;
    int held = 0;
    bool padded = false;
    for (const char c : text) {
        if (c == '\r' || c == '\n' || IsBlank(c))
            continue;
        if (c == '=') {
            padded = true;
            continue;
        }
        const int digit = Base64Digit(c);
        if (padded || digit < 0)
            return std::nullopt;
        bits = (bits << 6) | static_cast<uint32_t>(digit);
        held += 6;
        if (held >= 8) {
            held -= 8;
            out += static_cast<char>((bits >> held) & 0xFF);
        }
    }
    return out;
}

std::optional<std::string> DecodeBody(std::string_view body, const std::string& encoding) {
    if (encoding == "quoted-printable")
        return QuotedPrintableDecode(body);
    if (encoding == "base64")
        return Base64Decode(body);
    if (encoding.empty() || encoding == "7bit" || encoding == "8bit" || encoding == "binary")
        return std::string(body);
    return std::nullopt;
}

// What one part gives: nothing when it is no HTML part; a page, or a failure
// (nothing inside) when it is.
std::optional<std::optional<std::string>> PartPage(std::string_view part) {
    size_t at = 0;
    const std::optional<Headers> headers = ReadHeaders(part, at, true);
    if (!headers)
        return std::optional<std::string>();
    const MediaType type = ParseMediaType(HeaderValue(*headers, "content-type"));
    if (type.type != "text/html")
        return std::nullopt;
    std::optional<std::string> page =
        DecodeBody(part.substr(at), LowerCase(HeaderValue(*headers, "content-transfer-encoding")));
    if (page && (type.charset == "utf-8" || type.charset == "utf8"))
        page = Utf8Decode(*page);
    return page;
}

} // namespace

std::optional<std::string> MhtPageText(std::string_view archive) {
    size_t at = 0;
    const std::optional<Headers> headers = ReadHeaders(archive, at, false);
    if (!headers)
        return std::nullopt;
    const MediaType type = ParseMediaType(HeaderValue(*headers, "content-type"));
    if (!StartsText("multipart/", type.type) || type.boundary.empty())
        return std::nullopt;
    const std::string opening = "--" + type.boundary;
    const std::string closing = opening + "--";
    std::optional<std::string> page;
    size_t partStart = std::string_view::npos;
    size_t lastEnd = at; // where the text of the line before ends
    while (at < archive.size()) {
        const Line line = LineAt(archive, at);
        const std::string_view content =
            WithoutTrailingBlanks(archive.substr(line.start, line.end - line.start));
        if (content == opening || content == closing) {
            // The line break before a delimiter belongs to the delimiter.
            if (partStart != std::string_view::npos && !page) {
                const size_t length = lastEnd > partStart ? lastEnd - partStart : 0;
                if (auto found = PartPage(archive.substr(partStart, length))) {
                    if (!*found)
                        return std::nullopt;
                    page = std::move(*found);
                }
            }
            if (content == closing)
                return page;
            partStart = line.next;
        }
        lastEnd = line.end;
        at = line.next;
    }
    return std::nullopt; // cut short: its page may be too
}

std::optional<std::string> ReadSavedPage(const std::string& path) {
    std::optional<std::string> bytes = ReadFileBytes(path);
    if (bytes)
        if (std::optional<std::string> page = MhtPageText(*bytes))
            return page;
    return bytes;
}

} // namespace korim
