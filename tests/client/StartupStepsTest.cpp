/*
 * Checks the pure start-up helpers: recognising batch mode from the command-line arguments,
 * building the registration date label, reading the account and auto-login settings from
 * system.ini, and building the search link base. Batch mode is checked from a changed working
 * folder, so bare job names are first looked for there and then in the program folder.
 */
#include "client/StartupSteps.h"
#include "platform/Files.h"
#include "tests/support/TestSupport.h"
#include "testservice/AccountEndpoints.h"

#include <gtest/gtest.h>

#include <string>
#include <unistd.h>
#include <vector>

namespace korim {
namespace {

TEST(StartupSteps, BatchModeNeedsQrAndAnExistingJobFile) {
    test::TempDir program;
    test::TempDir elsewhere;
    ASSERT_TRUE(WriteFileBytes(program.path() + "job.xml", "<?xml version=\"1.0\"?><Jobs/>"));
    ASSERT_TRUE(WriteFileBytes(elsewhere.path() + "other.xml", "<Jobs/>"));
    // Bare names are looked for in the working folder first.
    char savedCwd[4096] = {};
    // The working folder is saved so that it can be restored once the batch cases have run.
    ASSERT_NE(::getcwd(savedCwd, sizeof savedCwd), nullptr);
    ASSERT_EQ(::chdir(ToSystemPath(elsewhere.path()).c_str()), 0);

    struct Case {
        std::vector<std::string> args;
        bool batch;
        std::string command;
        std::string jobPath;
    };
    // " qr " is trimmed and uppercased; job.xml is not in the working folder, so it resolves to
    // the program folder; " other.xml " is found in the working folder and kept bare; a missing
    // job or any command but QR is not batch; a wrong argument count leaves every field empty.
    const std::vector<Case> cases = {
        {{" qr ", "job.xml"}, true, "QR", program.path() + "job.xml"},
        {{"QR", " other.xml "}, true, "QR", "other.xml"},
        {{"QR", program.path() + "job.xml"}, true, "QR", program.path() + "job.xml"},
        {{"QR", "missing.xml"}, false, "QR", program.path() + "missing.xml"},
        {{"QX", "job.xml"}, false, "QX", program.path() + "job.xml"},
        {{"QR", "job.xml", "extra"}, false, "", ""},
        {{"QR"}, false, "", ""},
        {{}, false, "", ""},
    };
    for (const Case& c : cases) {
        const BatchCommand result = RecogniseBatchMode(c.args, program.path());
        const std::string label = c.args.empty() ? "(none)" : c.args.front();
        EXPECT_EQ(result.batch, c.batch) << label;
        EXPECT_EQ(result.command, c.command) << label;
        EXPECT_EQ(result.jobPath, c.jobPath) << label;
    }
    ASSERT_EQ(::chdir(savedCwd), 0);
}

TEST(StartupSteps, RegistrationDateShowsTheDateOnly) {
    // Used only when the registration date is blank.
    const DateTime now{2024, 5, 6, 7, 8, 9, 0};
    struct Case {
        const char* regdate;
        const char* label;
    };
    // Only the date part of a registration date is kept, after trimming; a blank or space-only
    // date shows the current full timestamp instead.
    const Case cases[] = {
        {"2010-03-15 09:30:00", "注册日期：2010-03-15"}, {"2010-03-15", "注册日期：2010-03-15"},
        {"  2010-03-15  ", "注册日期：2010-03-15"},      {"", "注册日期：2024-05-06 07:08:09"},
        {"   ", "注册日期：2024-05-06 07:08:09"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(RegistrationDateLabel(c.regdate, now), c.label) << c.regdate;
}

TEST(StartupSteps, SettingsOfTheSignIn) {
    test::TempDir dir;
    const std::string ini = dir.path() + "system.ini";
    // Without a configured account the stand-in's test account signs in.
    EXPECT_EQ(ConfiguredAccountId(ini), StandInAccountId);
    EXPECT_EQ(StandInAccountId, standin::TestAccountId);
    EXPECT_EQ(AutoLoginSetting(ini, false), 0);
    // A true second argument always gives 2, whatever the file holds.
    EXPECT_EQ(AutoLoginSetting(ini, true), 2);

    ASSERT_TRUE(WriteFileBytes(ini, "[Account]\r\nuid=42\r\n[IsShow]\r\nautoLogin= 1 \r\n"));
    EXPECT_EQ(ConfiguredAccountId(ini), 42);
    // " 1 " is trimmed before it is read.
    EXPECT_EQ(AutoLoginSetting(ini, false), 1);
    EXPECT_EQ(AutoLoginSetting(ini, true), 2);

    ASSERT_TRUE(WriteFileBytes(ini, "[Account]\r\nuid=abc\r\n[IsShow]\r\nautoLogin=x\r\n"));
    // Non-numeric values read as 0.
    EXPECT_EQ(ConfiguredAccountId(ini), 0);
    EXPECT_EQ(AutoLoginSetting(ini, false), 0);

    EXPECT_EQ(MakeSearchLinkBase("site.example:80", 1001),
              "http://site.example:80/s/R.aspx?src=1001&c=");
}

} // namespace
} // namespace korim
