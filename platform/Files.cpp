/*
 * Turns program-text paths into system paths and runs the file operations on them. A path has its
 * separators changed to "/" while GBK trail bytes are skipped, is encoded as UTF-8, and each
 * component that is missing as written is matched to an entry ignoring ASCII case. Every public
 * operation goes through ToSystemPath first, and names that come back pass through FromSystemPath.
 * Writes go to a fresh temporary file next to the target, which is then renamed over it. The cache
 * folder comes from XDG_CACHE_HOME, the home folder's ".cache" or a per-user folder in /tmp, tried
 * in that order; the executable and home folders can be overridden under a mutex.
 */
#include "platform/Files.h"

#include "platform/Text.h"

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace korim {

namespace fs = std::filesystem;

namespace {

// Byte offsets of the separators of a program-text path, skipping double-byte
// characters so that a trail byte 0x5C is never taken for "\".
template <typename Visit> void ForEachSeparator(std::string_view path, Visit visit) {
    // A lead byte that has a byte after it takes that byte as its trail, so 0x81 0x5C is skipped
    // as one character; a lead byte at the very end is checked as a plain byte.
    for (size_t i = 0; i < path.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(path[i]);
        if (IsGbkLeadByte(c) && i + 1 < path.size())
            ++i;
        else if (c == '/' || c == '\\')
            visit(i);
    }
}

// Index after the last separator (0 when none).
size_t FileNameStart(std::string_view path) {
    size_t start = 0;
    // The last separator wins: "a\b/c" gives 4, and a path with no separator gives 0.
    ForEachSeparator(path, [&](size_t i) { start = i + 1; });
    return start;
}

// Index of the extension's dot, or npos. A "." is never a trail byte.
size_t ExtensionDot(std::string_view path) {
    // A dot inside a folder name does not count: in "d.x/f" the dot at 1 lies before the name
    // start 4, so the answer is npos.
    const size_t dot = path.rfind('.');
    return dot != std::string_view::npos && dot >= FileNameStart(path) ? dot
                                                                       : std::string_view::npos;
}

bool Exists(const std::string& systemPath) {
    struct stat st;
    // lstat does not follow links, so a dangling symbolic link still counts as present and is
    // never replaced by a case match.
    return lstat(systemPath.c_str(), &st) == 0;
}

// The entry of folder whose name equals name ignoring ASCII case; the first in
// byte order when several do, so the choice does not depend on the folder's order.
std::optional<std::string> FindEntryNoCase(const std::string& folder, const std::string& name) {
    std::optional<std::string> found;
    std::error_code ec;
    // An empty folder means the current one. An error stops the scan and keeps what was found up
    // to then.
    for (fs::directory_iterator it(folder.empty() ? "." : folder, ec), end; !ec && it != end;
         it.increment(ec)) {
        std::string entry = it->path().filename().string();
        if (SameText(entry, name) && (!found || entry < *found))
            found = std::move(entry);
    }
    return found;
}

// Resolves each component that does not exist as written.
std::string ResolveCase(const std::string& path) {
    // A path that exists as written is returned unchanged; only a missing path pays for scanning
    // folders.
    if (path.empty() || Exists(path))
        return path;
    std::string resolved = path[0] == '/' ? "/" : "";
    size_t pos = resolved.size();
    while (pos < path.size()) {
        const size_t slash = path.find('/', pos);
        const size_t end = slash == std::string::npos ? path.size() : slash;
        std::string part = path.substr(pos, end - pos);
        // Empty parts (from "//"), "." and ".." are kept as written, as is any part that exists
        // already; only a missing part is matched ignoring case, e.g. "Data" becomes "data".
        if (!part.empty() && part != "." && part != ".." && !Exists(resolved + part)) {
            std::optional<std::string> match = FindEntryNoCase(resolved, part);
            if (!match)
                return resolved + path.substr(pos); // the rest does not exist yet
            part = std::move(*match);
        }
        resolved += part;
        if (slash != std::string::npos)
            resolved += '/';
        // One past the slash; after the last part this goes beyond the size and ends the loop.
        pos = end + 1;
    }
    return resolved;
}

bool IsDirectory(const std::string& systemPath) {
    struct stat st;
    return stat(systemPath.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// Devices, pipes and sockets are no files: reading one may block or never end.
bool IsRegularFile(const std::string& systemPath) {
    struct stat st;
    return stat(systemPath.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool WriteAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t n = write(fd, bytes.data(), bytes.size());
        // An interrupted write is retried. A write of 0 bytes counts as failure so the loop cannot
        // spin.
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        bytes.remove_prefix(static_cast<size_t>(n));
    }
    return true;
}

struct FolderOverride {
    std::mutex mutex;
    std::string folder;
};

FolderOverride& ExecutableFolderOverride() {
    static FolderOverride value;
    return value;
}

FolderOverride& AccountHomeOverride() {
    static FolderOverride value;
    return value;
}

} // namespace

std::string ToSystemPath(std::string_view path) {
    std::string slashed(path);
    ForEachSeparator(slashed, [&](size_t i) { slashed[i] = '/'; });
    // Separators are replaced while the bytes are still GBK, because trail bytes can only be
    // recognised in GBK; case matching then works on the UTF-8 names the system holds.
    return ResolveCase(Utf8Encode(slashed));
}

std::string FromSystemPath(std::string_view systemPath) {
    // A name that is not valid UTF-8 is returned as its raw bytes.
    return IsValidUtf8(systemPath) ? Utf8Decode(systemPath) : std::string(systemPath);
}

std::string ExecutableFolder() {
    {
        FolderOverride& o = ExecutableFolderOverride();
        std::lock_guard<std::mutex> lock(o.mutex);
        // A non-empty override wins; setting it to empty brings back the real folder.
        if (!o.folder.empty())
            return IncludeTrailingPathDelimiter(o.folder);
    }
    std::error_code ec;
    const fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    if (ec)
        return "";
    const std::string folder = exe.parent_path().string();
    if (!IsDirectory(folder))
        return "";
    return IncludeTrailingPathDelimiter(FromSystemPath(folder));
}

void OverrideExecutableFolder(std::string folder) {
    FolderOverride& o = ExecutableFolderOverride();
    std::lock_guard<std::mutex> lock(o.mutex);
    o.folder = std::move(folder);
}

void OverrideAccountHomeFolder(std::string home) {
    FolderOverride& o = AccountHomeOverride();
    std::lock_guard<std::mutex> lock(o.mutex);
    o.folder = std::move(home);
}

namespace {

bool IsAbsolute(std::string_view path) {
    return !path.empty() && path.front() == '/';
}

// The home folder of the user's entry in the password database, as written
// there.
std::string AccountHomeFolder() {
    {
        FolderOverride& o = AccountHomeOverride();
        std::lock_guard<std::mutex> lock(o.mutex);
        if (!o.folder.empty())
            return o.folder;
    }
    // If the entry does not fit in this buffer, getpwuid_r fails and the answer is empty.
    std::vector<char> buffer(16384);
    passwd entry{};
    passwd* found = nullptr;
    if (::getpwuid_r(::geteuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found &&
        found->pw_dir)
        return found->pw_dir;
    return {};
}

bool MayWriteIn(const std::string& folder) {
    return ::faccessat(AT_FDCWD, folder.c_str(), W_OK | X_OK, AT_EACCESS) == 0;
}

// Whether the cache can live in ".cache" of the home folder: that folder is
// one this user may write in, or it is still to be made and the home folder
// is one. An account's home need not exist (service accounts have
// "/nonexistent") nor be writable; every file of the cache would then fail.
bool HomeHoldsCache(std::string_view homeFolder) {
    std::string home(homeFolder);
    // Trailing slashes go, but "/" stays: "/home/u//" gives "/home/u/.cache", and "/" gives
    // "/.cache".
    while (home.size() > 1 && home.back() == '/')
        home.pop_back();
    const std::string cache = home + (home == "/" ? "" : "/") + ".cache";
    struct stat info {};
    if (::stat(cache.c_str(), &info) == 0)
        return S_ISDIR(info.st_mode) && MayWriteIn(cache);
    // errno comes from the stat above. Only a cache folder that does not exist yet falls back to
    // the home check; any other stat failure counts as no.
    return errno == ENOENT && IsDirectory(home) && MayWriteIn(home);
}

// ${XDG_CACHE_HOME:-~/.cache}/korim/ + name + "/".
std::string CacheFolder(std::string_view name) {
    const char* xdg = std::getenv("XDG_CACHE_HOME");
    return FromSystemPath(CacheBaseFolder(xdg ? xdg : "", HomeFolder()) + "korim/" +
                          std::string(name) + "/");
}

} // namespace

std::string HomeFolder() {
    // A relative HOME is passed over, and the password database is tried.
    if (const char* home = std::getenv("HOME"); home && IsAbsolute(home))
        return home;
    if (std::string home = AccountHomeFolder(); IsAbsolute(home))
        return home;
    return {};
}

void KeepAbsoluteUserFolders() {
    // Afterwards HOME is either absolute or unset, and every listed XDG variable is either
    // absolute or unset.
    if (const char* home = std::getenv("HOME"); !home || !IsAbsolute(home)) {
        if (const std::string absolute = HomeFolder(); !absolute.empty())
            ::setenv("HOME", absolute.c_str(), 1);
        else
            ::unsetenv("HOME");
    }
    for (const char* name : {"XDG_CACHE_HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_STATE_HOME",
                             "XDG_RUNTIME_DIR"})
        if (const char* folder = std::getenv(name); folder && !IsAbsolute(folder))
            ::unsetenv(name);
}

std::string CacheBaseFolder(std::string_view xdgCacheHome, std::string_view homeFolder) {
    std::string base;
    // With XDG_CACHE_HOME "/x" this gives "/x/"; with none and a usable "/home/u" it gives
    // "/home/u/.cache/"; otherwise "/tmp/korim-" plus the effective uid and "/".
    if (IsAbsolute(xdgCacheHome))
        base = xdgCacheHome;
    else if (IsAbsolute(homeFolder) && HomeHoldsCache(homeFolder))
        base = std::string(homeFolder) + (homeFolder.back() == '/' ? "" : "/") + ".cache";
    else
        base = "/tmp/korim-" + std::to_string(::geteuid());
    if (base.back() != '/')
        base += '/';
    return base;
}

std::string CacheTmpFolder() {
    return CacheFolder("tmp");
}

std::string CacheTraceFolder() {
    return CacheFolder("trace");
}

std::string CacheRootFolder() {
    std::string folder = CacheFolder("");
    // The empty name ends the path in "korim//"; dropping one slash leaves "korim/".
    folder.pop_back(); // the empty name's "/"
    return folder;
}

bool MakePrivateFolder(std::string_view folder) {
    std::string target = ToSystemPath(folder);
    while (target.size() > 1 && target.back() == '/')
        target.pop_back();
    if (target.empty())
        return false;
    // Missing parents are made first, each one private, through recursion. slash > 0 keeps the
    // root from being made.
    if (const size_t slash = target.rfind('/'); slash != std::string::npos && slash > 0) {
        const std::string parent = target.substr(0, slash);
        if (!IsDirectory(parent) && !MakePrivateFolder(FromSystemPath(parent)))
            return false;
    }
    // A folder that already exists is accepted, but lstat then requires a real directory (not a
    // link) owned by the effective user.
    if (::mkdir(target.c_str(), 0700) != 0 && errno != EEXIST)
        return false;
    struct stat info {};
    if (::lstat(target.c_str(), &info) != 0 || !S_ISDIR(info.st_mode) || info.st_uid != ::geteuid())
        return false;
    // The mode is changed only when group or others hold a permission bit.
    return (info.st_mode & 077) == 0 || ::chmod(target.c_str(), 0700) == 0;
}

bool FileExists(std::string_view path) {
    return !path.empty() && IsRegularFile(ToSystemPath(path));
}

bool DirectoryExists(std::string_view path) {
    return !path.empty() && IsDirectory(ToSystemPath(path));
}

bool ForceDirectories(std::string_view path) {
    if (path.empty())
        return false;
    const std::string target = ToSystemPath(path);
    std::error_code ec;
    // The error is ignored: the answer comes from IsDirectory, so a folder that already exists
    // counts as success.
    fs::create_directories(target, ec);
    return IsDirectory(target);
}

bool DeleteFile(std::string_view path) {
    if (path.empty())
        return false;
    const std::string target = ToSystemPath(path);
    // Only regular files are deleted; a folder, device or missing file gives false.
    return IsRegularFile(target) && unlink(target.c_str()) == 0;
}

bool RenameFile(std::string_view oldName, std::string_view newName) {
    if (oldName.empty() || newName.empty())
        return false;
    const std::string from = ToSystemPath(oldName);
    const std::string to = ToSystemPath(newName);
    // An existing destination makes this fail instead of being replaced.
    if (!Exists(from) || Exists(to))
        return false;
    return std::rename(from.c_str(), to.c_str()) == 0;
}

std::string FindFileNoCase(std::string_view path) {
    if (path.empty())
        return "";
    const std::string found = ToSystemPath(path);
    // Gives the spelling found on disk, as program text, or "" when it is no regular file.
    return IsRegularFile(found) ? FromSystemPath(found) : "";
}

std::optional<std::string> ReadFileBytes(std::string_view path) {
    if (path.empty())
        return std::nullopt;
    const std::string source = ToSystemPath(path);
    if (!IsRegularFile(source))
        return std::nullopt;
    std::ifstream in(source, std::ios::binary);
    if (!in)
        return std::nullopt;
    // Reading to the end sets eof and fail as expected; only bad() counts as a read error.
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad())
        return std::nullopt;
    return bytes;
}

namespace {

// mode 0: a new file as a plainly created one, an existing file as it was.
bool ReplaceFileBytes(std::string_view path, std::string_view bytes, mode_t mode) {
    if (path.empty())
        return false;
    const std::string target = ToSystemPath(path);
    if (IsDirectory(target))
        return false;
    // The counter is shared by every thread, and with the pid it keeps temporary names apart; a
    // name that is taken is retried with the next number, up to 100 times.
    static std::atomic<unsigned> counter{0};
    std::string temp;
    int fd = -1;
    for (int attempt = 0; fd < 0 && attempt < 100; ++attempt) {
        temp = target + ".tmp" + std::to_string(getpid()) + "-" + std::to_string(counter++);
        // 0666 under the user's umask, as a plainly created file would get;
        // a private file is never readable by others, not even for a moment.
        fd = open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode != 0 ? mode : 0666);
        // Any failure other than a name that is taken ends the write at once.
        if (fd < 0 && errno != EEXIST)
            return false;
    }
    if (fd < 0)
        return false;
    struct stat old;
    bool ok = true;
    // open's mode is cut by the umask, so fchmod sets the exact mode; with mode 0 an existing
    // target's permission bits are copied.
    if (mode != 0)
        ok = fchmod(fd, mode) == 0;
    else if (stat(target.c_str(), &old) == 0)
        ok = fchmod(fd, old.st_mode & 07777) == 0;
    ok = ok && WriteAll(fd, bytes);
    // close always runs and its result is checked, because a write error can show only at close.
    ok = close(fd) == 0 && ok;
    // rename replaces the target in one step, so readers see the old or the new bytes. On any
    // failure the temporary file is removed.
    if (ok && std::rename(temp.c_str(), target.c_str()) == 0)
        return true;
    unlink(temp.c_str());
    return false;
}

} // namespace

bool WriteFileBytes(std::string_view path, std::string_view bytes) {
    return ReplaceFileBytes(path, bytes, 0);
}

bool WritePrivateFileBytes(std::string_view path, std::string_view bytes) {
    return ReplaceFileBytes(path, bytes, 0600);
}

bool MakeFilePrivate(std::string_view path) {
    const std::string target = ToSystemPath(path);
    struct stat info {};
    if (path.empty() || ::lstat(target.c_str(), &info) != 0 || !S_ISREG(info.st_mode))
        return false;
    // lstat does not follow links, so a symbolic link gives false.
    return (info.st_mode & 077) == 0 || ::chmod(target.c_str(), 0600) == 0;
}

std::string ExtractFilePath(std::string_view path) {
    // "a/b/c.txt" gives "a/b/"; ExtractFileName gives "c.txt".
    return std::string(path.substr(0, FileNameStart(path)));
}

std::string ExtractFileName(std::string_view path) {
    return std::string(path.substr(FileNameStart(path)));
}

std::string ExtractFileExt(std::string_view path) {
    const size_t dot = ExtensionDot(path);
    return dot == std::string_view::npos ? "" : std::string(path.substr(dot));
}

std::string ChangeFileExt(std::string_view path, std::string_view ext) {
    const size_t dot = ExtensionDot(path);
    // "a.txt" with ".x" gives "a.x"; "a", which has no extension, gives "a.x".
    return std::string(path.substr(0, dot == std::string_view::npos ? path.size() : dot)) +
           std::string(ext);
}

std::string IncludeTrailingPathDelimiter(std::string_view path) {
    std::string result(path);
    // "" gives "/", "a" gives "a/", and "a/" or "a\" stays as it is.
    if (FileNameStart(path) != path.size() || path.empty())
        result += '/';
    return result;
}

} // namespace korim
