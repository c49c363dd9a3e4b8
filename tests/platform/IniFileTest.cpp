/*
 * Tests for TIniFile that set up a file's raw bytes, run the class on it, and check the result
 * through its reads or the file's exact bytes afterwards. Each test gets its own fixture, so its
 * temporary folder starts empty and the tests share no state. The cases cover Windows profile
 * parsing rules, numbers and flags, listing sections, missing files and folders, edits that keep
 * the rest of the file, refused names, deletion, several objects on one file, and concurrent
 * writers with a reader running.
 */
#include "platform/IniFile.h"

#include "platform/StringList.h"
#include "platform/Text.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <thread>

using namespace korim;

namespace {

// The helpers bypass TIniFile so the tests can set and check exact bytes on disk. All three run
// the name through Utf8Encode before building a filesystem path.
class IniFileTest : public ::testing::Test {
protected:
    // Program-text path of a file in the test's folder.
    std::string Path(const std::string& name) const { return dir.path() + name; }

    // Binary mode keeps CRLF and bare LF exactly as given, and trunc replaces anything an earlier
    // write left.
    void WriteRaw(const std::string& name, const std::string& bytes) const {
        std::ofstream out(std::filesystem::path(Utf8Encode(Path(name))),
                          std::ios::binary | std::ios::trunc);
        out << bytes;
    }
    // Returns the whole file as bytes; a file that cannot be opened gives an empty string.
    std::string ReadRaw(const std::string& name) const {
        std::ifstream in(std::filesystem::path(Utf8Encode(Path(name))), std::ios::binary);
        return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    }
    bool Exists(const std::string& name) const {
        return std::filesystem::exists(std::filesystem::path(Utf8Encode(Path(name))));
    }

    korim::test::TempDir dir;
};

// Mixes CRLF and bare LF endings and has a comment line, a key above any section, and a duplicate
// key and a duplicate section that differ only in case. It also covers each quoting form, padded
// values, a line with no '=', a header padded inside and outside its brackets, and non-ASCII
// names.
const char* const kSample = "; comment=1\r\n"
                            "top=outside any section\r\n"
                            "[IsShow]\r\n"
                            "autoUpdate = 1 \r\n"
                            "MaxErrCount=7\r\n"
                            "maxerrcount=8\r\n"
                            "empty=\r\n"
                            "quoted=\" a b \"\r\n"
                            "single='x'\r\n"
                            "half=\"x\r\n"
                            "blanks=\t  spaced value   \r\n"
                            "hex=0x1F\r\n"
                            "bad=12abc\r\n"
                            "zero=0\r\n"
                            "no equals sign\r\n"
                            "\r\n"
                            "[isshow]\r\n"
                            "autoLogin=2\r\n"
                            "[代理]\r\n"
                            "用户=张三\r\n"
                            "  [ proxy ]  \n"
                            "useProxy=1\n"
                            "[乚]\r\n"
                            "k=bracket trail\r\n";

} // namespace

// "<def>" is passed as the default, so any case expecting it shows that the read fell back rather
// than finding a value.
TEST_F(IniFileTest, ReadsWithWindowsProfileRules) {
    WriteRaw("system.ini", kSample);
    const TIniFile ini(Path("system.ini"));
    const struct {
        const char* section;
        const char* key;
        const char* expected;
    } cases[] = {
        {"IsShow", "autoUpdate", "1"},
        {"ISSHOW", "MAXERRCOUNT", "7"},   // case ignored, first duplicate wins
        {"IsShow", "autoLogin", "<def>"}, // a later duplicate section is never read
        {"isshow", "empty", ""},          // present but empty: not the default
        {"IsShow", "quoted", " a b "},    // one pair of quotes goes
        {"IsShow", "single", "x"},
        {"IsShow", "half", "\"x"},
        {"IsShow", "blanks", "spaced value"},
        {"IsShow", "missing", "<def>"},
        {"IsShow", "no equals sign", "<def>"},
        {"Missing", "autoUpdate", "<def>"},
        {"", "top", "<def>"}, // lines above the first section
        {"IsShow", "; comment", "<def>"},
        {"代理", "用户", "张三"},
        {"proxy", "useProxy", "1"},   // blanks around and inside the brackets
        {"乚", "k", "bracket trail"}, // "]" as a trail byte (81 5D)
    };
    // The section and key are streamed into the failure message so a failing row can be
    // identified.
    for (const auto& c : cases)
        EXPECT_EQ(ini.ReadString(c.section, c.key, "<def>"), c.expected)
            << "[" << c.section << "] " << c.key;
}

