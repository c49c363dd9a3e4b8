#include "common/pages/MhtWriter.h"

#include "common/files/Downloads.h"
#include "common/pages/MimeEncoding.h"
#include "common/pages/PageResources.h"
#include "common/service/ServicePoster.h"
#include "platform/Clock.h"
#include "platform/Files.h"
#include "platform/Http.h"
#include "platform/Picture.h"
#include "platform/Text.h"

#include <algorithm>
#include <deque>
#include <filesystem>
#include <map>
#include <optional>
#include <set>
#include <stdexcept>

namespace korim {

namespace {

// Frames inside frames and style sheets importing style sheets are followed this
// deep; a page that nests further (or endlessly) is saved down to that depth.
constexpr int MaxNesting = 8;

// A local page's folder is saved under this base, its files under their paths
// below that folder: browsers do not use the parts of an archive that carry
// file addresses, and the archive names no folder of the machine. ".invalid"
// names no server anywhere.
constexpr std::string_view LocalFileBase = "http://localfile.invalid/";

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

bool IsHttpUrl(const std::string& url) {
    const std::string scheme = LowerCase(url.substr(0, url.find(':')));
    return scheme == "http" || scheme == "https";
}

// The file address of a local path (system path, absolute).
std::string FileUrlOf(const std::filesystem::path& path) {
    return "file://" + PercentEncodePath(path.string());
}

// The system path a file address names on this machine: "file:///dir/x" or
// "file://localhost/dir/x", decoded. Nothing for another host or a path with
// a NUL byte.
std::optional<std::string> FileUrlPath(std::string_view url) {
    std::string_view rest = url.substr(5); // after "file:"
    if (rest.substr(0, 2) == "//") {
        const size_t slash = rest.find('/', 2);
        const std::string host(
            rest.substr(2, slash == std::string_view::npos ? rest.npos : slash - 2));
        if (!host.empty() && LowerCase(host) != "localhost")
            return std::nullopt;
        rest = slash == std::string_view::npos ? std::string_view("/") : rest.substr(slash);
    }
    rest = rest.substr(0, rest.find('?'));
    const std::string path = PercentDecode(rest);
    if (path.empty() || path.front() != '/' || path.find('\0') != std::string::npos)
        return std::nullopt;
    return path;
}

// The local files a page may take into its archive: the regular files inside
// the page's own folder, symbolic links resolved, never a way out of it.
class PageFolder {
public:
    explicit PageFolder(const std::filesystem::path& page) {
        std::error_code error;
        const std::filesystem::path real = std::filesystem::canonical(page, error);
        if (!error)
            folder_ = real.parent_path();
    }

    // The path below the folder of the file the address names (UTF-8, "/"
    // between steps); nothing when it is not a regular file inside it.
    std::optional<std::string> Inside(const std::string& fileUrl) const {
        const std::optional<std::string> path = FileUrlPath(fileUrl);
        if (!path || folder_.empty())
            return std::nullopt;
        for (const auto& step : std::filesystem::path(*path))
            if (step == "..")
                return std::nullopt;
        std::error_code error;
        const std::filesystem::path real = std::filesystem::canonical(*path, error);
        if (error || !std::filesystem::is_regular_file(real, error) || error)
            return std::nullopt;
        const std::filesystem::path below = real.lexically_relative(folder_);
        if (below.empty() || *below.begin() == ".." || below.is_absolute())
            return std::nullopt;
        return below.generic_string();
    }

