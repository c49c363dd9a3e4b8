// The network speed test: probe address, rate and report address as plain
// functions; the download and the report against the stand-in service.
#include "client/SpeedTest.h"

#include "common/settings/Settings.h"
#include "common/settings/UserInfo.h"
#include "platform/Files.h"
#include "platform/StatusSink.h"
#include "platform/Text.h"
#include "tests/app/AppFixture.h"
#include "tests/support/PlatformOverrides.h"
#include "tests/support/gui/QtTestSupport.h"
#include "testservice/SpeedTestEndpoints.h"

#include <gtest/gtest.h>

#include <string>

namespace korim {
namespace {

TEST(SpeedTestRulesTest, TheProbeAddressFollowsTheLoadType) {
    const std::pair<const char*, const char*> cases[] = {
        {"", "http://cfg:81/ini3.0/korimt.htm"},
        {"0", "http://cfg:81/ini3.0/korimt.htm"},
        {"1", "http://cfg:81/ini3.0/korimt.cab"},
        {"2", "http://cfg:81/ini3.0/korimt.ini"},
        {"3", ""},
        {"01", ""},
    };
    for (const auto& [loadType, address] : cases)
        EXPECT_EQ(SpeedProbeAddress(loadType, "cfg:81"), address) << loadType;
}

// A download measured at 0 ms took less than the clock's millisecond: it
// counts as one, and has a rate like any other.
TEST(SpeedTestRulesTest, RateIsTheFigureOverTheSecondsAndZeroCountsAsOneMillisecond) {
    const std::pair<uint64_t, const char*> cases[] = {
        {5000, "441.60"},  {1000, "2208.00"}, {3000, "736.00"},
        {1, "2208000.00"}, {7, "315428.57"},  {0, "2208000.00"},
    };
    for (const auto& [ms, text] : cases)
        EXPECT_EQ(SpeedRateText(SpeedRate(ms)), text) << ms;
}

TEST(SpeedTestRulesTest, TheReportCarriesTheIdsAndTheRate) {
    EXPECT_EQ(SpeedReportAddress("site:80", 12, 34, "441.60"),
              "http://site:80//admin/info_Insert.aspx?sv=speed_12_34&st=0&v=441.60");
    // An account not set sends its ids as 0.
    EXPECT_EQ(SpeedReportAddress("site:80", 0, 0, "1.00"),
              "http://site:80//admin/info_Insert.aspx?sv=speed_0_0&st=0&v=1.00");
}

class SpeedTestTest : public test::AppFixture {
protected:
    void SetUp() override {
        AppFixture::SetUp();
        ConfigServer.Set(service.hostAndPort());
        SysUserInfoRec.Update([](TSysUserInfoRec& account) {
            account.regid = 12;
            account.uid = 34;
        });
    }

    // Runs one test to its end.
    void RunTest(SpeedTest& test) {
        bool done = false;
        test.OnDone = [&](const SpeedTest&) { done = true; };
        ASSERT_TRUE(test.StartSpeedTest(SpeedProbeName));
        ASSERT_TRUE(test::PumpQtUntil([&] { return done; }));
        EXPECT_FALSE(test.Running());
    }

    std::string ProbeFile() const { return dir.path() + SpeedProbeName; }

    void SetLoadType(const std::string& loadType) {
        const std::string ini = ReadFileBytes(dir.path() + "system.ini").value_or("");
        ASSERT_TRUE(WriteFileBytes(
            dir.path() + "system.ini",
            ReplaceAll(ini, "[IsShow]\r\n", "[IsShow]\r\nloadType=" + loadType + "\r\n")));
    }
};

TEST_F(SpeedTestTest, ADownloadOfFourSecondsAndThePauseReportsItsRate) {
    SetLoadType("1");
    // Four seconds of clock time in the stand-in, one of pause in the client.
    // The clock moves only while they pause, so the rate does not depend on
    // how fast a loaded machine serves the exchange itself.
    test::ScopedAdvancingClock clock(100);
    service.handle("/ini3.0/korimt.cab", standin::SpeedProbeHandler(4000));
    ASSERT_TRUE(WriteFileBytes(ProbeFile(), "left over"));
    SpeedTest test;
    RunTest(test);

    ASSERT_TRUE(test.Succeeded()) << test.Failure();
    // 2208 / 5 at best; the exchange itself adds a little.
    EXPECT_LE(test.Rate(), 441.6 + 1e-9);
    EXPECT_GT(test.Rate(), 2208.0 / 10);
    EXPECT_EQ(test.RateText(), SpeedRateText(test.Rate()));
    EXPECT_EQ(service.requestsTo("/ini3.0/korimt.cab").size(), 1u);
    const auto reports = service.requestsTo(standin::SpeedReportPath);
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0].queryField("sv"), "speed_12_34");
    EXPECT_EQ(reports[0].queryField("st"), "0");
    EXPECT_EQ(reports[0].queryField("v"), test.RateText());
    EXPECT_EQ(test.ProbeFile(), ProbeFile());
    EXPECT_FALSE(FileExists(ProbeFile())) << "deleted after the test";
}

TEST_F(SpeedTestTest, AFailedTestSendsNothingAndLeavesATraceLine) {
    struct Case {
        const char* name;
        const char* loadType;
        bool probeFails;
    };
    const Case cases[] = {
        {"ServerError", "0", true},
        {"UnknownLoadType", "5", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        service.clearRequests();
        service.clearFaults();
        WriteSystemIni("");
        SetLoadType(c.loadType);
        if (c.probeFails)
            service.setFault("/ini3.0/korimt.htm", ServiceFault::HttpStatus(404));
        StatusCapture status;
        SpeedTest test;
        RunTest(test);
        EXPECT_FALSE(test.Succeeded());
        EXPECT_FALSE(test.Failure().empty());
        EXPECT_EQ(test.RateText(), "");
        EXPECT_TRUE(service.requestsTo(standin::SpeedReportPath).empty());
        // Only the trace keeps it: the user sees nothing of the test.
        EXPECT_TRUE(status.Has(StatusKind::Trace, "网络测速失败"));
        EXPECT_TRUE(status.Texts(StatusKind::Failure).empty());
        EXPECT_TRUE(status.Texts(StatusKind::Info).empty());
        EXPECT_FALSE(FileExists(ProbeFile()));
    }
}

} // namespace
} // namespace korim