// ReadInteger accepts a 0x prefix (0x1F gives 31) but returns the default for "12abc" rather than
// the leading 12. An empty value also gives the default. ReadBool turns "1" into true and "0" into
// false.
TEST_F(IniFileTest, ReadsNumbersAndFlags) {
    WriteRaw("system.ini", kSample);
    const TIniFile ini(Path("system.ini"));
    EXPECT_EQ(ini.ReadInteger("IsShow", "autoUpdate", 5), 1);
    EXPECT_EQ(ini.ReadInteger("IsShow", "hex", 5), 31);
    EXPECT_EQ(ini.ReadInteger("IsShow", "bad", 5), 5);
    EXPECT_EQ(ini.ReadInteger("IsShow", "empty", 5), 5);
    EXPECT_EQ(ini.ReadInteger("IsShow", "missing", 5), 5);
    EXPECT_TRUE(ini.ReadBool("IsShow", "autoUpdate", false));
    EXPECT_FALSE(ini.ReadBool("IsShow", "zero", true));
    EXPECT_TRUE(ini.ReadBool("IsShow", "missing", true));
    EXPECT_FALSE(ini.ReadBool("IsShow", "missing", false));
}

// The list already holds "stale" to show that ReadSection replaces its contents rather than
// appending.
TEST_F(IniFileTest, ListsSectionsAndTellsWhatExists) {
    WriteRaw("system.ini", kSample);
    const TIniFile ini(Path("system.ini"));
    TStringList keys;
    keys.Add("stale");
    ini.ReadSection("isSHOW", keys);
    // Keys come in file order, and the duplicate maxerrcount appears once. The line without '=' is
    // left out, as is autoLogin, which sits in the second isshow section.
    EXPECT_EQ(keys.Lines(),
              (std::vector<std::string>{"autoUpdate", "MaxErrCount", "empty", "quoted", "single",
                                        "half", "blanks", "hex", "bad", "zero"}));
    TStringList values;
    ini.ReadSectionValues("proxy", values);
    // ReadSectionValues gives key=value pairs; the padded header " proxy " still matches "proxy".
    EXPECT_EQ(values.Lines(), (std::vector<std::string>{"useProxy=1"}));
    // A missing section empties the list, including keys left there by the earlier call.
    ini.ReadSection("Missing", keys);
    EXPECT_EQ(keys.Count(), 0);

    EXPECT_TRUE(ini.SectionExists("PROXY"));
    EXPECT_FALSE(ini.SectionExists("Missing"));
    EXPECT_TRUE(ini.ValueExists("IsShow", "EMPTY"));
    // Like ReadString, ValueExists looks only at the first matching section, so a key in the later
    // duplicate section counts as absent.
    EXPECT_FALSE(ini.ValueExists("IsShow", "autoLogin"));
    EXPECT_FALSE(ini.ValueExists("Missing", "x"));
}

// With no file, every read gives its default, and EraseSection and DeleteKey report success
// because there is nothing to remove. None of these calls creates the file.
TEST_F(IniFileTest, MissingFileGivesDefaultsAndReadsCreateNothing) {
    TIniFile ini(Path("korim.ini"));
    EXPECT_EQ(ini.ReadString("DisplayPara", "filter", "def"), "def");
    EXPECT_EQ(ini.ReadInteger("DisplayPara", "DisplayNum", 20), 20);
    EXPECT_FALSE(ini.SectionExists("DisplayPara"));
    EXPECT_FALSE(ini.ValueExists("DisplayPara", "filter"));
    TStringList keys;
    ini.ReadSection("DisplayPara", keys);
    EXPECT_EQ(keys.Count(), 0);
    EXPECT_TRUE(ini.EraseSection("DisplayPara"));
    EXPECT_TRUE(ini.DeleteKey("DisplayPara", "filter"));
    EXPECT_FALSE(Exists("korim.ini"));
}

