#include "platform/Files.h"

#include "platform/Text.h"
#include "tests/support/PlatformOverrides.h"
#include "tests/support/TestSupport.h"

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include <gtest/gtest.h>

using namespace korim;
using korim::test::TempDir;

namespace {

// GBK characters whose trail byte is a path separator or a letter.
const std::string kTrail5C = "\x81\x5C"; // 乗
const std::string kTrail5E = "\x81\x5E"; // 乛
// "报告" as it is named on disk (UTF-8), independent of the program's code page.
const std::string kReportUtf8 = "\xE6\x8A\xA5\xE5\x91\x8A";

std::string Utf8Of(const std::u8string& s) {
    return std::string(s.begin(), s.end());
}

bool ExistsOnDisk(const std::string& utf8Path) {
    return std::filesystem::exists(utf8Path);
}

void MakeFile(const std::string& utf8Path, const std::string& bytes = "x") {
    std::ofstream(utf8Path, std::ios::binary) << bytes;
}

std::vector<std::string> Listing(const std::string& folder) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    return names;
}

class FilesTest : public ::testing::Test {
protected:
    TempDir dir_; // ASCII path, so it reads the same as program text and as UTF-8
};

} // namespace

TEST(PathText, SplitsAtEitherSeparatorButNeverAtATrailByte) {
    struct Case {
        std::string path, filePath, fileName, ext;
    };
    const std::vector<Case> cases = {
        {"C:\\dir\\a.htm", "C:\\dir\\", "a.htm", ".htm"},
        {"/tmp/korim/tmp/x.doc", "/tmp/korim/tmp/", "x.doc", ".doc"},
        {"projtemp\\sub/TempRpt.htm", "projtemp\\sub/", "TempRpt.htm", ".htm"},
        {"报告" + kTrail5C + ".doc", "", "报告" + kTrail5C + ".doc", ".doc"},
        {"目录" + kTrail5C + "\\" + kTrail5E + "_1", "目录" + kTrail5C + "\\", kTrail5E + "_1", ""},
        {"a.b/c", "a.b/", "c", ""},
        {"dir/", "dir/", "", ""},
        {"", "", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(ExtractFilePath(c.path), c.filePath);
        EXPECT_EQ(ExtractFileName(c.path), c.fileName);
        EXPECT_EQ(ExtractFileExt(c.path), c.ext);
    }
}

TEST(PathText, ChangesExtensionsAndAddsTrailingSeparators) {
    EXPECT_EQ(ChangeFileExt("TempRpt20110506.htm", ".doc"), "TempRpt20110506.doc");
    EXPECT_EQ(ChangeFileExt("a.b/c", ".x"), "a.b/c.x");
    EXPECT_EQ(ChangeFileExt("x" + kTrail5C, ".png"), "x" + kTrail5C + ".png");
    EXPECT_EQ(IncludeTrailingPathDelimiter("/tmp"), "/tmp/");
    EXPECT_EQ(IncludeTrailingPathDelimiter("/tmp/"), "/tmp/");
    EXPECT_EQ(IncludeTrailingPathDelimiter("C:\\tmp\\"), "C:\\tmp\\");
    // The 5C of 乗 is no separator, so one is added.
    EXPECT_EQ(IncludeTrailingPathDelimiter("/tmp/" + kTrail5C), "/tmp/" + kTrail5C + "/");
}

TEST(PathText, SystemPathsAreUtf8WithSlashes) {
    EXPECT_EQ(ToSystemPath("/nonexistent-korim\\报告\\a.doc"),
              "/nonexistent-korim/" + kReportUtf8 + "/a.doc");
    // 乗 keeps its bytes (UTF-8 E4 B9 97); only the real separator turns.
    EXPECT_EQ(ToSystemPath("/nonexistent-korim\\" + kTrail5C + "\\x"),
              "/nonexistent-korim/\xE4\xB9\x97/x");
    EXPECT_EQ(FromSystemPath("/nonexistent-korim/" + kReportUtf8), "/nonexistent-korim/报告");
    EXPECT_EQ(FromSystemPath("/bad-\xFF"), "/bad-\xFF"); // not UTF-8: kept as it is
}

TEST_F(FilesTest, ChineseNamesRoundTripThroughTheFileFunctions) {
    const std::string folder = dir_.path() + "报告\\" + kTrail5C + "目录";
    ASSERT_TRUE(ForceDirectories(folder));
    EXPECT_TRUE(DirectoryExists(folder));
    EXPECT_TRUE(ExistsOnDisk(dir_.path() + kReportUtf8 + "/\xE4\xB9\x97" + Utf8Of(u8"目录")));

    const std::string file = folder + "\\结果" + kTrail5E + ".htm";
    const std::string bytes = std::string("<p>\0\xB1\xA8</p>", 10);
    ASSERT_TRUE(WriteFileBytes(file, bytes));
    EXPECT_TRUE(FileExists(file));
    EXPECT_FALSE(DirectoryExists(file));
    EXPECT_FALSE(FileExists(folder));
    EXPECT_EQ(ReadFileBytes(file), bytes);

    const std::string renamed = folder + "/结果.doc";
    ASSERT_TRUE(RenameFile(file, renamed));
    EXPECT_FALSE(FileExists(file));
    EXPECT_EQ(ReadFileBytes(renamed), bytes);

    EXPECT_TRUE(DeleteFile(renamed));
    EXPECT_FALSE(FileExists(renamed));
    EXPECT_FALSE(DeleteFile(renamed));
    EXPECT_FALSE(DeleteFile(folder)); // folders are not files
    EXPECT_TRUE(DirectoryExists(folder));
}

TEST_F(FilesTest, LetterCaseDoesNotMatterAsOnWindows) {
    ASSERT_TRUE(std::filesystem::create_directory(dir_.path() + "projmodel"));
    MakeFile(dir_.path() + "projmodel/htmlmodelorg.doc", "model");

    struct Case {
        std::string asked;
        std::string found; // "" when no file matches
    };
    const std::vector<Case> cases = {
        {"projmodel/htmlmodelOrg.doc", "projmodel/htmlmodelorg.doc"},
        {"ProjModel\\HTMLMODELORG.DOC", "projmodel/htmlmodelorg.doc"},
        {"projmodel/htmlmodelorg.doc", "projmodel/htmlmodelorg.doc"},
        {"projmodel/htmlmodelOrg.docx", ""},
        {"projmodel", ""}, // a folder is not a file
        {"other/htmlmodelorg.doc", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.asked);
        EXPECT_EQ(FindFileNoCase(dir_.path() + c.asked),
                  c.found.empty() ? "" : dir_.path() + c.found);
        EXPECT_EQ(FileExists(dir_.path() + c.asked), !c.found.empty());
    }
    EXPECT_EQ(ReadFileBytes(dir_.path() + "PROJMODEL/htmlmodelOrg.doc"), "model");

    // Writing through another case replaces the existing file instead of adding one.
    ASSERT_TRUE(WriteFileBytes(dir_.path() + "ProjModel/HtmlModelOrg.doc", "new"));
    EXPECT_EQ(Listing(dir_.path() + "projmodel"), (std::vector<std::string>{"htmlmodelorg.doc"}));

    // An exact match wins over others that differ in case only.
    MakeFile(dir_.path() + "projmodel/HtmlModelOrg.doc", "exact");
    EXPECT_EQ(ReadFileBytes(dir_.path() + "projmodel/HtmlModelOrg.doc"), "exact");
    EXPECT_EQ(ReadFileBytes(dir_.path() + "projmodel/htmlmodelorg.doc"), "new");
}

TEST_F(FilesTest, WriteReplacesWholeFilesAndKeepsTheirPermissions) {
    const std::string file = dir_.path() + "system.ini";
    ASSERT_TRUE(WriteFileBytes(file, "[IsShow]\r\nloadType=1\r\n"));
    ASSERT_EQ(chmod(file.c_str(), 0600), 0);
    ASSERT_TRUE(WriteFileBytes(file, "short"));
    EXPECT_EQ(ReadFileBytes(file), "short");
    struct stat st;
    ASSERT_EQ(stat(file.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    ASSERT_TRUE(WriteFileBytes(file, ""));
    EXPECT_EQ(ReadFileBytes(file), "");
    // No temporary file stays behind.
    EXPECT_EQ(Listing(dir_.path()), (std::vector<std::string>{"system.ini"}));
}

// Working files and their folders are this user's alone; a file written the
// usual way keeps the usual permissions.
TEST_F(FilesTest, PrivateFilesAndFoldersAreThisUsersAlone) {
    auto mode = [](const std::string& path) {
        struct stat st {};
        EXPECT_EQ(stat(path.c_str(), &st), 0) << path;
        return st.st_mode & 0777;
    };
    const mode_t previous = ::umask(022);
    const std::string usual = dir_.path() + "report.doc";
    ASSERT_TRUE(WriteFileBytes(usual, "r"));
    EXPECT_EQ(mode(usual), 0644u);
    const std::string dump = dir_.path() + "dump.text";
    ASSERT_TRUE(WriteFileBytes(dump, "old"));
    ASSERT_TRUE(WritePrivateFileBytes(dump, "new"));
    EXPECT_EQ(ReadFileBytes(dump), "new");
    EXPECT_EQ(mode(dump), 0600u);
    // A file that comes to hold a secret is narrowed, and stays so when
    // written again the usual way; a link is not followed.
    ASSERT_TRUE(MakeFilePrivate(usual));
    EXPECT_EQ(mode(usual), 0600u);
    ASSERT_TRUE(WriteFileBytes(usual, "rewritten"));
    EXPECT_EQ(mode(usual), 0600u);
    std::filesystem::create_symlink(dump, dir_.path() + "dump-link");
    EXPECT_FALSE(MakeFilePrivate(dir_.path() + "dump-link"));
    EXPECT_FALSE(MakeFilePrivate(dir_.path() + "missing.ini"));

    // A missing folder and its missing parents are made private; a wide one
    // is tightened.
    const std::string cache = dir_.path() + "cache/korim/tmp/";
    ASSERT_TRUE(MakePrivateFolder(cache));
    EXPECT_EQ(mode(dir_.path() + "cache/korim"), 0700u);
    EXPECT_EQ(mode(cache), 0700u);
    ASSERT_EQ(chmod((dir_.path() + "cache/korim").c_str(), 0755), 0);
    ASSERT_TRUE(MakePrivateFolder(dir_.path() + "cache/korim"));
    EXPECT_EQ(mode(dir_.path() + "cache/korim"), 0700u);
    // A link is no private folder.
    std::filesystem::create_directory_symlink(cache, dir_.path() + "linked");
    EXPECT_FALSE(MakePrivateFolder(dir_.path() + "linked"));
    ::umask(previous);
}

TEST_F(FilesTest, FailuresAnswerFalseOrNothing) {
    const std::string missingFolder = dir_.path() + "missing/";
    EXPECT_FALSE(WriteFileBytes(missingFolder + "a.txt", "x"));
    EXPECT_FALSE(ExistsOnDisk(missingFolder));
    EXPECT_FALSE(WriteFileBytes(dir_.path(), "x")); // a folder
    EXPECT_EQ(ReadFileBytes(missingFolder + "a.txt"), std::nullopt);
    EXPECT_EQ(ReadFileBytes(dir_.path()), std::nullopt);
    EXPECT_FALSE(RenameFile(missingFolder + "a.txt", dir_.path() + "b.txt"));
    EXPECT_FALSE(ForceDirectories(""));
    EXPECT_FALSE(FileExists(""));
    // A device is no file (/dev/zero would never end).
    EXPECT_FALSE(FileExists("/dev/null"));
    EXPECT_EQ(ReadFileBytes("/dev/null"), std::nullopt);

    // A rename never overwrites: both files stay as they were.
    MakeFile(dir_.path() + "korimliveup.tmp", "new");
    MakeFile(dir_.path() + "korimliveup.exe", "old");
    EXPECT_FALSE(RenameFile(dir_.path() + "korimliveup.tmp", dir_.path() + "korimliveup.exe"));
    EXPECT_EQ(ReadFileBytes(dir_.path() + "korimliveup.exe"), "old");
    EXPECT_EQ(ReadFileBytes(dir_.path() + "korimliveup.tmp"), "new");

    // A file in the way of a folder.
    MakeFile(dir_.path() + "blocker");
    EXPECT_FALSE(ForceDirectories(dir_.path() + "blocker/sub"));
}

TEST(ProgramFolders, ExecutableFolderHoldsTheRunningProgram) {
    const std::string folder = ExecutableFolder();
    ASSERT_FALSE(folder.empty());
    EXPECT_EQ(folder.back(), '/');
    EXPECT_TRUE(DirectoryExists(folder));
    EXPECT_TRUE(FileExists(folder + program_invocation_short_name));
    {
        korim::test::ScopedExecutableFolder moved("/srv/korim");
        EXPECT_EQ(ExecutableFolder(), "/srv/korim/");
    }
    EXPECT_EQ(ExecutableFolder(), folder);
}

// The cache follows an absolute XDG_CACHE_HOME, else an absolute HOME, else
// the account's home folder; a relative value never puts it below the
// folder the program was started in.
TEST(ProgramFolders, CacheFoldersFollowOnlyAbsoluteFolders) {
    const TempDir dir;
    const std::string account = dir.path() + "account";
    const std::string tester = dir.path() + "tester";
    ASSERT_TRUE(ForceDirectories(account));
    ASSERT_TRUE(ForceDirectories(tester));
    const korim::test::ScopedAccountHome entry(account);
    const std::string fromAccount = account + "/.cache/korim/tmp/";
    const std::string fromTester = tester + "/.cache/korim/tmp/";
    const korim::test::ScopedVariable xdg("XDG_CACHE_HOME");
    const korim::test::ScopedVariable home("HOME");
    struct Case {
        const char* xdg;  // nullptr: unset
        const char* home; // nullptr: unset
        std::string expected;
    };
    const std::vector<Case> cases = {
        {nullptr, tester.c_str(), fromTester},
        {"/var/cache/u", tester.c_str(), "/var/cache/u/korim/tmp/"},
        {"/var/cache/u/", tester.c_str(), "/var/cache/u/korim/tmp/"},
        {"relative/cache", tester.c_str(), fromTester}, // ignored, as XDG says
        {"", tester.c_str(), fromTester},
        {"/var/cache/u", "home", "/var/cache/u/korim/tmp/"},
        {nullptr, "home", fromAccount},
        {"relative/cache", "./home", fromAccount},
        {nullptr, "", fromAccount},
        {nullptr, nullptr, fromAccount},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.xdg ? c.xdg : "(unset)") + ", " + (c.home ? c.home : "(unset)"));
        xdg.Set(c.xdg);
        home.Set(c.home);
        const std::string root = c.expected.substr(0, c.expected.size() - 4); // less "tmp/"
        EXPECT_EQ(CacheTmpFolder(), c.expected);
        EXPECT_EQ(CacheTraceFolder(), root + "trace/");
        EXPECT_EQ(CacheRootFolder(), root);
    }
}

// What the libraries read of the environment is absolute too: a relative HOME
// gives way to the account's home folder, relative XDG folders go, absolute
// ones stay.
TEST(ProgramFolders, TheEnvironmentKeepsOnlyAbsoluteUserFolders) {
    const passwd* account = ::getpwuid(::geteuid());
    if (!account || !account->pw_dir || account->pw_dir[0] != '/')
        GTEST_SKIP() << "the account names no absolute home folder";
    const test::ScopedVariable home("HOME");
    const test::ScopedVariable cache("XDG_CACHE_HOME");
    const test::ScopedVariable config("XDG_CONFIG_HOME");
    const test::ScopedVariable runtime("XDG_RUNTIME_DIR");
    const auto value = [](const char* name) {
        const char* set = std::getenv(name);
        return set ? std::optional<std::string>(set) : std::nullopt;
    };
    for (const char* relative : {"home", "./home", ""}) {
        SCOPED_TRACE(relative);
        home.Set(relative);
        cache.Set("cache");
        config.Set("/etc/xdg/u");
        runtime.Set("run/");
        KeepAbsoluteUserFolders();
        EXPECT_EQ(value("HOME"), std::optional<std::string>(account->pw_dir));
        EXPECT_EQ(value("XDG_CACHE_HOME"), std::nullopt);
        EXPECT_EQ(value("XDG_CONFIG_HOME"), std::optional<std::string>("/etc/xdg/u"));
        EXPECT_EQ(value("XDG_RUNTIME_DIR"), std::nullopt);
    }
    home.Set("/home/tester");
    KeepAbsoluteUserFolders();
    EXPECT_EQ(value("HOME"), std::optional<std::string>("/home/tester"));
}

// Without a home folder the user may write in (none in HOME nor in the
// password database, or one that does not exist, is no folder or is not the
// user's to write) the cache goes to a folder of the user's own in /tmp,
// never to a relative one. A home whose ".cache" is a folder the user may
// write in keeps it there.
TEST(ProgramFolders, WithoutAHomeToWriteInTheCacheIsAFolderOfTheUserInTmp) {
    const TempDir dir;
    const std::string base = "/tmp/korim-" + std::to_string(::geteuid()) + "/";
    const std::string own = base + "korim/tmp/";
    const std::string missing = dir.path() + "nonexistent";
    const std::string file = dir.path() + "file";
    const std::string cacheFile = dir.path() + "cache-is-a-file";
    const std::string readOnly = dir.path() + "read-only";
    const std::string readOnlyWithCache = dir.path() + "read-only-with-cache";
    const std::string writable = dir.path() + "writable";
    MakeFile(file);
    ASSERT_TRUE(ForceDirectories(cacheFile));
    MakeFile(cacheFile + "/.cache");
    ASSERT_TRUE(ForceDirectories(readOnly));
    ASSERT_TRUE(ForceDirectories(readOnlyWithCache + "/.cache"));
    ASSERT_TRUE(ForceDirectories(writable));
    struct WriteProtected {
        std::vector<std::string> folders;
        explicit WriteProtected(std::vector<std::string> list) : folders(std::move(list)) {
            for (const std::string& folder : folders)
                ::chmod(folder.c_str(), 0500);
        }
        ~WriteProtected() {
            for (const std::string& folder : folders)
                ::chmod(folder.c_str(), 0700);
        }
    } protect({readOnly, readOnlyWithCache});
    // The superuser may write in any folder.
    const bool folderModesCount = ::geteuid() != 0;

    const korim::test::ScopedVariable xdg("XDG_CACHE_HOME");
    const korim::test::ScopedVariable home("HOME");
    using Value = std::optional<std::string>; // nullopt: unset
    struct Case {
        Value xdg;
        Value home;
        std::string account;
        std::string expected;
        bool runs = true;
    };
    const std::vector<Case> cases = {
        // The account's entry, under a relative or no HOME.
        {{}, "home", missing, own},
        {{}, {}, missing, own},
        {{}, "home", "none", own},
        {{}, {}, file, own},
        {{}, "home", cacheFile, own},
        {{}, "home", writable, writable + "/.cache/korim/tmp/"},
        {{}, "home", readOnly, own, folderModesCount},
        {{}, "home", readOnlyWithCache, readOnlyWithCache + "/.cache/korim/tmp/"},
        // HOME itself.
        {{}, missing, writable, own},
        {"", file, writable, own},
        {{}, missing + "/", writable, own},
        {{}, writable + "/", missing, writable + "/.cache/korim/tmp/"},
        {{}, readOnly, writable, own, folderModesCount},
        // An absolute XDG_CACHE_HOME is taken as it is.
        {"/var/cache/u", missing, missing, "/var/cache/u/korim/tmp/"},
        {"relative", missing, missing, own},
    };
    for (const Case& c : cases) {
        if (!c.runs)
            continue;
        SCOPED_TRACE(c.xdg.value_or("(unset)") + ", " + c.home.value_or("(unset)") + ", account " +
                     c.account);
        const korim::test::ScopedAccountHome entry(c.account);
        xdg.Set(c.xdg ? c.xdg->c_str() : nullptr);
        home.Set(c.home ? c.home->c_str() : nullptr);
        EXPECT_EQ(CacheTmpFolder(), c.expected);
        EXPECT_EQ(CacheTraceFolder(), c.expected.substr(0, c.expected.size() - 4) + "trace/");
    }
    EXPECT_EQ(CacheBaseFolder("", ""), base);
    EXPECT_EQ(CacheBaseFolder("cache", "home"), base);
    EXPECT_EQ(CacheBaseFolder("/c", missing), "/c/");
}
