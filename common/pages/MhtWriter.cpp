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

// A local page and its files are saved under addresses of this base, not as
// file addresses: browsers do not use the parts of an archive that carry file
// addresses. ".invalid" names no server anywhere.
constexpr std::string_view LocalFileBase = "http://localfile.invalid";

std::string PercentEncodePath(std::string_view path) {
    // A backslash would be a slash to a browser.
    return PercentEncode(path, [](unsigned char b) {
        return b > 0x20 && b < 0x7F &&
               std::string_view("%#?\"<>\\").find(static_cast<char>(b)) == std::string_view::npos;
    });
}

bool IsFileUrl(const std::string& url) {
    return LowerCase(url.substr(0, url.find(':'))) == "file";
}

bool IsLocalUrl(std::string_view url) {
    return url.size() > LocalFileBase.size() &&
           url.substr(0, LocalFileBase.size()) == LocalFileBase && url[LocalFileBase.size()] == '/';
}

// The address of a local file (program-text path), its path spelt in UTF-8
// as the file system has it.
std::string LocalPathToUrl(const std::string& path) {
    std::error_code error;
    const std::filesystem::path absolute = std::filesystem::absolute(ToSystemPath(path), error);
    return std::string(LocalFileBase) +
           PercentEncodePath(error ? ToSystemPath(path) : absolute.string());
}

// "file:///dir/x" or "file://localhost/dir/x" as an address of the local base.
std::string FileUrlToLocalUrl(std::string_view url) {
    std::string_view rest = url.substr(5); // after "file:"
    if (rest.substr(0, 2) == "//") {
        const size_t slash = rest.find('/', 2);
        rest = slash == std::string_view::npos ? std::string_view("/") : rest.substr(slash);
    }
    return std::string(LocalFileBase) + std::string(rest);
}

// The program-text path of an address of the local base.
std::string LocalUrlToPath(std::string_view url) {
    std::string_view path = url.substr(LocalFileBase.size());
    path = path.substr(0, path.find('?'));
    return FromSystemPath(PercentDecode(path));
}

std::optional<std::string> Fetch(const std::string& url) {
    if (IsLocalUrl(url))
        return ReadFileBytes(LocalUrlToPath(url));
    if (IsFileUrl(url))
        return std::nullopt; // never read directly: only through the local base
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

MhtSaveResult SaveBrowserAsMht(const std::string& location, const std::string& fileName,
                               const std::function<bool()>& mayWrite) {
    MhtSaveResult result;
    const std::string trimmed = Trim(location);
    if (trimmed.empty()) {
        result.error = "The browser shows no document.";
        return result;
    }
    std::string pageUrl = ResolveUrl("", trimmed);
    if (pageUrl.empty())
        pageUrl = LocalPathToUrl(trimmed);
    else if (IsFileUrl(pageUrl))
        pageUrl = FileUrlToLocalUrl(pageUrl);

    struct Pending {
        PageResourceKind kind;
        std::string url;
        int depth;
        PageCharset charset; // a style sheet's, unless it names its own
    };
    std::deque<Pending> queue{{PageResourceKind::Frame, pageUrl, 0, PageCharset::Gbk}};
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
        const bool local = IsLocalUrl(item.url);
        // A local page's file addresses name local files: they go under the
        // local base, in the page's text as well, so that the text and the
        // parts agree.
        const ReferenceRewrite localAddress = [local](const std::string& url) {
            return local && IsFileUrl(url) ? FileUrlToLocalUrl(url) : std::string();
        };
        Part part{item.url, {}, std::move(*bytes)};
        std::vector<PageReference> references;
        PageCharset charset = item.charset;
        switch (item.kind) {
        case PageResourceKind::Frame: {
            const std::string declared = HtmlDeclaredCharset(part.bytes);
            part.contentType =
                declared.empty() ? "text/html" : "text/html; charset=\"" + declared + "\"";
            charset = HtmlPageCharset(part.bytes);
            references = FindHtmlReferences(part.bytes, item.url);
            if (local)
                part.bytes = RewriteHtmlReferences(part.bytes, item.url, localAddress);
            break;
        }
        case PageResourceKind::StyleSheet:
            part.contentType = "text/css";
            charset = CssSheetCharset(part.bytes, item.charset);
            references = FindCssReferences(part.bytes, item.url, charset);
            if (local)
                part.bytes = RewriteCssReferences(part.bytes, item.url, charset, localAddress);
            break;
        case PageResourceKind::Picture:
            part.contentType = PictureType(part.bytes, item.url);
            break;
        }
        if (item.depth < MaxNesting) {
            for (PageReference& reference : references) {
                std::string url = std::move(reference.url);
                if (IsFileUrl(url) || IsLocalUrl(url)) {
                    // A served page may not pull local files into the archive,
                    // as a browser never shows them to it.
                    if (!local) {
                        if (seen.insert(url).second)
                            result.missing.push_back(std::move(url));
                        continue;
                    }
                    if (IsFileUrl(url))
                        url = FileUrlToLocalUrl(url);
                }
                if (seen.insert(url).second)
                    queue.push_back({reference.kind, std::move(url), item.depth + 1, charset});
            }
        }
        parts.push_back(std::move(part));
    }
    const std::string archive = BuildArchive(parts);
    if (mayWrite && !mayWrite()) {
        result.error = "The save was given up before " + fileName + " was written.";
        return result;
    }
    if (!WriteFileBytes(fileName, archive)) {
        result.error = "Cannot write " + fileName;
        return result;
    }
    result.saved = true;
    return result;
}

} // namespace korim
