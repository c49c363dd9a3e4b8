/*
 * Checks the program's folder helpers and UTF-8 file handling. The fixture points AppPath at a
 * temporary folder, so the update folder and filter.cab are found there, and it frees the filter
 * list after each test. Folder checks cover a program folder that appears only once it is created,
 * an update folder that falls back to AppPath when it cannot be made, and a filter list that is
 * loaded once until it is freed. UTF-8 checks cover saving and loading with and without a
 * byte-order mark, and empty or failing writes.
 */
#include "common/files/Utf8Files.h"
#include "common/settings/AppFolders.h"
#include "common/settings/Settings.h"
#include "platform/Files.h"
#include "tests/support/PlatformOverrides.h"
#include "tests/support/ScopedSettings.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <vector>

namespace korim {
namespace {

class AppFoldersTest : public ::testing::Test {
protected:
    void SetUp() override { AppPath.Set(dir.path()); }
    // Frees the shared filter list, so a list loaded in one test never carries over into the next.
    void TearDown() override { FreeFilterList(); }

    test::TempDir dir;

private:
    test::ScopedSettings settings_;
};

TEST_F(AppFoldersTest, AppDirIsTheProgramFolderWhileItExists) {
    {
        test::ScopedExecutableFolder folder(dir.path() + "程序/");
        // While the program folder does not exist, GetAppDir returns an empty string; once it
        // exists, it returns the folder with a trailing slash.
        EXPECT_EQ(GetAppDir(), "");
        ASSERT_TRUE(ForceDirectories(dir.path() + "程序"));
        EXPECT_EQ(GetAppDir(), dir.path() + "程序/");
    }
    // Outside the scope, the real executable folder applies again.
    EXPECT_EQ(GetAppDir(), ExecutableFolder());
}

TEST_F(AppFoldersTest, UpdateTempDirIsCreatedOrFallsBackToTheProgramFolder) {
    AppPath.Set(dir.path() + "a/b/");
    EXPECT_EQ(GetUpdateTempDir(), dir.path() + "a/b/updatetemp/");
    EXPECT_TRUE(DirectoryExists(dir.path() + "a/b/updatetemp"));
    // A second call finds the folder already there and returns the same path.
    EXPECT_EQ(GetUpdateTempDir(), dir.path() + "a/b/updatetemp/"); // exists already

    // A file in the way: the folder cannot be made.
    ASSERT_TRUE(WriteFileBytes(dir.path() + "blocked", "x"));
    AppPath.Set(dir.path() + "blocked/");
    // A file named blocked stands where the folder would go, so the update folder falls back to
    // AppPath itself.
    EXPECT_EQ(GetUpdateTempDir(), dir.path() + "blocked/");
}

TEST_F(AppFoldersTest, FilterListIsLoadedOnce) {
    FreeFilterList();
    ASSERT_TRUE(WriteFileBytes(dir.path() + "filter.cab", "的\r\n研究\r\nand\r\n"));
    LoadFilterList();
    EXPECT_EQ(FilterWordList.Get().Lines(), (std::vector<std::string>{"的", "研究", "and"}));

    ASSERT_TRUE(WriteFileBytes(dir.path() + "filter.cab", "new\r\n"));
    LoadFilterList();
    // Already loaded, so the new file is ignored and the three old lines remain.
    EXPECT_EQ(FilterWordList.Get().Count(), 3);

    FreeFilterList();
    EXPECT_EQ(FilterWordList.Get().Count(), 0);
    LoadFilterList();
    EXPECT_EQ(FilterWordList.Get().Lines(), std::vector<std::string>{"new"});

    FreeFilterList();
    ASSERT_TRUE(DeleteFile(dir.path() + "filter.cab"));
    LoadFilterList();
    // With no filter.cab, loading leaves the list empty.
    EXPECT_EQ(FilterWordList.Get().Count(), 0);
}

TEST(Utf8FilesTest, SaveAndLoadWithAndWithoutByteOrderMark) {
    test::TempDir dir;
    const std::string file = dir.path() + "报告.doc";
    const std::string text = "<w:t>机构分析 &amp; 报告</w:t>\r\n";
    // Spells out, byte by byte, what the file must hold for text.
    const std::string utf8 = "<w:t>\xE6\x9C\xBA\xE6\x9E\x84\xE5\x88\x86\xE6\x9E\x90 &amp; "
                             "\xE6\x8A\xA5\xE5\x91\x8A</w:t>\r\n";
    const std::string bom = "\xEF\xBB\xBF";

    ASSERT_TRUE(SaveUtf8File(file, text, true));
    EXPECT_EQ(ReadFileBytes(file), bom + utf8);
    EXPECT_EQ(LoadUtf8File(file, true), text);
    EXPECT_EQ(LoadUtf8File(file, false), text); // the mark is never part of the text

    ASSERT_TRUE(SaveUtf8File(file, text, false));
    EXPECT_EQ(ReadFileBytes(file), utf8);
    EXPECT_EQ(LoadUtf8File(file, false), text);
    // When the mark is required but the file lacks it, the load gives an empty string.
    EXPECT_EQ(LoadUtf8File(file, true), ""); // the mark is required and missing

    // An empty text writes nothing and keeps the file.
    EXPECT_FALSE(SaveUtf8File(file, "", true));
    EXPECT_EQ(ReadFileBytes(file), utf8);
    EXPECT_FALSE(SaveUtf8File(dir.path() + "new.htm", "", false));
    EXPECT_FALSE(FileExists(dir.path() + "new.htm"));

    EXPECT_EQ(LoadUtf8File(dir.path() + "missing.doc", false), "");
    // Saving into a folder that does not exist fails.
    EXPECT_FALSE(SaveUtf8File(dir.path() + "no/such/folder.doc", text, false));
}

} // namespace
} // namespace korim