    std::filesystem::path File(const std::string& below) const { return folder_ / below; }

private:
    std::filesystem::path folder_;
};

// The archive address of a file below the page's folder.
std::string LocalPartUrl(const std::string& below) {
    return std::string(LocalFileBase) + PercentEncodePath(below);
}

// What became of a resource the archive has not got.
enum class FetchLoss {
    Failed,   // answered with an error or with what it may not hold
    Refused,  // its host refused the connection or broke it off unanswered
    OverTime, // its host kept it past the fetch's time
};

bool TimedOutReason(const std::string& why) {
    return why == ReadTimedOutReason || why.starts_with(ConnectTimedOutReason);
}

// Why the last attempt of a fetch failed, as the user is told.
FetchLoss LossOf(const std::exception& e, const RequestBudget& budget, uint64_t deadline) {
    const std::string why = e.what();
    // Attempts a host refuses at once are made until the fetch's time is up:
    // it still refused, it did not run out of time.
    if (RetryPause::IsConnectionFailure(e) && !TimedOutReason(why) && why != budget.SpentReason())
        return FetchLoss::Refused;
    if (TimedOutReason(why) || (deadline != 0 && GetTickCount() >= deadline))
        return FetchLoss::OverTime;
    return FetchLoss::Failed;
}

// A resource read again from the web, with the retries of every request. A
// picture is read no further than its size limit and taken only when it
// decodes whole (its type then in `pictureType`): an error page or junk
// served under a picture's name never goes into the archive as that picture.
// `deadline` (clock time, 0: none) ends the attempts wherever they stand.
// Without an answer, `loss` says why.
std::optional<std::string> FetchRemote(const std::string& url, PageResourceKind kind,
                                       std::string& pictureType, uint64_t deadline,
                                       FetchLoss& loss) {
    loss = FetchLoss::Failed;
    if (!IsHttpUrl(url))
        return std::nullopt;
    const bool picture = kind == PageResourceKind::Picture;
    const RequestBudget budget =
        deadline == 0 ? ServiceRequestBudget()
                      : ServiceRequestBudget([deadline] { return GetTickCount() >= deadline; });
    try {
        return RetryingRequest(budget, [&] {
            HttpClient client;
            PrepareDownloadClient(client, budget);
            // Reading stops at the limit, announced or arriving; asking
            // again would only fetch the same again.
            if (picture) {
                const auto stopAbove = [](int64_t bytes) {
                    if (bytes > MaxPictureBytes)
                        throw FinalRequestFailure("picture of more than " +
                                                  std::to_string(MaxPictureBytes) + " bytes");
                };
                client.OnWorkBegin(stopAbove);
                client.OnWork(stopAbove);
            }
            std::string bytes = client.Get(url);
            if (picture) {
                const PictureCheck check = CheckPicture(bytes);
                if (!check.Ok())
                    throw std::runtime_error(check.problem);
                pictureType = check.type;
            }
            return bytes;
        });
    } catch (const std::exception& e) {
        loss = LossOf(e, budget, deadline);
        return std::nullopt;
    } catch (...) {
        return std::nullopt;
    }
}

// A file of the page's folder; a picture only when it is within its size
// limit (it is not read otherwise) and decodes whole.
std::optional<std::string> ReadLocal(const std::filesystem::path& file, PageResourceKind kind,
                                     std::string& pictureType) {
    if (kind != PageResourceKind::Picture)
        return ReadFileBytes(FromSystemPath(file.string()));
    std::error_code error;
    const uintmax_t size = std::filesystem::file_size(file, error);
    if (error || size > static_cast<uintmax_t>(MaxPictureBytes))
        return std::nullopt;
    std::optional<std::string> bytes = ReadFileBytes(FromSystemPath(file.string()));
    if (!bytes)
        return std::nullopt;
    const PictureCheck check = CheckPicture(*bytes);
    if (!check.Ok())
        return std::nullopt;
    pictureType = check.type;
    return bytes;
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
                               const std::function<bool()>& mayWrite,
                               const MhtFetchLimits& limits) {
    MhtSaveResult result;
    const uint64_t began = GetTickCount();
    const uint64_t fetchesEnd = limits.allMs > 0 ? began + static_cast<uint64_t>(limits.allMs) : 0;
    // The clock time the next fetch must end by (0: no bound).
    const auto fetchDeadline = [&] {
        uint64_t deadline = fetchesEnd;
        if (limits.eachMs > 0) {
            const uint64_t each = GetTickCount() + static_cast<uint64_t>(limits.eachMs);
            deadline = deadline == 0 ? each : std::min(deadline, each);
        }
        return deadline;
    };
    const std::string trimmed = Trim(location);
    if (trimmed.empty()) {
        result.failure = MhtFailure::NoDocument;
        result.error = "The browser shows no document.";
        return result;
    }
    // A local page: its folder is all the archive may take of this machine.
    std::optional<PageFolder> folder;
    std::string pageUrl = ResolveUrl("", trimmed);
    std::string pageSource; // the address the page's references are resolved against
    if (pageUrl.empty() || IsFileUrl(pageUrl)) {
        std::optional<std::string> path = pageUrl.empty()
                                              ? std::optional<std::string>(ToSystemPath(trimmed))
                                              : FileUrlPath(pageUrl);
        std::error_code error;
        const std::filesystem::path absolute =
            path ? std::filesystem::absolute(*path, error) : std::filesystem::path();
        if (!path || error) {
            result.failure = MhtFailure::PageUnreadable;
            result.error = "Cannot read the page " + trimmed;
            return result;
        }
        folder.emplace(absolute);
        pageSource = FileUrlOf(absolute);
        pageUrl = LocalPartUrl(absolute.filename().string());
    } else {
        pageSource = pageUrl;
    }

    struct Pending {
        PageResourceKind kind;
        std::string url;    // the part's address in the archive
        std::string source; // where it is read from: a file or a web address
        int depth;
        PageCharset charset; // a style sheet's, unless it names its own
    };
    std::deque<Pending> queue{{PageResourceKind::Frame, pageUrl, pageSource, 0, PageCharset::Gbk}};
    // Parts, by their archive address, with what the page uses them as.
    std::map<std::string, PageResourceKind> seen{{pageUrl, PageResourceKind::Frame}};
    // References left out, each listed once.
    std::set<std::string> refused;
    const auto refuse = [&](std::string source) {
        if (refused.insert(source).second)
            result.missing.push_back(std::move(source));
    };
    std::vector<Part> parts;
    while (!queue.empty()) {
        const Pending item = std::move(queue.front());
        queue.pop_front();
        const bool local = IsFileUrl(item.source);
        std::optional<std::string> bytes;
        std::string pictureType;
        // Why a remote resource is not had; nothing when it was never asked.
        std::optional<FetchLoss> loss;
        if (!local) {
            const uint64_t deadline = fetchDeadline();
            if (deadline == 0 || GetTickCount() < deadline)
                bytes = FetchRemote(item.source, item.kind, pictureType, deadline, loss.emplace());
        } else if (parts.empty())
            bytes = ReadFileBytes(FromSystemPath(*FileUrlPath(item.source)));
        else if (const std::optional<std::string> below = folder->Inside(item.source))
            bytes = ReadLocal(folder->File(*below), item.kind, pictureType);
        if (!bytes) {
            if (parts.empty()) {
                result.failure = MhtFailure::PageUnreadable;
                result.error = "Cannot read the page " + trimmed;
                return result;
            }
            if (!local && !refused.contains(item.source)) {
                if (!loss)
                    ++result.notAsked;
                else if (*loss == FetchLoss::Refused)
                    ++result.refused;
                else if (*loss == FetchLoss::OverTime)
                    ++result.overTime;
            }
            refuse(item.source);
            continue;
        }
        // A local page's references to its own files go under the archive's
        // addresses, in the page's text as well, so that the text and the
        // parts agree; any other local reference stays as written and is
        // left out.
        const ReferenceRewrite localAddress = [&](const std::string& url) {
            if (!local || !IsFileUrl(url))
                return std::string();
            const std::optional<std::string> below = folder->Inside(url);
            return below ? LocalPartUrl(*below) : std::string();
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
            references = FindHtmlReferences(part.bytes, item.source);
            if (local)
                part.bytes = RewriteHtmlReferences(part.bytes, item.source, localAddress);
            break;
        }
        case PageResourceKind::StyleSheet:
            part.contentType = "text/css";
            charset = CssSheetCharset(part.bytes, item.charset);
            references = FindCssReferences(part.bytes, item.source, charset);
            if (local)
                part.bytes = RewriteCssReferences(part.bytes, item.source, charset, localAddress);
            break;
        case PageResourceKind::Picture:
            part.contentType = pictureType;
            break;
        }
        if (item.depth < MaxNesting) {
            for (PageReference& reference : references) {
                std::string source = std::move(reference.url);
                std::string url = source;
                if (IsFileUrl(source)) {
                    // Only a local page's own folder: a served page may not
                    // pull local files into the archive, as a browser never
                    // shows them to it.
                    const std::optional<std::string> below =
                        local ? folder->Inside(source) : std::nullopt;
                    if (!below) {
                        refuse(std::move(source));
                        continue;
                    }
                    url = LocalPartUrl(*below);
                } else if (!IsHttpUrl(source) || StartsText(LocalFileBase, source)) {
                    // Nothing to fetch: another scheme, or an address that
                    // would pass for a part of the local folder.
                    refuse(std::move(source));
                    continue;
                } else if (folder && reference.kind != PageResourceKind::Picture) {
                    // The browser loads nothing of the web for a local page
                    // but its pictures: a frame or style sheet from there was
                    // never part of the page, and is not asked for.
                    continue;
                }
                const auto [known, added] = seen.emplace(url, reference.kind);
                if (added)
                    queue.push_back({reference.kind, std::move(url), std::move(source),
                                     item.depth + 1, charset});
                else if (reference.kind == PageResourceKind::Picture &&
                         known->second != PageResourceKind::Picture)
                    // A page or style sheet is no picture: its bytes are not
                    // one, whatever else uses them.
                    refuse(std::move(source));
            }
        }
        parts.push_back(std::move(part));
    }
    const std::string archive = BuildArchive(parts);
    if (mayWrite && !mayWrite()) {
        result.failure = MhtFailure::TimedOut;
        result.error = "The save was given up before " + fileName + " was written.";
        return result;
    }
    if (!WriteFileBytes(fileName, archive)) {
        result.failure = MhtFailure::Unwritable;
        result.error = "Cannot write " + fileName;
        return result;
    }
    result.saved = true;
    return result;
}

} // namespace korim
