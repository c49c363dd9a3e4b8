#include "client/Account.h"
#include "client/StartupSteps.h"
#include "platform/Text.h"
#include "tests/app/AppFixture.h"
#include "testservice/AccountEndpoints.h"

#include <QElapsedTimer>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace korim {
namespace {

using test::AccountPath;

class AccountTest : public test::AppFixture {
protected:
    void Answer(const std::string& programText) {
        service.handle(AccountPath, [body = Utf8Encode(programText)](const ServiceRequest&) {
            ServiceReply reply;
            reply.body = body;
            return reply;
        });
    }
};

TEST_F(AccountTest, OnlyResultOneFillsTheAccount) {
    struct Case {
        const char* reply;
        int returned;
        int resultCode;
        bool filled;
    };
    const std::vector<Case> cases = {
        {"<?xml version=\"1.0\"?><r><Result>1</Result><uid>77</uid><regid>5</regid>"
         "<unitname> 测试大学 </unitname><regdate></regdate><state>2</state></r>",
         77, 1, true},
        {"<r><Result>0</Result><uid>77</uid></r>", 0, 0, false},
        {"<r><uid>77</uid></r>", 0, 0, false},
        {"<r><Result>-1</Result></r>", -1, -1, false},
        {"<r><Result>5</Result><uid>77</uid></r>", 5, 5, false},
        {"<r><Result>1</Result><Result>1</Result></r>", 0, 0, false},
        {"not xml at all", 0, 0, false},
        {"", 0, 0, false},
    };
    for (const Case& c : cases) {
        Answer(c.reply);
        TSysUserInfoRec record;
        record.unitname = "之前";
        record.state = 1;
        int code = 99;
        EXPECT_EQ(GetUserInfo(record, 77, &code), c.returned) << c.reply;
        EXPECT_EQ(code, c.resultCode) << c.reply;
        if (c.filled) {
            EXPECT_EQ(record.uid, 77);
            EXPECT_EQ(record.regid, 5);
            EXPECT_EQ(record.unitname, "测试大学");
            EXPECT_EQ(record.regdate, "");
            EXPECT_EQ(record.state, 2);
            EXPECT_EQ(record.userName, ""); // missing elements give empty values
        } else {
            EXPECT_EQ(record.unitname, "之前") << c.reply;
            EXPECT_EQ(record.state, 1) << c.reply;
        }
    }
    // Each question asked for the user id once.
    const std::vector<ServiceRequest> requests = service.requestsTo(AccountPath);
    ASSERT_EQ(requests.size(), cases.size());
    EXPECT_EQ(requests[0].field("type"), "sg");
    EXPECT_EQ(requests[0].field("uid"), "77");
}

TEST_F(AccountTest, TheStandInKnowsOnlyItsTestAccount) {
    ClearUserInfo();
    EXPECT_EQ(LookupAccount(standin::TestAccountId), standin::TestAccountId);
    const TSysUserInfoRec account = SysUserInfoRec.Get();
    EXPECT_EQ(account.uid, standin::TestAccountId);
    EXPECT_EQ(account.regid, standin::TestAccountRegId);
    EXPECT_EQ(account.userName, standin::TestAccountUserName);
    EXPECT_EQ(account.unitname, "星河理工大学图书馆");
    EXPECT_EQ(account.regdate, "2010-03-15 09:30:00");

    // An unknown user id leaves the reset account as it was.
    ClearUserInfo();
    EXPECT_EQ(LookupAccount(standin::TestAccountId + 1), 0);
    EXPECT_EQ(SysUserInfoRec.Get().uid, 0);
    EXPECT_EQ(SysUserInfoRec.Get().state, 1);

    TSysUserInfoRec stranger = account;
    stranger.uid = 5;
    EXPECT_EQ(SaveUserInfo(account), 1);
    EXPECT_EQ(SaveUserInfo(stranger), 0);
    EXPECT_EQ(PostLoginLog(account), 1);
    stranger = account;
    stranger.regid = 1;
    EXPECT_EQ(PostLoginLog(stranger), 0);
    EXPECT_EQ(PostOnlineCheck(account), 1);
    EXPECT_EQ(PostOffline(account), 1);
}

TEST_F(AccountTest, AResultOtherThanOneIsNoAccount) {
    Answer("<r><Result>5</Result><uid>5</uid></r>");
    ClearUserInfo();
    EXPECT_LT(LookupAccount(5), 1);
    Answer("<r><Result>1</Result><uid>0</uid></r>");
    EXPECT_LT(LookupAccount(5), 1);
    EXPECT_EQ(SysUserInfoRec.Get().uid, 0);
}

TEST_F(AccountTest, SavingSendsEveryFieldAsUtf8InItsOrder) {
    TSysUserInfoRec record;
    record.uid = standin::TestAccountId;
    record.regid = 9;
    record.unitname = "北方 & 南方研究所";
    record.unitadd = "长江路1号";
    record.unitcode = "200000";
    record.displayName = "王五";
    record.userName = "wang=wu";
    record.userPass = "p+ss%";
    record.sex = "1";
    record.regip = "10.0.0.2";
    record.linkmail = "w@example.org";
    ASSERT_EQ(SaveUserInfo(record), 1);
    const std::vector<ServiceRequest> requests = service.requestsTo(AccountPath);
    ASSERT_EQ(requests.size(), 1u);
    const FieldList expected = {
        {"type", "su"},
        {"uid", "1001"},
        {"regid", "9"},
        {"unitname", Utf8Encode("北方 & 南方研究所")},
        {"unitadd", Utf8Encode("长江路1号")},
        {"unitcode", "200000"},
        {"displayName", Utf8Encode("王五")},
        {"userName", "wang=wu"},
        {"userPass", "p+ss%"},
        {"sex", "1"},
        {"regip", "10.0.0.2"},
        {"linkmail", "w@example.org"},
    };
    EXPECT_EQ(requests[0].fields, expected);
}

TEST_F(AccountTest, UsageEventsArePostedOnAThreadThatIsGoneAfterwards) {
    TSysUserInfoRec account;
    account.uid = standin::TestAccountId;
    account.regid = standin::TestAccountRegId;
    account.regip = "192.168.1.20";
    for (int kind : {int(UsageSignIn), int(UsageOnlineCheck), int(UsageSignOff), 0, 9})
        PostUsageLog(kind, account);
    EXPECT_EQ(TPostLog::Alive(), 0);
    const std::vector<ServiceRequest> requests = service.requestsTo(AccountPath);
    ASSERT_EQ(requests.size(), 3u); // kinds 0 and 9 post nothing
    EXPECT_EQ(
        requests[0].fields,
        (FieldList{{"type", "llc"}, {"regid", "71"}, {"uid", "1001"}, {"ip", "192.168.1.20"}}));
    EXPECT_EQ(requests[1].field("type"), "odcheck");
    EXPECT_EQ(requests[1].field("ip"), "192.168.1.20");
    EXPECT_EQ(requests[2].fields, (FieldList{{"type", "od"}, {"uid", "1001"}}));
}

// Background events go out one after another in the order they were handed
// over, each with the poster's attempts: a sign-in whose first connection
// breaks is posted by the repeat, and only then does the online check go.
TEST_F(AccountTest, BackgroundUsageEventsKeepTheirOrderAndThePostersAttempts) {
    test::ScopedClockScale fast(100);
    service.setFault(AccountPath, ServiceFault::DropConnection().times(1));
    TSysUserInfoRec account;
    account.uid = standin::TestAccountId;
    PostUsageLog(UsageSignIn, account, UsageDelivery::Background);
    PostUsageLog(UsageOnlineCheck, account, UsageDelivery::Background);
    ASSERT_TRUE(test::PumpQtUntil([] { return WaitForUsageLog(0); }));
    EXPECT_EQ(AccountRequestTypes(), (std::vector<std::string>{"llc", "llc", "odcheck"}));
    EXPECT_EQ(TPostLog::Alive(), 0);
}

// A wait for background events is bounded on the program's clock: a silent
// service holds it that long, not for the poster's attempts of half a
// minute. The program's end stops the event under way at once (an end within
// a tenth of an attempt did not wait for it, however loaded the machine), and
// the one after it is never posted; the event handed over next is.
TEST_F(AccountTest, ASilentServiceHoldsAWaitForBackgroundEventsItsBoundOnly) {
    test::ScopedClockScale fast(100);
    service.freeze(true);
    TSysUserInfoRec account;
    account.uid = standin::TestAccountId;
    PostUsageLog(UsageSignIn, account, UsageDelivery::Background);
    PostUsageLog(UsageOnlineCheck, account, UsageDelivery::Background);
    EXPECT_FALSE(WaitForUsageLog(3000));
    ASSERT_TRUE(test::PumpQtUntil([&] { return !service.requestsTo(AccountPath).empty(); }));
    QElapsedTimer real;
    real.start();
    StopUsageLog();
    EXPECT_LT(real.elapsed(), 3000);
    EXPECT_EQ(TPostLog::Alive(), 0);
    EXPECT_TRUE(WaitForUsageLog(0));
    service.freeze(false);
    EXPECT_EQ(AccountRequestTypes(), std::vector<std::string>{"llc"});
    PostUsageLog(UsageSignOff, account, UsageDelivery::Background);
    ASSERT_TRUE(test::PumpQtUntil([] { return WaitForUsageLog(0); }));
    EXPECT_EQ(AccountRequestTypes(), (std::vector<std::string>{"llc", "od"}));
}

// A stop right after the events were handed over, before their threads may
// have begun: the line is empty afterwards, whether they began or not, and
// the next event handed over is posted.
TEST_F(AccountTest, AfterAStopTheNextBackgroundEventIsPosted) {
    TSysUserInfoRec account;
    account.uid = standin::TestAccountId;
    PostUsageLog(UsageSignIn, account, UsageDelivery::Background);
    PostUsageLog(UsageOnlineCheck, account, UsageDelivery::Background);
    StopUsageLog();
    ASSERT_TRUE(WaitForUsageLog(0));
    EXPECT_EQ(TPostLog::Alive(), 0);

    PostUsageLog(UsageSignOff, account, UsageDelivery::Background);
    ASSERT_TRUE(test::PumpQtUntil([] { return WaitForUsageLog(0); }));
    const std::vector<std::string> sent = AccountRequestTypes();
    EXPECT_EQ(std::count(sent.begin(), sent.end(), "od"), 1);
}

// The service's answer would take half a minute: a post that ends in a tenth
// of it was cut by its own time-out, however loaded the machine.
TEST_F(AccountTest, AQuickPostTriesOnceAndGivesUpSoon) {
    QuickPostTimeoutMs = 200;
    MaxErrCount = 10;
    service.setFault(AccountPath, ServiceFault::Delay(30000));
    TSysUserInfoRec account;
    account.uid = standin::TestAccountId;
    QElapsedTimer real;
    real.start();
    PostUsageLog(UsageSignOff, account, UsageDelivery::Quick);
    EXPECT_LT(real.elapsed(), 3000);
    EXPECT_EQ(TPostLog::Alive(), 0);
    EXPECT_EQ(service.requestsTo(AccountPath).size(), 1u);
    service.clearFaults();
    // A dead service: one attempt, and the close goes on.
    service.stop();
    real.restart();
    PostUsageLog(UsageSignOff, account, UsageDelivery::Quick);
    EXPECT_LT(real.elapsed(), 3000);
}

} // namespace
} // namespace korim
