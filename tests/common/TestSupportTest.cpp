// The test support that other tests lean on: if these break, tests leak
// settings into each other or read nothing without noticing.
#include "common/files/Downloads.h"
#include "common/settings/Settings.h"
#include "common/settings/UserInfo.h"
#include "tests/support/Fixtures.h"
#include "tests/support/NamedCases.h"
#include "tests/support/ScopedSettings.h"

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

namespace korim {
namespace {

// Each value is read before the scope, so the checks after it compare against what ScopedSettings
// must put back. Plain values, text settings, a record setting and a list setting are all covered.
TEST(ScopedSettingsTest, PutsBackEveryKindOfSetting) {
    const std::string host = ServiceHost.Get();
    const int maxErrCount = MaxErrCount;
    const bool proxy = ProxyEnabled;
    const int uid = SysUserInfoRec.Get().uid;
    const int timeout = DownloadReadTimeout;
    const int filterLines = FilterWordList.Get().Count();
    const std::string watchType = WatchType.Get();
    const std::string orgQuery = CurOrgQuery.Get();
    const bool addWatch = AddWatchAfterReport;
    {
        // Its destructor at the closing brace must restore every setting. Each change below makes
        // the value differ from the saved one (plus one, negated, text appended), so a setting it
        // skips shows up as a failed check.
        const test::ScopedSettings settings;
        ServiceHost.Set("changed.example:1");
        MaxErrCount = maxErrCount + 5;
        ProxyEnabled = !proxy;
        SysUserInfoRec.Update([&](TSysUserInfoRec& user) { user.uid = uid + 1; });
        DownloadReadTimeout = timeout + 1;
        FilterWordList.Update([](TStringList& list) { list.Add("changed"); });
        // What the window sets for a report.
        WatchType.Set(watchType + "9");
        CurOrgQuery.Set(orgQuery + "(changed)");
        AddWatchAfterReport = !addWatch;
    }
    EXPECT_EQ(ServiceHost.Get(), host);
    EXPECT_EQ(MaxErrCount, maxErrCount);
    EXPECT_EQ(ProxyEnabled, proxy);
    EXPECT_EQ(SysUserInfoRec.Get().uid, uid);
    EXPECT_EQ(DownloadReadTimeout, timeout);
    EXPECT_EQ(FilterWordList.Get().Count(), filterLines);
    EXPECT_EQ(WatchType.Get(), watchType);
    EXPECT_EQ(CurOrgQuery.Get(), orgQuery);
    EXPECT_EQ(AddWatchAfterReport, addWatch);
}

TEST(FixturesTest, ReadsFixturesAsProgramTextAndFailsOnAMissingOne) {
    // The reply fixtures are UTF-8; program text holds their GBK bytes.
    EXPECT_NE(test::ReadFixture("replies/search-page.txt").find("<REC>"), std::string::npos);
    EXPECT_EQ(test::ReadFixtureBytes("xml/empty.xml"), "");
    // EXPECT_NONFATAL_FAILURE passes only if the read reports a non-fatal gtest failure whose
    // message contains this text, so a missing fixture that silently reads as empty fails here.
    EXPECT_NONFATAL_FAILURE(test::ReadFixtureBytes("no/such.file"), "missing fixture no/such.file");
}

// Every byte that is not a letter or digit becomes an underscore, so the spaces and parentheses of
// the first name each give one. An empty name falls back to "Case" plus the index (3 gives Case3),
// and a two-byte character gives two underscores.
TEST(CaseNameTest, KeepsLettersAndDigitsOnly) {
    EXPECT_EQ(test::CaseNameText("Empty reply (HTTP 200)", 3), "Empty_reply__HTTP_200_");
    EXPECT_EQ(test::CaseNameText("", 3), "Case3");
    EXPECT_EQ(test::CaseNameText("中", 0), "__");
}

} // namespace
} // namespace korim