TEST_F(IniFileTest, WritingCreatesTheFileButNotItsFolder) {
    TIniFile ini(Path("设置.ini"));
    ASSERT_TRUE(ini.WriteString("IsShow", "loadType", "2"));
    ASSERT_TRUE(ini.WriteInteger("IsShow", "maxErrCount", -3));
    ASSERT_TRUE(ini.WriteBool("proxy", "useProxy", true));
    // New files get CRLF endings, no blanks around '=', and sections in the order they were first
    // written. -3 is written as text, and true is written as "1".
    EXPECT_EQ(ReadRaw("设置.ini"), "[IsShow]\r\nloadType=2\r\nmaxErrCount=-3\r\n"
                                   "[proxy]\r\nuseProxy=1\r\n");

    // The parent folders do not exist, so the write fails. Erasing still succeeds, and no folder
    // is created as a side effect.
    TIniFile nowhere(Path("no/folder/system.ini"));
    EXPECT_FALSE(nowhere.WriteString("IsShow", "loadType", "2"));
    EXPECT_TRUE(nowhere.EraseSection("IsShow")); // nothing there to erase
    EXPECT_FALSE(Exists("no"));
}

// The file holds padded and duplicate lines, a blank line, and a second [IsShow] section. These
// show which line a write touches and where new lines go.
TEST_F(IniFileTest, WritesKeepOtherLinesAndTheirOrder) {
    WriteRaw("system.ini", "; settings\r\n"
                           "[IsShow]\r\n"
                           "  AutoLogin = 0 \r\n"
                           "autologin=9\r\n"
                           "\r\n"
                           "[FileLog]\r\n"
                           "file1=a.doc\r\n"
                           "[IsShow]\r\n"
                           "later=1\r\n");
    TIniFile ini(Path("system.ini"));
    ASSERT_TRUE(ini.WriteString("isshow", "autologin", "2")); // first line, own spelling
    ASSERT_TRUE(ini.WriteString("IsShow", "ShowTip", "0"));   // end of the first section
    ASSERT_TRUE(ini.WriteString("FILELOG", "AllCount", "1"));
    ASSERT_TRUE(ini.WriteString("SavePath", "ReportSavePath", "报告\\"));
    // The rewritten line keeps the file's own key spelling but loses its padding, and the
    // duplicate "autologin=9" is left as it was. A new key goes after the section's last key line,
    // ahead of the blank line. A new section is appended at the end of the file.
    EXPECT_EQ(ReadRaw("system.ini"), "; settings\r\n"
                                     "[IsShow]\r\n"
                                     "AutoLogin=2\r\n"
                                     "autologin=9\r\n"
                                     "ShowTip=0\r\n"
                                     "\r\n"
                                     "[FileLog]\r\n"
                                     "file1=a.doc\r\n"
                                     "AllCount=1\r\n"
                                     "[IsShow]\r\n"
                                     "later=1\r\n"
                                     "[SavePath]\r\n"
                                     "ReportSavePath=报告\\\r\n");
    EXPECT_EQ(ini.ReadString("IsShow", "AUTOLOGIN", ""), "2");
}

TEST_F(IniFileTest, ValuesCannotAddLinesAndBadNamesAreRefused) {
    TIniFile ini(Path("system.ini"));
    // The value tries to add a header and a key through embedded CR LF.
    ASSERT_TRUE(ini.WriteString("proxy", "proxyUser", "bob\r\n[IsShow]\r\nautoLogin=2"));
    // CR and LF are each turned into a space, which is why two spaces stand where each break was.
    // The text stays on one line, so no new section appears.
    EXPECT_EQ(ini.ReadString("proxy", "proxyUser", ""), "bob  [IsShow]  autoLogin=2");
    EXPECT_FALSE(ini.SectionExists("IsShow"));
    // Empty key names are refused, as are names holding '=' or a line break or starting with ';';
    // a section name with a line break is also refused. None of these calls leaves a key behind.
    EXPECT_FALSE(ini.WriteString("proxy", "", "x"));
    EXPECT_FALSE(ini.WriteString("proxy", "a=b", "x"));
    EXPECT_FALSE(ini.WriteString("proxy", "a\nb", "x"));
    EXPECT_FALSE(ini.WriteString("pro\nxy", "a", "x"));
    EXPECT_FALSE(ini.WriteString("proxy", ";a", "x"));
    TStringList keys;
    ini.ReadSection("proxy", keys);
    EXPECT_EQ(keys.Lines(), (std::vector<std::string>{"proxyUser"}));
}

