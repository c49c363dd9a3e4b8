#include "common/files/FileVersion.h"
#include "common/settings/Settings.h"
#include "platform/Files.h"
#include "platform/UserPrompts.h"
#include "platform/VersionStamp.h"
#include "tests/support/ScopedSettings.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <vector>

namespace korim {
namespace {

using namespace std::string_literals;

// A file that carries the stamp of the given version somewhere inside, as a
// built program does.
std::string StampedBytes(const VersionParts& version) {
    return std::string(5000, '\x7F') + MakeVersionStamp(version) + std::string(3000, '\0');
}

std::string ThisProgram() {
    return FromSystemPath(std::filesystem::read_symlink("/proc/self/exe").string());
}

TEST(VersionStampTest, TheBuiltProgramCarriesTheBuildsVersion) {
    const VersionParts built{KORIM_VERSION_MAJOR, KORIM_VERSION_MINOR, KORIM_VERSION_PATCH,
                             KORIM_VERSION_BUILD + 0};
    EXPECT_EQ(ProgramVersion(), built);

    int major = -1, minor = -1, release = -1, build = -1;
    ASSERT_TRUE(GetFileVersionParts(ThisProgram(), major, minor, release, build));
    EXPECT_EQ(major, built.Major);
    EXPECT_EQ(minor, built.Minor);
    EXPECT_EQ(release, built.Release);
    EXPECT_EQ(build, built.Build);
}

TEST(VersionStampTest, StampsAreFoundAnywhereAndOnlyWhenWellFormed) {
    test::TempDir dir;
    const std::string stamp = MakeVersionStamp({7, 65535, 0, 12});
    const std::string marker = stamp.substr(0, stamp.find('7'));
    struct Case {
        const char* name;
        std::string bytes;
        bool found;
    };
    const std::vector<Case> cases = {
        {"at the start", stamp, true},
        // The reader works in chunks of 64 KiB: a stamp across their border.
        {"across a chunk border", std::string(65536 - 5, 'x') + stamp, true},
        {"far into a big file", std::string(300000, '\xCC') + stamp + std::string(1000, 'y'), true},
        {"after broken ones",
         marker + "1.2.3\0"s + marker + "1.2.3.4.5\0"s + marker + "99999.0.0.0\0"s + stamp, true},
        {"marker without numbers", marker + std::string(100, '\0'), false},
        {"no closing NUL", marker + "7.65535.0.12", false},
        {"part above 16 bits", marker + "7.65536.0.12\0"s, false},
        {"no stamp", std::string(70000, 'z'), false},
        {"empty file", "", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string file = dir.path() + "program";
        ASSERT_TRUE(WriteFileBytes(file, c.bytes));
        const std::optional<VersionParts> version = ReadVersionStamp(file);
        ASSERT_EQ(version.has_value(), c.found);
        if (c.found) {
            EXPECT_EQ(*version, (VersionParts{7, 65535, 0, 12}));
        }
    }
}

TEST(FileVersionTest, AFileWithoutVersionLeavesThePartsUntouched) {
    test::TempDir dir;
    ASSERT_TRUE(WriteFileBytes(dir.path() + "plain", "no version here"));
    for (const std::string& file : {dir.path() + "plain", dir.path() + "missing"}) {
        int major = 1, minor = 2, release = 3, build = 4;
        EXPECT_FALSE(GetFileVersionParts(file, major, minor, release, build));
        EXPECT_EQ(std::vector<int>({major, minor, release, build}), std::vector<int>({1, 2, 3, 4}));
    }
}

TEST(FileVersionTest, CompareFileVersionTable) {
    test::TempDir dir;
    const std::string file = dir.path() + "korim";
    ASSERT_TRUE(WriteFileBytes(file, StampedBytes({5, 0, 1, 2})));
    struct Case {
        const char* text;
        int result;
    };
    // Parts compare as numbers, not as text; missing parts and parts that are
    // not numbers count 0; a three-part text keeps its third part; a fifth
    // part is not read.
    const std::vector<Case> cases = {
        {"5.0.1.10", 1}, {"5.0.1.2", 0},   {"4.9.9.9", 2}, {"5.0.1.3", 1},         {"5.0.1.1", 2},
        {"5.1.0.0", 1},  {"6", 1},         {"5.0.2", 1},   {"5.0.1", 2},           {"5.0", 2},
        {"", 2},         {"5.0.1.2.7", 0}, {"5.0.x.9", 2}, {" 5 . 0 . 1 . 2 ", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        FileVersionText.Set("");
        EXPECT_EQ(CompareFileVersion(file, c.text), c.result);
        EXPECT_EQ(FileVersionText.Get(), "5.0.1.2");
    }
}

TEST(FileVersionTest, CompareFileVersionOfAMissingOrUnstampedFile) {
    test::TempDir dir;
    FileVersionText.Set("1.2.3.4");
    EXPECT_EQ(CompareFileVersion(dir.path() + "korim", "5.0.0.1"), -1);
    EXPECT_EQ(FileVersionText.Get(), "1.2.3.4"); // nothing recorded

    ASSERT_TRUE(WriteFileBytes(dir.path() + "korim", "no version"));
    EXPECT_EQ(CompareFileVersion(dir.path() + "korim", "0.0.0.1"), 1);
    EXPECT_EQ(FileVersionText.Get(), "0.0.0.0");
    EXPECT_EQ(CompareFileVersion(dir.path() + "korim", "0.0.0.0"), 0);
}

// An update whose package left the client file as it was is recorded in the
// update folder; the client counts as the recorded version while its file is
// the one the record was made over.
TEST(FileVersionTest, AnInstalledUpdateCountsForTheFileItWasInstalledOver) {
    test::TempDir dir;
    const std::string client = dir.path() + "korim";
    const std::string work = dir.path() + "updatetemp/";
    ASSERT_TRUE(ForceDirectories(work));
    ASSERT_TRUE(WriteFileBytes(client, StampedBytes({5, 0, 0, 1})));
    EXPECT_EQ(CompareClientVersion(client, work, "5.0.0.2"), 1);
    EXPECT_EQ(FileVersionText.Get(), "5.0.0.1");

    ASSERT_TRUE(RecordInstalledVersion(client, work, " 5.0.0.2 "));
    struct Case {
        const char* text;
        int result;
    };
    for (const Case& c : {Case{"5.0.0.2", 0}, Case{"5.0.0.3", 1}, Case{"5.0.0.1", 2}}) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(CompareClientVersion(client, work, c.text), c.result);
        EXPECT_EQ(FileVersionText.Get(), "5.0.0.2");
    }
    // The file's own comparison and a comparison without the folder are the stamp's.
    EXPECT_EQ(CompareFileVersion(client, "5.0.0.2"), 1);
    EXPECT_EQ(CompareClientVersion(client, "", "5.0.0.2"), 1);

    // A client replaced since is what its stamp says, older or newer.
    for (const VersionParts& replaced : {VersionParts{5, 0, 0, 0}, VersionParts{5, 0, 0, 3}}) {
        ASSERT_TRUE(WriteFileBytes(client, StampedBytes(replaced)));
        EXPECT_EQ(CompareClientVersion(client, work, "5.0.0.2"), replaced.Build > 2 ? 2 : 1);
        EXPECT_EQ(FileVersionText.Get(), VersionText(replaced));
    }
    // A record of an older version never lowers the file's.
    ASSERT_TRUE(WriteFileBytes(client, StampedBytes({5, 0, 0, 3})));
    ASSERT_TRUE(RecordInstalledVersion(client, work, "5.0.0.2"));
    EXPECT_EQ(CompareClientVersion(client, work, "5.0.0.3"), 0);

    // Nothing is recorded for a missing client; a missing one stays missing.
    EXPECT_FALSE(RecordInstalledVersion(dir.path() + "other", work, "6.0.0.0"));
    EXPECT_EQ(CompareClientVersion(dir.path() + "other", work, "5.0.0.2"), -1);
}

// The client replaces the updater by a newer copy at start-up, in a program
// folder of its own here.
class ReplaceUpdaterTest : public ::testing::Test {
protected:
    void SetUp() override { AppPath.Set(dir.path()); }

    void Put(const char* name, const std::string& bytes, mode_t mode) {
        ASSERT_TRUE(WriteFileBytes(dir.path() + name, bytes));
        ASSERT_EQ(::chmod(ToSystemPath(dir.path() + name).c_str(), mode), 0);
    }
    mode_t ModeOf(const char* name) const {
        struct stat info {};
        ::stat(ToSystemPath(dir.path() + name).c_str(), &info);
        return info.st_mode & 07777;
    }

    test::TempDir dir;
    PromptScript prompts;

private:
    test::ScopedSettings settings_;
};

TEST_F(ReplaceUpdaterTest, ANewerCopyReplacesTheUpdaterAfterTellingTheUser) {
    const std::string newer = StampedBytes({5, 0, 0, 2});
    Put("korimliveup", StampedBytes({5, 0, 0, 1}), 0755);
    Put("korimliveup.tmp", newer, 0644);

    EXPECT_TRUE(ReplaceUpdaterIfNewer());

    const MessagePrompt told{PromptIcon::Information, PromptButtons::Ok, "",
                             "检测到新版本的KORIM在线升级组件，系统将进行升级！\n\r"
                             "程序已经过杀毒软件安全检测，请放心绝无病毒！"};
    EXPECT_EQ(prompts.Messages(), std::vector<MessagePrompt>{told});
    EXPECT_EQ(ReadFileBytes(dir.path() + "korimliveup"), newer);
    EXPECT_FALSE(FileExists(dir.path() + "korimliveup.tmp"));
    EXPECT_EQ(ModeOf("korimliveup"), 0755u); // still a program that can be started
    EXPECT_EQ(FileVersionText.Get(), "5.0.0.1");
}

TEST_F(ReplaceUpdaterTest, NothingChangesUnlessTheCopyIsNewer) {
    struct Case {
        const char* name;
        const std::string* updater; // nullptr: missing
        const std::string* copy;    // nullptr: missing
    };
    const std::string v1 = StampedBytes({5, 0, 0, 1});
    const std::string v2 = StampedBytes({5, 0, 0, 2});
    const std::string unstamped = "no stamp";
    const std::vector<Case> cases = {
        {"copy older", &v2, &v1},
        {"copy the same", &v1, &v1},
        {"copy without version", &v1, &unstamped},
        {"no copy", &v1, nullptr},
        {"no updater", nullptr, &v2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove(ToSystemPath(dir.path() + "korimliveup"));
        std::filesystem::remove(ToSystemPath(dir.path() + "korimliveup.tmp"));
        if (c.updater)
            Put("korimliveup", *c.updater, 0755);
        if (c.copy)
            Put("korimliveup.tmp", *c.copy, 0644);

        EXPECT_FALSE(ReplaceUpdaterIfNewer());

        EXPECT_TRUE(prompts.Messages().empty());
        EXPECT_EQ(FileExists(dir.path() + "korimliveup"), c.updater != nullptr);
        if (c.updater) {
            EXPECT_EQ(ReadFileBytes(dir.path() + "korimliveup"), *c.updater);
        }
        EXPECT_EQ(FileExists(dir.path() + "korimliveup.tmp"), c.copy != nullptr);
    }
}

} // namespace
} // namespace korim
