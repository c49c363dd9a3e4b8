#pragma once
// Files and paths. Every path here is program text (CP936); the functions turn
// it into a UTF-8 path for Linux. "\" counts as "/", except as the trail byte of
// a double-byte character ("乗" is 81 5C).
//
// As on Windows, letter case does not matter: a path component that does not
// exist as written is looked up in its folder ignoring ASCII case, so
// "projmodel/htmlmodelOrg.doc" opens "projmodel/htmlmodelorg.doc".
#include <optional>
#include <string>
#include <string_view>

namespace korim {

// Program-text path -> UTF-8 path with "/" and the letter case found on disk.
// The part that does not exist yet stays as written.
std::string ToSystemPath(std::string_view path);
// UTF-8 path (of the system) -> program text. Bytes that are not UTF-8 stay as
// they are; characters CP936 lacks become "?".
std::string FromSystemPath(std::string_view systemPath);

// The folder of the running program with a trailing "/", or "" when it cannot
// be found.
std::string ExecutableFolder();
// Lets tests put the program folder elsewhere; "" returns to the real one.
void OverrideExecutableFolder(std::string folder);
// The user's home folder: HOME when it is an absolute path, else the home of
// the user's entry in the password database when that is one; "" when neither
// is. A relative HOME names no folder of its own: it would put the program's
// folders below wherever the program was started. Whether the folder exists
// is not asked here.
std::string HomeFolder();
// Lets tests stand in for the home folder of the user's entry in the password
// database ("" returns to the real entry; a relative value is an entry
// without one).
void OverrideAccountHomeFolder(std::string home);
// The folder below which the program keeps its cache folders, with a trailing
// "/": XDG_CACHE_HOME when it is an absolute path (a relative one is ignored,
// as the XDG rules say), else ".cache" in the home folder (HomeFolder()) when
// this user may write there (".cache" is a writable folder, or it is missing
// and the home folder is one), else a folder of the user's in /tmp
// ("/tmp/korim-<uid>/", made private like the cache folders): an account
// without a home, or whose home does not exist ("/nonexistent") or is not
// its own to write, keeps its files there. Never relative.
std::string CacheBaseFolder(std::string_view xdgCacheHome, std::string_view homeFolder);
// The process's environment names the user's folders by absolute paths only:
// a relative HOME becomes HomeFolder() (or goes, when there is none), and a
// relative XDG_CACHE_HOME, XDG_CONFIG_HOME, XDG_DATA_HOME, XDG_STATE_HOME or
// XDG_RUNTIME_DIR goes, as the XDG rules say. The libraries the programs use
// (Qt, its browser engine, fontconfig) read them too, and would make their
// folders below wherever the program was started. Changes the environment:
// call before any other thread runs.
void KeepAbsoluteUserFolders();
// Where the program keeps the files that lived in the Windows folder's "tmp":
// ${XDG_CACHE_HOME:-~/.cache}/korim/tmp/, the cache base being the one of
// CacheBaseFolder() (not created here).
std::string CacheTmpFolder();
// The private folder of the trace files: ${XDG_CACHE_HOME:-~/.cache}/korim/trace/
// (not created here).
std::string CacheTraceFolder();
// ${XDG_CACHE_HOME:-~/.cache}/korim/, the folder above both (not created here).
std::string CacheRootFolder();
// The folder exists afterwards as a folder of this user that nobody else may
// enter (mode 0700, tightened when it was wider); missing parents are made
// the same way. A folder of another user, or a link, is refused (false): the
// program's working files carry queries, replies and report sections.
bool MakePrivateFolder(std::string_view folder);

bool FileExists(std::string_view path);      // a plain file: no folder, device or pipe
bool DirectoryExists(std::string_view path); // a folder
// Creates the folder and its missing parents; true when it exists afterwards.
bool ForceDirectories(std::string_view path);
bool DeleteFile(std::string_view path); // files only
// Renames a file or folder. False when the new name exists already (as on
// Windows; nothing is overwritten).
bool RenameFile(std::string_view oldName, std::string_view newName);
// The path of the existing file the path names, letter case as on disk; ""
// when there is none.
std::string FindFileNoCase(std::string_view path);

// The whole file as bytes; nothing when it cannot be read (or is a folder).
std::optional<std::string> ReadFileBytes(std::string_view path);
// Replaces the file's content (created when missing) through a temporary file
// renamed over it, so readers see the old or the new content, never a part.
// The folder must exist. An existing file keeps its permissions.
[[nodiscard]] bool WriteFileBytes(std::string_view path, std::string_view bytes);
// The same for a working file only this user may read (mode 0600, also when
// the file existed with wider permissions).
bool WritePrivateFileBytes(std::string_view path, std::string_view bytes);
// Narrows an existing file of this user to mode 0600 (nothing when it is that
// already); false when it is missing, not a plain file, or could not be
// changed. Later writes through WriteFileBytes keep the mode.
bool MakeFilePrivate(std::string_view path);

// --- path text (no file-system access; "/" and "\" both separate) ---
// Up to and including the last separator ("" when none).
std::string ExtractFilePath(std::string_view path);
// After the last separator.
std::string ExtractFileName(std::string_view path);
// From the last "." of the file name, with the dot ("" when none).
std::string ExtractFileExt(std::string_view path);
// The path with the file name's extension replaced by ext (added when none).
std::string ChangeFileExt(std::string_view path, std::string_view ext);
// The path with a trailing separator ("/" added unless one is there).
std::string IncludeTrailingPathDelimiter(std::string_view path);

} // namespace korim
