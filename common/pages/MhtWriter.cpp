#include "common/pages/MhtWriter.h"

#include "common/files/Downloads.h"
#include "common/pages/MimeEncoding.h"
#include "common/pages/PageResources.h"
#include "platform/Clock.h"
#include "platform/Files.h"
#include "platform/Http.h"
#include "platform/Text.h"

#include <deque>
#include <filesystem>
#include <optional>
#include <set>

namespace korim {

namespace {

// Frames inside frames and style sheets importing style sheets are followed this
// deep; a page that nests further (or endlessly) is saved down to that depth.
constexpr int MaxNesting = 8;

std::string PercentEncodePath(std::string_view path) {
    return PercentEncode(path, [](unsigned char b) {
        return b > 0x20 && b < 0x7F &&
               std::string_view("%#?\"<>").find(static_cast<char>(b)) == std::string_view::npos;
    });
}

// A local page's address: file addresses spell the path in UTF-8.
std::string LocalPathToFileUrl(const std::string& path) {
    std::error_code error;
    const std::filesystem::path absolute = std::filesystem::absolute(ToSystemPath(path), error);
    return "file://" + PercentEncodePath(error ? ToSystemPath(path) : absolute.string());
}

// The program-text path of a file address ("file:///dir/x" or "file://localhost/dir/x").
std::string FileUrlToPath(std::string_view url) {
    std::string_view rest = url.substr(5); // after "file:"
    if (rest.substr(0, 2) == "//") {
        const size_t slash = rest.find('/', 2);
        rest = slash == std::string_view::npos ? std::string_view() : rest.substr(slash);
    }
    rest = rest.substr(0, rest.find('?'));
    return FromSystemPath(PercentDecode(rest));
}

bool IsFileUrl(const std::string& url) {
    return LowerCase(url.substr(0, url.find(':'))) == "file";
}

std::optional<std::string> Fetch(const std::string& url) {
    if (IsFileUrl(url))
        return ReadFileBytes(FileUrlToPath(url));
    try {
        HttpClient client;
        PrepareDownloadClient(client);
        return client.Get(url);
    } catch (...) {
        return std::nullopt;
    }
}

// The type of a picture by its first bytes, else by the extension of its address.
std::string PictureType(std::string_view bytes, const std::string& url) {
    using namespace std::string_view_literals;
    static const std::pair<std::string_view, const char*> signatures[] = {
        {"\x89PNG\r\n\x1A\n"sv, "image/png"},
        {"\xFF\xD8\xFF"sv, "image/jpeg"},
        {"GIF87a"sv, "image/gif"},
        {"GIF89a"sv, "image/gif"},
        {"BM"sv, "image/bmp"},
        {"\0\0\1\0"sv, "image/x-icon"}};
    for (const auto& [signature, type] : signatures) {
        if (bytes.substr(0, signature.size()) == signature)
            return type;
    }
    if (bytes.substr(0, 4) == "RIFF" && bytes.substr(8, 4) == "WEBP")
        return "image/webp";
    std::string path = url.substr(0, url.find('?'));
    const std::string ext = LowerCase(ExtractFileExt(path.substr(path.rfind('/') + 1)));
    static const std::pair<std::string_view, const char*> extensions[] = {
        {".png", "image/png"},     {".jpg", "image/jpeg"}, {".jpeg", "image/jpeg"},
        {".gif", "image/gif"},     {".bmp", "image/bmp"},  {".ico", "image/x-icon"},
        {".svg", "image/svg+xml"}, {".webp", "image/webp"}};
    for (const auto& [extension, type] : extensions) {
        if (ext == extension)
            return type;
    }
    return "application/octet-stream";
}

struct Part {
    std::string url;
    std::string contentType;
    std::string bytes;
};

bool IsTextType(const std::string& contentType) {
    return StartsText("text/", contentType) || StartsText("image/svg+xml", contentType);
}

std::string Boundary() {
    static constexpr char hex[] = "0123456789ABCDEF";
    // "=_" can occur neither in base64 nor in quoted-printable text, so no part
    // can hold a line that passes for the boundary.
    std::string boundary = "----=_NextPart_000_";
    for (int i = 0; i < 16; ++i)
        boundary += hex[Random(16)];
    return boundary;
}

std::string BuildArchive(const std::vector<Part>& parts) {
    const std::string boundary = Boundary();
    std::string out = "From: <Saved by Velmora>\r\n";
    out += "Snapshot-Content-Location: " + parts.front().url + "\r\n";
    out += "MIME-Version: 1.0\r\n";
    out += "Content-Type: multipart/related;\r\n\ttype=\"text/html\";\r\n";
    out += "\tboundary=\"" + boundary + "\"\r\n\r\n";
    out += "This is a multi-part message in MIME format.\r\n";
    for (const Part& part : parts) {
        const bool text = IsTextType(part.contentType);
        out += "\r\n--" + boundary + "\r\n";
        out += "Content-Type: " + part.contentType + "\r\n";
        out += std::string("Content-Transfer-Encoding: ") + (text ? "quoted-printable" : "base64") +
               "\r\n";
        out += "Content-Location: " + part.url + "\r\n\r\n";
        out += text ? QuotedPrintableEncode(part.bytes) : Base64Encode(part.bytes);
    }
    out += "\r\n--" + boundary + "--\r\n";
    return out;
}

} // namespace

MhtSaveResult SaveBrowserAsMht(const std::string& location, const std::string& fileName) {
    MhtSaveResult result;
    const std::string trimmed = Trim(location);
    if (trimmed.empty()) {
        result.error = "The browser shows no document.";
        return result;
    }
    std::string pageUrl = ResolveUrl("", trimmed);
    if (pageUrl.empty())
        pageUrl = LocalPathToFileUrl(trimmed);

    struct Pending {
        PageResourceKind kind;
        std::string url;
        int depth;
    };
    std::deque<Pending> queue{{PageResourceKind::Frame, pageUrl, 0}};
    std::set<std::string> seen{pageUrl};
    std::vector<Part> parts;
    while (!queue.empty()) {
        const Pending item = std::move(queue.front());
        queue.pop_front();
        std::optional<std::string> bytes = Fetch(item.url);
        if (!bytes) {
            if (parts.empty()) {
                result.error = "Cannot read the page " + item.url;
                return result;
            }
            result.missing.push_back(item.url);
            continue;
        }
        Part part{item.url, {}, std::move(*bytes)};
        std::vector<PageReference> references;
        switch (item.kind) {
        case PageResourceKind::Frame: {
            const std::string charset = HtmlDeclaredCharset(part.bytes);
            part.contentType =
                charset.empty() ? "text/html" : "text/html; charset=\"" + charset + "\"";
            references = FindHtmlReferences(part.bytes, item.url);
            break;
        }
        case PageResourceKind::StyleSheet:
            part.contentType = "text/css";
            references = FindCssReferences(part.bytes, item.url);
            break;
        case PageResourceKind::Picture:
            part.contentType = PictureType(part.bytes, item.url);
            break;
        }
        if (item.depth < MaxNesting) {
            for (PageReference& reference : references) {
                // A served page may not pull local files into the archive, as a
                // browser never shows them to it.
                if (IsFileUrl(reference.url) && !IsFileUrl(item.url)) {
                    if (seen.insert(reference.url).second)
                        result.missing.push_back(std::move(reference.url));
                    continue;
                }
                if (seen.insert(reference.url).second)
                    queue.push_back({reference.kind, std::move(reference.url), item.depth + 1});
            }
        }
        parts.push_back(std::move(part));
    }
    if (!WriteFileBytes(fileName, BuildArchive(parts))) {
        result.error = "Cannot write " + fileName;
        return result;
    }
    result.saved = true;
    return result;
}

} // namespace korim