TEST_F(IniFileTest, EraseSectionAndDeleteKey) {
    WriteRaw("system.ini", "[A]\r\nx=1\r\nX=2\r\ny=3\r\n[B]\r\nx=4\r\n[a]\r\nx=5\r\n");
    TIniFile ini(Path("system.ini"));
    // DeleteKey ignores case in both names and removes every matching line in [A] ("x" and "X"),
    // but leaves [B] alone.
    ASSERT_TRUE(ini.DeleteKey("a", "x"));
    EXPECT_FALSE(ini.ValueExists("A", "x")); // the duplicate line went too
    EXPECT_EQ(ini.ReadString("A", "y", ""), "3");
    EXPECT_EQ(ini.ReadString("B", "x", ""), "4");
    ASSERT_TRUE(ini.DeleteKey("A", "missing"));
    // EraseSection removes every section whose name matches, ignoring case. That is why the later
    // [a] block with x=5 is gone as well.
    ASSERT_TRUE(ini.EraseSection("A"));
    EXPECT_EQ(ReadRaw("system.ini"), "[B]\r\nx=4\r\n");
}

// The reader was opened before the file existed, yet it sees each new value. So every read
// consults the file rather than a copy taken when the object was built.
TEST_F(IniFileTest, TwoObjectsOnOneFileSeeEachOthersWrites) {
    TIniFile writer(Path("korimlu.ini"));
    const TIniFile reader(Path("korimlu.ini"));
    EXPECT_EQ(reader.ReadString("Progress", "step", "none"), "none");
    ASSERT_TRUE(writer.WriteString("Progress", "step", "1"));
    EXPECT_EQ(reader.ReadString("Progress", "step", "none"), "1");
    ASSERT_TRUE(writer.WriteString("Progress", "step", "3"));
    EXPECT_EQ(reader.ReadInteger("Progress", "step", 0), 3);
}

TEST_F(IniFileTest, ConcurrentWritersLoseNothingAndReadersNeverSeeHalfAFile) {
    WriteRaw("system.ini", "[IsShow]\r\nanchor=here\r\n");
    constexpr int kWriters = 4;
    constexpr int kWrites = 25;
    std::atomic<bool> done{false};
    std::atomic<int> missedAnchor{0};
    // The reader loops until the writers finish. Any read that misses the anchor line counts as
    // having seen an incomplete or empty file.
    std::thread reader([&] {
        const TIniFile ini(Path("system.ini"));
        while (!done)
            if (ini.ReadString("IsShow", "anchor", "") != "here")
                ++missedAnchor;
    });
    std::vector<std::thread> writers;
    for (int w = 0; w < kWriters; ++w)
        writers.emplace_back([&, w] {
            TIniFile ini(Path("system.ini"));
            for (int i = 0; i < kWrites; ++i)
                ini.WriteInteger("W" + std::to_string(w), "k" + std::to_string(i), i);
        });
    for (std::thread& t : writers)
        t.join();
    // This is set only after every writer has joined, so the reader's loop spans the whole writing
    // period.
    done = true;
    reader.join();

    EXPECT_EQ(missedAnchor, 0);
    // All 4 × 25 = 100 values must be present, which shows that no write replaced the file with a
    // version missing another writer's keys.
    const TIniFile ini(Path("system.ini"));
    for (int w = 0; w < kWriters; ++w)
        for (int i = 0; i < kWrites; ++i)
            EXPECT_EQ(ini.ReadInteger("W" + std::to_string(w), "k" + std::to_string(i), -1), i);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()),
                            std::filesystem::directory_iterator()),
              1); // no temporary file left behind
}
