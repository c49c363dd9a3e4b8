// The judgement of the service over all the requests of a piece of work: a
// silence of the service that several requests met for a minute of waiting
// gives up the rest at once; an answer, idle time or one stubborn request
// alone do not. The start-up's bound counts the time its requests waited.
#include "common/service/ServiceWatch.h"

#include "common/files/Downloads.h"
#include "common/service/ServicePoster.h"
#include "platform/Clock.h"
#include "platform/Http.h"
#include "platform/StatusSink.h"
#include "platform/StringList.h"
#include "tests/common/ServiceSettingsFixture.h"
#include "tests/support/NamedCases.h"
#include "tests/support/PlatformOverrides.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace korim {
namespace {

using test::PrintTo;

constexpr const char* Address = "http://127.0.0.1:8731/es/DataFactory.ashx";

// A watch with what it told, on a clock the test moves.
class ServiceWatchTest : public ::testing::Test {
protected:
    std::shared_ptr<ServiceWatch> MakeWatch(ServiceWatchLimits limits = {}) {
        ServiceWatch::Events events;
        events.Unreachable = [this](const std::string& text) { told.push_back(text); };
        events.Reachable = [this] { told.push_back("reachable"); };
        events.GaveUp = [this](const std::string& reason) { told.push_back("gave up: " + reason); };
        return std::make_shared<ServiceWatch>(limits, std::move(events));
    }

