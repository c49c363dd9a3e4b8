#include "client/MainFrame.h"
#include "common/settings/IniValues.h"
#include "platform/Files.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <unistd.h>
#include <vector>

namespace korim {
namespace {

TEST(MainFrame, StartSizeFollowsTheScreenWidth) {
    struct Case {
        int screen;
        WindowSize size;
    };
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
        AddToReportHistory(ini, "/reports/新报告.doc");
        EXPECT_EQ(ReadIniValue(ini, "FileLog", c.slot), "/reports/新报告.doc") << c.before;
        EXPECT_EQ(ReadIniValue(ini, "FileLog", "AllCount"), c.allCount) << c.before;
    }
}

TEST(MainFrame, OnlyTemporaryReportsAreDeleted) {
    test::TempDir dir;
    const std::vector<std::string> deleted = {"TempRpt20240506.htm", "TempRpt.htm",
                                              "TempRpt20240506.doc"};
    const std::vector<std::string> kept = {"TempRpt20240506.html", "Report.htm", "tempRpt1.htm",
                                           "TempRpt1.HTM", "Empty.html"};
    for (const auto& list : {deleted, kept})
        for (const std::string& name : list)
            ASSERT_TRUE(WriteFileBytes(dir.path() + name, "x"));
    ASSERT_TRUE(ForceDirectories(dir.path() + "TempRptFolder.htm"));
    DeleteTempReports(dir.path(), "TempRpt", ".htm");
    DeleteTempReports(dir.path(), "TempRpt", ".doc");
    DeleteTempReports(dir.path() + "missing/", "TempRpt", ".htm");
    for (const std::string& name : deleted)
        EXPECT_FALSE(FileExists(dir.path() + name)) << name;
    for (const std::string& name : kept)
        EXPECT_TRUE(FileExists(dir.path() + name)) << name;
    EXPECT_TRUE(DirectoryExists(dir.path() + "TempRptFolder.htm"));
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
    EXPECT_TRUE(DeleteFolderTree(tree));
    EXPECT_FALSE(DirectoryExists(tree));
    EXPECT_TRUE(FileExists(outside + "keep.txt"));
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
    ASSERT_TRUE(WriteFileBytes(ini, "[SavePath]\r\nReportSavePath=" + dir.path() + "gone/\r\n"));
    const std::string folder = EnsureReportFolder(ini, dir.path());
    EXPECT_EQ(folder, dir.path() + "Report/");
    EXPECT_TRUE(DirectoryExists(folder));
    EXPECT_EQ(ReadIniValue(ini, "SavePath", "ReportSavePath"), folder);

    ASSERT_TRUE(ForceDirectories(dir.path() + "mine/"));
    WriteIniValue(ini, "SavePath", "ReportSavePath", dir.path() + "mine/");
    EXPECT_EQ(EnsureReportFolder(ini, dir.path()), dir.path() + "mine/");

    EXPECT_TRUE(FeedbackOfferDue(ini));
    WriteIniValue(ini, "IsShow", "feedbackBool", "1");
    EXPECT_FALSE(FeedbackOfferDue(ini));
    WriteIniValue(ini, "IsShow", "feedbackBool", "yes");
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
    EXPECT_EQ(ReadAgencyInfo(ini, account), fromFile);
}

} // namespace
} // namespace korim
