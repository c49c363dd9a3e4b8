/*
 * Exercises the main frame's helpers that need no window: the start size picked from the screen
 * width, the report history kept in system.ini, removal of temporary reports and of working
 * folders left by ended processes, the report folder and feedback check, and the agency block read
 * from its ini file or from the account. Every test works in a TempDir of its own. It writes ini
 * files and file trees with WriteFileBytes and ForceDirectories, then checks them back through
 * ReadIniValue, FileExists and DirectoryExists.
 */
#include "client/MainFrame.h"
#include "common/settings/IniValues.h"
#include "platform/Files.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace korim {
namespace {

TEST(MainFrame, StartSizeFollowsTheScreenWidth) {
    struct Case {
        int screen;
        WindowSize size;
    };
    // From 1024 up the size is 1000 by 600 with a minimum of 652 by 492, and from 800 to 1023 it
    // is 760 by 456. Below 800 the width is the screen less 40 and the height is 0.6 of that, cut
    // down, with the minimum equal to the size; 799 gives 759 and 455.4, so 455.
    const std::vector<Case> cases = {
        {1280, {1000, 600, 652, 492}}, {1024, {1000, 600, 652, 492}},
        {1023, {760, 456, 652, 456}},  {800, {760, 456, 652, 456}},
        {640, {600, 360, 600, 360}},   {799, {759, 455, 759, 455}}, // 455.4
        {665, {625, 375, 625, 375}},
    };
    for (const Case& c : cases) {
        const WindowSize size = StartWindowSize(c.screen);
        EXPECT_EQ(size.width, c.size.width) << c.screen;
        EXPECT_EQ(size.height, c.size.height) << c.screen;
        EXPECT_EQ(size.minWidth, c.size.minWidth) << c.screen;
        EXPECT_EQ(size.minHeight, c.size.minHeight) << c.screen;
    }
}

TEST(MainFrame, ReportHistoryIsARingOfTen) {
    struct Case {
        std::string before; // [FileLog] lines
        std::string slot;
        std::string allCount;
    };
    // The new name goes to slot file(AllCount mod 10 + 1) and AllCount grows by one, so
    // AllCount=10 wraps to file1 and becomes 11. An unreadable or negative count, or no count
    // beside one entry, ends as file2 with a count of 2.
    const std::vector<Case> cases = {
        {"", "file1", "1"},
        {"file1=a\r\nfile2=b\r\nfile3=c\r\nAllCount=3\r\n", "file4", "4"},
        {"file1=a\r\nAllCount=10\r\n", "file1", "11"},
        {"file1=a\r\nAllCount=many\r\n", "file2", "2"},
        {"file5=e\r\n", "file2", "2"},
        {"file1=a\r\nAllCount=-4\r\n", "file2", "2"},
    };
    for (const Case& c : cases) {
        test::TempDir dir;
        const std::string ini = dir.path() + "system.ini";
        ASSERT_TRUE(WriteFileBytes(ini, "[FileLog]\r\n" + c.before));
        // The path holds non-ASCII text and must be read back byte for byte.
        AddToReportHistory(ini, "/reports/新报告.doc");
        EXPECT_EQ(ReadIniValue(ini, "FileLog", c.slot), "/reports/新报告.doc") << c.before;
        EXPECT_EQ(ReadIniValue(ini, "FileLog", "AllCount"), c.allCount) << c.before;
    }
}

TEST(MainFrame, OnlyTemporaryReportsAreDeleted) {
    test::TempDir dir;
    // Deletion takes names that begin with the prefix and end with the extension, both compared
    // case-sensitively, and this includes the prefix and extension alone. Names ending in .html,
    // with a lower-case prefix or ending in .HTM stay.
    const std::vector<std::string> deleted = {"TempRpt20240506.htm", "TempRpt.htm",
                                              "TempRpt20240506.doc"};
    const std::vector<std::string> kept = {"TempRpt20240506.html", "Report.htm", "tempRpt1.htm",
                                           "TempRpt1.HTM", "Empty.html"};
    for (const auto& list : {deleted, kept})
        for (const std::string& name : list)
            ASSERT_TRUE(WriteFileBytes(dir.path() + name, "x"));
    // A folder whose name matches the pattern is not removed.
    ASSERT_TRUE(ForceDirectories(dir.path() + "TempRptFolder.htm"));
    DeleteTempReports(dir.path(), "TempRpt", ".htm");
    DeleteTempReports(dir.path(), "TempRpt", ".doc");
    // A folder that does not exist is accepted without a failure.
    DeleteTempReports(dir.path() + "missing/", "TempRpt", ".htm");
    for (const std::string& name : deleted)
        EXPECT_FALSE(FileExists(dir.path() + name)) << name;
    for (const std::string& name : kept)
        EXPECT_TRUE(FileExists(dir.path() + name)) << name;
    EXPECT_TRUE(DirectoryExists(dir.path() + "TempRptFolder.htm"));
}

// A program folder may be shared: the clean-up takes this user's files only.
TEST(MainFrame, TemporaryReportsOfAnotherUserStay) {
    // Handing a file to another uid with chown needs root, so ordinary runs skip this test.
    if (::geteuid() != 0)
        GTEST_SKIP() << "giving a file to another user needs root";
    test::TempDir dir;
    ASSERT_TRUE(WriteFileBytes(dir.path() + "TempRpt_1_1.htm", "theirs"));
    ASSERT_TRUE(WriteFileBytes(dir.path() + "TempRpt_2_1.htm", "ours"));
    // The first file is given to another uid and group; only the second, still ours, is deleted.
    ASSERT_EQ(::chown(ToSystemPath(dir.path() + "TempRpt_1_1.htm").c_str(), 4242, 4242), 0);
    DeleteTempReports(dir.path(), "TempRpt", ".htm");
    EXPECT_TRUE(FileExists(dir.path() + "TempRpt_1_1.htm"));
    EXPECT_FALSE(FileExists(dir.path() + "TempRpt_2_1.htm"));
}

// What a killed run left in its process's working folder goes at the next
// start; the folders of processes that still run, and anything else, stay.
TEST(MainFrame, WorkingFoldersOfEndedProcessesAreRemoved) {
    test::TempDir dir;
    // The child exits at once and is reaped, so its pid names a process that has ended.
    const pid_t child = ::fork();
    if (child == 0)
        ::_exit(0);
    ASSERT_GT(child, 0);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    const std::string ended = dir.path() + std::to_string(child) + "/";
    // A process's working folder is the base folder plus its pid and a slash.
    const std::string ours = ProcessWorkFolder(dir.path());
    EXPECT_EQ(ours, dir.path() + std::to_string(::getpid()) + "/");
    ASSERT_TRUE(ForceDirectories(ended + "sub/"));
    ASSERT_TRUE(WriteFileBytes(ended + "完成主题简介内容下载_12_3.doc", "left"));
    ASSERT_TRUE(WriteFileBytes(ended + "sub/x.htm", "left"));
    ASSERT_TRUE(ForceDirectories(ours));
    ASSERT_TRUE(WriteFileBytes(ours + "mine.doc", "in use"));
    ASSERT_TRUE(ForceDirectories(dir.path() + "notes/"));
    ASSERT_TRUE(WriteFileBytes(dir.path() + "Report.xlsx", "export"));
    // A link named like an ended process leads elsewhere: it is not followed.
    const std::string elsewhere = dir.path() + "notes/";
    ASSERT_TRUE(WriteFileBytes(elsewhere + "keep.txt", "x"));
    // The link's name is a pid a million past the child, and it points at notes/, so following it
    // would empty that folder.
    const std::string linkName = dir.path() + std::to_string(child + 1000000);
    ASSERT_EQ(::symlink(ToSystemPath(elsewhere).c_str(), ToSystemPath(linkName).c_str()), 0);

    // The ended process's folder goes with its subfolder and files. Our own pid's folder,
    // non-numeric names, plain files and the link stay.
    RemoveEndedProcessFolders(dir.path());

    EXPECT_FALSE(DirectoryExists(ended));
    EXPECT_TRUE(FileExists(ours + "mine.doc"));
    EXPECT_TRUE(FileExists(dir.path() + "Report.xlsx"));
    EXPECT_TRUE(FileExists(elsewhere + "keep.txt"));
    EXPECT_TRUE(std::filesystem::is_symlink(ToSystemPath(linkName)));
    // A missing base folder is accepted.
    RemoveEndedProcessFolders(dir.path() + "missing/");
}

TEST(MainFrame, AFolderTreeGoesButNotWhatItsLinksPointAt) {
    test::TempDir dir;
    const std::string tree = dir.path() + "tree/";
    const std::string outside = dir.path() + "outside/";
    ASSERT_TRUE(ForceDirectories(tree + "a/b/"));
    ASSERT_TRUE(ForceDirectories(outside));
    ASSERT_TRUE(WriteFileBytes(tree + "a/b/report.doc", "x"));
    ASSERT_TRUE(WriteFileBytes(outside + "keep.txt", "x"));
    ASSERT_EQ(::symlink(ToSystemPath(outside).c_str(), ToSystemPath(tree + "link").c_str()), 0);
    // DeleteFolderTree returns true after removing the tree; the link inside goes, but outside/
    // keeps its file.
    EXPECT_TRUE(DeleteFolderTree(tree));
    EXPECT_FALSE(DirectoryExists(tree));
    EXPECT_TRUE(FileExists(outside + "keep.txt"));
    // It returns false for a folder that does not exist and for a path that is itself a link.
    EXPECT_FALSE(DeleteFolderTree(dir.path() + "never/"));
    // A link to a folder is not a folder tree of its own.
    ASSERT_EQ(::symlink(ToSystemPath(outside).c_str(), ToSystemPath(dir.path() + "alias").c_str()),
              0);
    EXPECT_FALSE(DeleteFolderTree(dir.path() + "alias"));
    EXPECT_TRUE(FileExists(outside + "keep.txt"));
}

TEST(MainFrame, TheReportFolderIsCreatedWhenItsSettingNamesNone) {
    test::TempDir dir;
    const std::string ini = dir.path() + "system.ini";
    // The setting names a folder that does not exist, so EnsureReportFolder creates Report/ under
    // the base folder given and writes that path back into the setting.
    ASSERT_TRUE(WriteFileBytes(ini, "[SavePath]\r\nReportSavePath=" + dir.path() + "gone/\r\n"));
    const std::string folder = EnsureReportFolder(ini, dir.path());
    EXPECT_EQ(folder, dir.path() + "Report/");
    EXPECT_TRUE(DirectoryExists(folder));
    EXPECT_EQ(ReadIniValue(ini, "SavePath", "ReportSavePath"), folder);

    ASSERT_TRUE(ForceDirectories(dir.path() + "mine/"));
    EXPECT_TRUE(WriteIniValue(ini, "SavePath", "ReportSavePath", dir.path() + "mine/"));
    // An existing folder named by the setting is returned as it is.
    EXPECT_EQ(EnsureReportFolder(ini, dir.path()), dir.path() + "mine/");

    // The feedback offer stays due until IsShow/feedbackBool reads 1; any other value, such as
    // yes, leaves it due.
    EXPECT_TRUE(FeedbackOfferDue(ini));
    EXPECT_TRUE(WriteIniValue(ini, "IsShow", "feedbackBool", "1"));
    EXPECT_FALSE(FeedbackOfferDue(ini));
    EXPECT_TRUE(WriteIniValue(ini, "IsShow", "feedbackBool", "yes"));
    EXPECT_TRUE(FeedbackOfferDue(ini));
}

TEST(MainFrame, TheAgencyBlockComesFromItsFileOrTheAccount) {
    test::TempDir dir;
    const std::string ini = dir.path() + "chaxininfo.ini";
    TSysUserInfoRec account;
    account.unitname = "星河理工大学图书馆";
    account.unitadd = "学院路37号";
    account.unitcode = "100083";
    account.userName = "demo";
    account.linkmail = "demo@example.org";

    // Without the file, every field comes from the account: unit name, address, code and mail.
    // Both contact fields take the display name or, when that is empty, the sign-in name.
    AgencyInfo expected;
    expected.KjcxCXJG = account.unitname;
    expected.KjcxTXDZ = account.unitadd;
    expected.KjcxFZR = "demo"; // no contact name: the sign-in name
    expected.KjcxLXR = "demo";
    expected.KjcxPostCode = "100083";
    expected.KjcxMail = account.linkmail;
    EXPECT_EQ(ReadAgencyInfo(ini, account), expected);
    account.displayName = "李明";
    EXPECT_EQ(ReadAgencyInfo(ini, account).KjcxFZR, "李明");
    EXPECT_EQ(ReadAgencyInfo(ini, account).KjcxLXR, "李明");

    // The file's values count as they are, also empty ones.
    ASSERT_TRUE(WriteFileBytes(ini, "[chain_info]\r\nKjcxCXJG= 查新站 \r\nKjcxFZR=\r\n"
                                    "KjcxPhone=010-1234\r\n"));
    AgencyInfo fromFile;
    fromFile.KjcxCXJG = "查新站";
    fromFile.KjcxPhone = "010-1234";
    // Once the file exists, only its chain_info values are used, trimmed. The empty KjcxFZR stays
    // empty, and keys the file lacks stay empty instead of falling back to the account.
    EXPECT_EQ(ReadAgencyInfo(ini, account), fromFile);
}

} // namespace
} // namespace korim