    test::ScopedManualClock manual;
    std::vector<std::string> told;
};

TEST_F(ServiceWatchTest, AMinuteOfSilenceThatSeveralRequestsMetGivesUpTheRest) {
    const auto watch = MakeWatch();
    watch->RequestBegan(1);
    watch->RequestBegan(2);
    watch->ExchangeUnanswered(1, Address, "Connection refused");
    ASSERT_EQ(told, std::vector<std::string>{"无法连接服务器 127.0.0.1:8731（Connection refused），"
                                             "正在重试"})
        << "the first failure is told at once";
    AdvanceClock(1000);
    watch->ExchangeUnanswered(2, Address, "Connection refused");
    watch->ExchangeUnanswered(1, Address, "Connection refused");
    EXPECT_EQ(told.size(), 1u) << "a silence is told once";
    AdvanceClock(58999);
    EXPECT_EQ(watch->GivenUp(), "");
    AdvanceClock(1);
    const std::string reason =
        "无法连接服务器 127.0.0.1:8731：连续60秒没有应答（Connection refused），余下的请求不再发出";
    EXPECT_EQ(watch->GivenUp(), reason);
    EXPECT_EQ(watch->GivenUp(), reason);
    EXPECT_EQ(told.back(), "gave up: " + reason);
    EXPECT_EQ(told.size(), 2u) << "the give-up is told once";
    // The judgement stands for the rest of the work.
    watch->ExchangeAnswered(1);
    EXPECT_EQ(watch->GivenUp(), reason);
    EXPECT_EQ(told.size(), 2u);
}

// What keeps a silence from ending the work: the clock moves on by a
// minute and a half in each case, which gives up a silence of the service.
struct QuietCase {
    const char* name;
    std::function<void(ServiceWatch&)> steps;
    std::vector<std::string> told;
};

const QuietCase QuietCases[] = {
    {"answered_within_the_minute",
     [](ServiceWatch& watch) {
         watch.RequestBegan(1);
         watch.RequestBegan(2);
         watch.ExchangeUnanswered(1, Address, "Connection refused");
         watch.ExchangeUnanswered(2, Address, "Connection refused");
         AdvanceClock(59000);
         watch.ExchangeAnswered(2);
         AdvanceClock(31000);
     },
     {"无法连接服务器 127.0.0.1:8731（Connection refused），正在重试", "reachable"}},
    {"one_request_alone",
     [](ServiceWatch& watch) {
         // Its own retries and deadline judge it.
         watch.RequestBegan(1);
         watch.ExchangeUnanswered(1, Address, "Read timed out.");
         AdvanceClock(90000);
         watch.ExchangeUnanswered(1, Address, "Read timed out.");
     },
     {"无法连接服务器 127.0.0.1:8731（Read timed out.），正在重试"}},
    {"nothing_waited_between_the_requests",
     [](ServiceWatch& watch) {
         watch.RequestBegan(1);
         watch.ExchangeUnanswered(1, Address, "Connection refused");
         AdvanceClock(20000);
         watch.RequestEnded(1, true);
         AdvanceClock(50000); // no request asked meanwhile
         watch.RequestBegan(2);
         watch.ExchangeUnanswered(2, Address, "Connection refused");
         AdvanceClock(20000);
     },
     {"无法连接服务器 127.0.0.1:8731（Connection refused），正在重试"}},
};

class QuietTest : public ServiceWatchTest, public ::testing::WithParamInterface<QuietCase> {};

TEST_P(QuietTest, TheWorkGoesOn) {
    const auto watch = MakeWatch();
    GetParam().steps(*watch);
    EXPECT_EQ(watch->GivenUp(), "");
    EXPECT_EQ(told, GetParam().told);
}

INSTANTIATE_TEST_SUITE_P(Silences, QuietTest, ::testing::ValuesIn(QuietCases), test::CaseName());

TEST_F(ServiceWatchTest, IdleTimeAddsToNoSilenceButWaitingTimeDoes) {
    // The third case above, carried on: its silence has lasted 40 s of
    // waiting, so 20 s more end it.
    const auto watch = MakeWatch();
    QuietCases[2].steps(*watch);
    AdvanceClock(19999);
    EXPECT_EQ(watch->GivenUp(), "");
    AdvanceClock(1);
    EXPECT_NE(watch->GivenUp(), "");
}

TEST_F(ServiceWatchTest, AMutedWatchJudgesButTellsNothing) {
    const auto watch = MakeWatch();
    watch->Mute();
    watch->RequestBegan(1);
    watch->ExchangeUnanswered(1, Address, "Connection refused");
    watch->ExchangeUnanswered(2, Address, "Connection refused");
    AdvanceClock(60000);
    EXPECT_NE(watch->GivenUp(), "");
    EXPECT_TRUE(told.empty());
}

// The start-up's bound is real time, as its requests' deadlines, and counts
// only the time its requests waited: a question to the user costs nothing.
TEST_F(ServiceWatchTest, TheBoundCountsTheTimeRequestsWaited) {
    ServiceWatchLimits limits;
    limits.SilenceMs = 0;
    limits.TotalMs = 50;
    limits.RequestDeadlineMs = 20000;
    const auto watch = MakeWatch(limits);
    EXPECT_EQ(watch->RequestDeadlineMs(600000), 20000);
    EXPECT_EQ(watch->RequestDeadlineMs(0), 20000);
    EXPECT_EQ(watch->RequestDeadlineMs(5000), 5000);

    watch->RequestBegan(1);
    watch->RequestEnded(1, false);
    std::this_thread::sleep_for(std::chrono::milliseconds(80)); // nobody waits
    EXPECT_EQ(watch->GivenUp(), "");
    watch->RequestBegan(2);
    watch->ExchangeUnanswered(2, Address, "Request time limit reached.");
    std::this_thread::sleep_for(std::chrono::milliseconds(80));
    EXPECT_EQ(watch->GivenUp(),
              "无法连接服务器 127.0.0.1:8731：1秒内未能得到所需的应答（Request time limit "
              "reached.）");
    EXPECT_EQ(told.back(), "gave up: " + watch->GivenUp());
}

// Requests of a work that gave up on the service: none reaches it any more,
// whatever asks (the poster, a download, a plain client), and each ends at
// once with the reason; the same requests outside the work go on.
class GivenUpWorkTest : public test::ServiceSettingsFixture {};

TEST_F(GivenUpWorkTest, NoRequestReachesTheServiceAnyMore) {
    StatusCapture status;
    ServiceWatchLimits limits;
    limits.SilenceMs = 5000;
    const auto watch = std::make_shared<ServiceWatch>(limits);
    const ScopedRequestWatch scope(watch);
    service.stop();
    // Two requests meet the dead service; their retries' pauses (on the
    // clock) outlast the silence the watch takes.
    for (int i = 0; i < 2; ++i) {
        TStringList lines;
        lines.Add("type=sg");
        PostToServiceOutcome(3, lines, ServiceRequestBudget());
    }
    ASSERT_NE(watch->GivenUp(), "");

    service.start();
    ServiceHost.Set(service.hostAndPort());
    TStringList lines;
    lines.Add("type=sg");
    const PostOutcome post = PostToServiceOutcome(3, lines, ServiceRequestBudget());
    EXPECT_FALSE(post.Succeeded);
    EXPECT_TRUE(post.Stopped) << "nothing more to tell of each request";
    EXPECT_NE(post.Failure.find("余下的请求不再发出"), std::string::npos) << post.Failure;
    test::TempDir dir;
    EXPECT_FALSE(DownloadToFile(service.baseUrl() + "/ini3.0/korim.htm", dir.path() + "k.ini"));
    HttpClient plain;
    EXPECT_THROW(plain.Get(service.baseUrl() + "/ini3.0/korim.htm"), HttpError);
    EXPECT_TRUE(service.requests().empty());

    {
        const ScopedRequestWatch none(nullptr);
        TStringList again;
        again.Add("type=sg");
        EXPECT_TRUE(PostToServiceOutcome(3, again, ServiceRequestBudget()).Succeeded);
    }
    EXPECT_EQ(service.requests().size(), 1u);
}

} // namespace
} // namespace korim
