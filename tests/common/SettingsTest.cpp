/*
 * Tests the INI-backed settings: reading and writing single values, adding a missing key to
 * system.ini, loading every setting with defaults, the request limits, the default stop list,
 * scaling sizes to a form's DPI, and the input prompts by tag. The fixture points the executable
 * folder at a temporary directory, so the system.ini that EnsureSystemIniKey edits is file_ there.
 * LoadSystemSettings writes shared atomics and string settings, so each load replaces whatever an
 * earlier load or test left.
 */
#include "common/settings/Settings.h"
#include "common/settings/IniValues.h"
#include "common/settings/InputPrompts.h"

#include "platform/Clock.h"
#include "platform/Files.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace korim {
namespace {

class IniValuesTest : public ::testing::Test {
protected:
    // The override makes system.ini resolve to file_ in the temporary directory. TearDown clears
    // it so later tests don't look in a folder that has been removed.
    void SetUp() override { OverrideExecutableFolder(dir_.path()); }
    void TearDown() override { OverrideExecutableFolder(""); }
    void Write(const std::string& content) { ASSERT_TRUE(WriteFileBytes(file_, content)); }
    // The "<missing>" marker lets a comparison tell an absent file from an empty one.
    std::string Read() const { return ReadFileBytes(file_).value_or("<missing>"); }
    test::TempDir dir_;
    // This works only because dir_ is declared first, so it is built before this initializer calls
    // its path().
    std::string file_ = dir_.path() + "system.ini";
};

// Blanks around a value are trimmed. A missing key and a missing file both give an empty string,
// not an error.
TEST_F(IniValuesTest, ReadIniValueTrimsAndGivesEmptyForMissing) {
    Write("[IsShow]\r\nbestTop=  3  \r\n");
    EXPECT_EQ(ReadIniValue(file_, "IsShow", "bestTop"), "3");
    EXPECT_EQ(ReadIniValue(file_, "IsShow", "missing"), "");
    EXPECT_EQ(ReadIniValue(dir_.path() + "none.ini", "IsShow", "bestTop"), "");
}

TEST_F(IniValuesTest, WriteIniValueCreatesTheFile) {
    ASSERT_TRUE(WriteIniValue(file_, "FileLog", "AllCount", "7"));
    ASSERT_TRUE(WriteIniValue(file_, "FileLog", "file1", "报告.htm"));
    EXPECT_EQ(ReadIniValue(file_, "FileLog", "AllCount"), "7");
    EXPECT_EQ(ReadIniValue(file_, "FileLog", "file1"), "报告.htm");
}

// A missing key is inserted with its default straight after the first line, or as the whole
// content of an empty file. Key names match case-insensitively, and a key that only appears as a
// value does not count as present. Read_Date takes today's date from the clock.
TEST_F(IniValuesTest, EnsureSystemIniKey) {
    struct Case {
        const char* name;
        std::string before, key, after;
    };
    const std::vector<Case> cases = {
        {"present", "[IsShow]\r\nShowTip=1\r\nbestTop=2\r\n", "ShowTip",
         "[IsShow]\r\nShowTip=1\r\nbestTop=2\r\n"},
        {"present in other case", "[IsShow]\r\nautoLogin=0\r\nshowtip = 1\r\n", "ShowTip",
         "[IsShow]\r\nautoLogin=0\r\nshowtip = 1\r\n"},
        {"missing", "[IsShow]\r\nautoLogin=0\r\nbestTop=2\r\n", "ShowTip",
         "[IsShow]\r\nShowTip=0\r\nautoLogin=0\r\nbestTop=2\r\n"},
        {"value only", "[IsShow]\r\nx=ShowTip\r\n", "ShowTip",
         "[IsShow]\r\nShowTip=0\r\nx=ShowTip\r\n"},
        {"empty file", "", "ShowTip", "ShowTip=0\r\n"},
        {"one line", "[IsShow]\r\n", "ShowTip", "[IsShow]\r\nShowTip=0\r\n"},
        {"date", "[IsShow]\r\nbestTop=2\r\n", "Read_Date",
         "[IsShow]\r\nRead_Date=2011-05-06\r\nbestTop=2\r\n"},
    };
    // Fixing the clock makes the Read_Date case give the same expected text on every run.
    SetFixedNow(DateTime{2011, 5, 6, 10, 0, 0, 0});
    for (const Case& c : cases) {
        Write(c.before);
        EXPECT_TRUE(EnsureSystemIniKey(c.key)) << c.name;
        EXPECT_EQ(Read(), c.after) << c.name;
    }
    ClearFixedNow();
}

// A missing file is reported as failure, and nothing is written.
TEST_F(IniValuesTest, EnsureSystemIniKeyOnAMissingFileFailsAndCreatesNothing) {
    EXPECT_FALSE(EnsureSystemIniKey("ShowTip"));
    EXPECT_FALSE(FileExists(file_));
}

TEST_F(IniValuesTest, LoadSystemSettingsTakesValuesAndDefaults) {
    Write("[IsShow]\r\nbestTop=5\r\nautoKeyExt=x\r\nztSearchFld= 1,2 \r\nmaxErrCount=3\r\n"
          "[DisplayPara]\r\nDisplayNum=50\r\nfilter=  \r\n"
          "[Service]\r\nServiceHost=search.example:8080\r\nMailServer=\r\n"
          "NewsHost=news.example:91\r\nAcademicHost=scholar.example:804\r\n");
    LoadSystemSettings(file_);
    EXPECT_EQ(BestTop.load(), 5);
    // The trailing comments show the fallback: a non-numeric value gives AutoKeyExt its default of
    // 1, and a missing key gives AutoOrgExt its default of 2.
    EXPECT_EQ(AutoKeyExt.load(), 1); // not a number: the default
    EXPECT_EQ(AutoOrgExt.load(), 2); // missing: the default
    EXPECT_EQ(ReportType.load(), 2);
    EXPECT_EQ(MaxErrCount.load(), 3);
    EXPECT_EQ(DisplayNum.load(), 50);
    EXPECT_EQ(ZtSearchFld.Get(), "1,2");
    EXPECT_EQ(StopWordFilter.Get(), DefaultStopWordFilter);
    EXPECT_EQ(ServiceHost.Get(), "search.example:8080");
    EXPECT_EQ(ChartHost.Get(), "127.0.0.1:8731");
    EXPECT_EQ(MailServer.Get(), "127.0.0.1:8725");
    EXPECT_EQ(NewsHost.Get(), "news.example:91");
    EXPECT_EQ(AcademicHost.Get(), "scholar.example:804");

    // This file lacks the earlier keys, yet BestTop returns to 2 and MaxErrCount to 10. Each load
    // therefore resets every setting, not just the keys it finds.
    Write("[DisplayPara]\r\nfilter=a+b\r\n");
    LoadSystemSettings(file_);
    EXPECT_EQ(StopWordFilter.Get(), "a+b");
    EXPECT_EQ(BestTop.load(), 2);
    EXPECT_EQ(MaxErrCount.load(), 10);
    EXPECT_EQ(ServiceHost.Get(), StandInServiceHost());
    EXPECT_EQ(NewsHost.Get(), StandInServiceHost());
    EXPECT_EQ(AcademicHost.Get(), ""); // the site's host on its own port

    LoadSystemSettings(dir_.path() + "none.ini"); // back to every default
    EXPECT_EQ(StopWordFilter.Get(), DefaultStopWordFilter);
}

// A deadline of 0 or a reply size of -4 falls back to the default, so neither limit can be turned
// off. A non-numeric timeout also falls back.
TEST_F(IniValuesTest, RequestBoundsCannotBeSwitchedOff) {
    Write("[IsShow]\r\nconnectTimeout=1500\r\nrequestDeadline=0\r\nmaxReplySize=-4\r\n");
    LoadSystemSettings(file_);
    EXPECT_EQ(ConnectTimeout.load(), 1500);
    EXPECT_EQ(RequestDeadline.load(), DefaultRequestDeadlineMs);
    EXPECT_EQ(MaxReplySize.load(), DefaultMaxReplySize);

    Write("[IsShow]\r\nconnectTimeout=x\r\nrequestDeadline=90000\r\nmaxReplySize=1048576\r\n");
    LoadSystemSettings(file_);
    EXPECT_EQ(ConnectTimeout.load(), DefaultConnectTimeoutMs);
    EXPECT_EQ(RequestDeadline.load(), 90000);
    EXPECT_EQ(MaxReplySize.load(), 1048576);

    LoadSystemSettings(dir_.path() + "none.ini");
    EXPECT_EQ(RequestDeadline.load(), DefaultRequestDeadlineMs);
    // The default reply limit is 64 × 1024 × 1024 = 67108864 bytes.
    EXPECT_EQ(MaxReplySize.load(), 64 * 1024 * 1024);
}

TEST(SettingsTest, DefaultStopListHoldsItsQuotesAndBackslash) {
    const std::string filter = DefaultStopWordFilter;
    EXPECT_EQ(filter.substr(0, 12), ",+.+/+(+)+\"+");
    EXPECT_NE(filter.find("+\\+~+"), std::string::npos);
    EXPECT_EQ(filter.substr(filter.size() - 2), "”");
}

// A size is scaled only when a form is given, is marked scaled and has more than 96 ppi; 96 and 72
// leave 100 unchanged. The result is rounded to the nearest whole number: 100·120/96 = 125,
// 401·144/96 = 601.5 → 602, and 7·120/96 = 8.75 → 9.
TEST(SettingsTest, ScaleToFormDpi) {
    struct Case {
        bool given, scaled;
        int ppi, size, expected;
    };
    const std::vector<Case> cases = {
        {false, true, 144, 100, 100}, {true, false, 144, 100, 100}, {true, true, 96, 100, 100},
        {true, true, 72, 100, 100},   {true, true, 120, 100, 125},  {true, true, 144, 401, 602},
        {true, true, 120, 7, 9},
    };
    for (const Case& c : cases) {
        FormDpi form{c.scaled, c.ppi};
        EXPECT_EQ(ScaleToFormDpi(c.size, c.given ? &form : nullptr), c.expected)
            << c.ppi << " " << c.size;
    }
}

// Tags 1 to 20 each have a prompt; tags outside that range, such as 0 and 21, give an empty
// string.
TEST(SettingsTest, InputPromptsByTag) {
    for (int tag = 1; tag <= 20; ++tag)
        EXPECT_FALSE(InputPrompt(tag).empty()) << tag;
    EXPECT_EQ(InputPrompt(0), "");
    EXPECT_EQ(InputPrompt(21), "");
    // The prompts quote the logical operators with plain double quotes.
    EXPECT_NE(InputPrompt(3).find("。\"或\"关系用‘OR’，\"与\"关系用‘AND’，\"非\"关系用‘NOT’"),
              std::string_view::npos);
    EXPECT_EQ(InputPrompt(7), "请输入分类号或通过论文摘要自动提取分类号，多个分类号用\"；\"表示");
    EXPECT_EQ(InputPrompt(20), "请在此输入需要追加的机构名（不在上述列表之中）");
}

} // namespace
} // namespace korim
