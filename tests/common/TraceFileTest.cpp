/*
 * Tests trace output: trace lines sent to the status sink, a trace file that gets lines only while
 * LoadTrace is 1, and dump files written whole. The file and its folder are kept private (mode
 * 0600 and 0700), and a symlink in place of the folder is refused. A fixed clock makes each line's
 * time and the daily file name the same on every run. The scoped settings restore LoadTrace after
 * each test.
 */
#include "common/text/TraceFile.h"

#include "common/settings/Settings.h"
#include "common/text/TextHelpers.h"
#include "platform/Clock.h"
#include "platform/Files.h"
#include "platform/StatusSink.h"
#include "platform/Text.h"
#include "tests/support/ScopedSettings.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <sys/stat.h>

namespace korim {
namespace {

class TraceFileTest : public ::testing::Test {
protected:
    // Pins the clock for every test, and TearDown releases it so later tests see real time.
    void SetUp() override { SetFixedNow({2024, 3, 9, 14, 5, 7, 21}); }
    void TearDown() override { ClearFixedNow(); }

    // The mask keeps the permission bits and drops the file-type bits. The stat result is not
    // checked, so a missing path reads as mode 0.
    static mode_t ModeOf(const std::string& path) {
        struct stat info {};
        ::stat(ToSystemPath(path).c_str(), &info);
        return info.st_mode & 07777;
    }

    test::TempDir dir;
    // The folder is two levels below the temporary folder, so writing a trace must create the
    // whole path.
    const std::string folder = dir.path() + "cache/korim/trace/";
    const std::string file = folder + "korim-20240309.log";

private:
    test::ScopedSettings settings_;
};

// Without an installed trace file, TraceLine still reaches the sink, as exactly one line of the
// Trace kind.
TEST_F(TraceFileTest, TraceLinesReachTheSinkAsTraceLines) {
    StatusCapture capture;
    TraceLine("数据检索失败");
    EXPECT_TRUE(capture.Has(StatusKind::Trace, "数据检索失败"));
    EXPECT_EQ(capture.Lines().size(), 1u);
}

// The token keeps the file sink installed for the test. Info lines are not written, failures are
// written with a "[failure]" tag, and the file holds UTF-8 text.
TEST_F(TraceFileTest, WithLoadTraceOnTraceAndFailureLinesGoToAPrivateFile) {
    LoadTrace.store(1);
    StatusSinkToken trace = InstallTraceFile("korim", folder);
    TraceLine("检索式：A+B");
    ReportStatus(StatusKind::Info, "memo only");
    ReportFailure("图片请求失败");

    EXPECT_EQ(TraceFileName("korim", folder), file);
    EXPECT_EQ(ReadFileBytes(file), Utf8Encode("14:05:07.021 检索式：A+B\n"
                                              "14:05:07.021 [failure] 图片请求失败\n"));
    EXPECT_EQ(ModeOf(folder), 0700u);
    EXPECT_EQ(ModeOf(file), 0600u);
}

// Both 0 and 2 leave the folder uncreated, so only the value 1 turns writing on.
TEST_F(TraceFileTest, NothingIsWrittenUnlessLoadTraceIsOne) {
    StatusSinkToken trace = InstallTraceFile("korim", folder);
    for (const int value : {0, 2}) {
        LoadTrace.store(value);
        TraceLine("line");
        ReportFailure("failed");
    }
    EXPECT_FALSE(DirectoryExists(folder));

    // The setting is read at each line, so switching it on takes effect at once.
    LoadTrace.store(1);
    TraceLine("now");
    EXPECT_EQ(ReadFileBytes(file), std::optional<std::string>("14:05:07.021 now\n"));
}

// A folder that already exists with mode 0777 is narrowed to 0700 when the file sink writes to it.
// A symlinked folder gets one failure line for two trace lines, and nothing reaches the real file
// through it.
TEST_F(TraceFileTest, AnOpenFolderIsClosedAndALinkedOneRefusedOnce) {
    LoadTrace.store(1);
    ASSERT_TRUE(ForceDirectories(folder));
    ASSERT_EQ(::chmod(ToSystemPath(folder).c_str(), 0777), 0);
    {
        StatusSinkToken trace = InstallTraceFile("korim", folder);
        TraceLine("one");
    }
    EXPECT_EQ(ModeOf(folder), 0700u);

    // A link in place of the folder could lead the trace anywhere.
    const std::string linked = dir.path() + "linked";
    std::filesystem::create_directory_symlink(ToSystemPath(folder), ToSystemPath(linked));
    StatusCapture capture;
    StatusSinkToken trace = InstallTraceFile("korim", linked);
    TraceLine("two");
    TraceLine("three");
    EXPECT_EQ(capture.Texts(StatusKind::Failure),
              std::vector<std::string>{"跟踪文件无法写入：" + linked + "/korim-20240309.log"});
    EXPECT_EQ(ReadFileBytes(file), std::optional<std::string>("14:05:07.021 one\n"));
}

// The second dump replaces the first whole. A dump through a symlinked folder returns false and
// creates no file in the real folder.
TEST_F(TraceFileTest, DumpsGoWholeIntoThePrivateFolder) {
    ASSERT_TRUE(WriteTraceDump("jpwgHListRst.text", "k1.1=甲\r\n", folder));
    ASSERT_TRUE(WriteTraceDump("jpwgHListRst.text", "k1.1=乙\r\n", folder));
    EXPECT_EQ(ReadFileBytes(folder + "jpwgHListRst.text"),
              std::optional<std::string>("k1.1=乙\r\n"));
    EXPECT_EQ(ModeOf(folder), 0700u);
    // The dump holds the report's queries and replies: this user's alone.
    EXPECT_EQ(ModeOf(folder + "jpwgHListRst.text"), 0600u);

    const std::string linked = dir.path() + "linked";
    std::filesystem::create_directory_symlink(ToSystemPath(folder), ToSystemPath(linked));
    EXPECT_FALSE(WriteTraceDump("jpwGHListSearch.text", "x", linked));
    EXPECT_FALSE(FileExists(folder + "jpwGHListSearch.text"));
}

} // namespace
} // namespace korim
