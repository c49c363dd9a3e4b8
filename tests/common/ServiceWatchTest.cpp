// The judgement of the service over all the requests of a piece of work: a
// minute without a byte from the service while requests wait, with the light
// request of that silence unanswered, gives up the rest at once; an answer,
// bytes of a reply still arriving, idle time or a service that answers the
// light request (slow, told once) do not. The start-up judges the same way.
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

#include <algorithm>
#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace korim {
namespace {

using test::PrintTo;

constexpr const char* Address = "http://127.0.0.1:8731/es/DataFactory.ashx";
constexpr const char* Service = "127.0.0.1:8731";

// The light request as the test decides it: answered, refused, or hung
// until its deadline (on the clock the test moves).
class FakeProbe {
public:
    enum class Outcome { Answer, Refuse, Hang };

    void Set(Outcome outcome) { outcome_ = outcome; }
    ServiceProbe Fn() {
        return [this](const std::string& service, StopPredicate stop) {
            ++begun;
            {
                std::lock_guard lock(mutex_);
                services_.push_back(service);
            }
            std::string why;
            switch (outcome_.load()) {
            case Outcome::Answer:
                break;
            case Outcome::Refuse:
                why = "Connection refused";
                break;
            case Outcome::Hang:
                while (!stop())
                    std::this_thread::sleep_for(std::chrono::milliseconds(1));
                why = "Request stopped.";
                break;
            }
            ++ended;
            return why;
        };
    }
    // Wait (real time, a safety bound only) until n light requests began or ended.
    bool BegunAtLeast(int n) const { return Reached(begun, n); }
    bool EndedAtLeast(int n) const { return Reached(ended, n); }
    static bool Reached(const std::atomic<int>& count, int n) {
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (count.load() < n) {
            if (std::chrono::steady_clock::now() > until)
                return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return true;
    }
    std::vector<std::string> Services() {
        std::lock_guard lock(mutex_);
        return services_;
    }

    std::atomic<int> begun{0};
    std::atomic<int> ended{0};

private:
    std::atomic<Outcome> outcome_{Outcome::Hang};
    std::mutex mutex_;
    std::vector<std::string> services_;
};

// A watch with what it told, on a clock the test moves; the light request's
// deadline is the clock's alone.
class ServiceWatchTest : public ::testing::Test {
protected:
    void SetUp() override { savedRealDeadline_ = ServiceProbeRealDeadlineMs.exchange(0); }
    void TearDown() override { ServiceProbeRealDeadlineMs = savedRealDeadline_; }

    std::shared_ptr<ServiceWatch> MakeWatch(ServiceWatchLimits limits = {}) {
        ServiceWatch::Events events;
        events.Unreachable = [this](const std::string& text) { Told(text); };
        events.Reachable = [this] { Told("reachable"); };
        events.Slow = [this](const std::string& text) { Told("slow: " + text); };
        events.GaveUp = [this](const std::string& reason, const std::string& service) {
            Told("gave up on " + service + ": " + reason);
        };
        return std::make_shared<ServiceWatch>(limits, std::move(events), probe.Fn());
    }
    void Told(const std::string& text) {
        std::lock_guard lock(mutex_);
        told_.push_back(text);
    }
    std::vector<std::string> told() {
        std::lock_guard lock(mutex_);
        return told_;
    }
    // Waits (real time, a safety bound only) until the watch took the outcome
    // of its light request.
    static bool Settled(ServiceWatch& watch) {
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (watch.Probing()) {
            if (std::chrono::steady_clock::now() > until)
                return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return true;
    }
    // Moves the clock on and lets the watch look at it, as a waiting request does.
    static std::string After(ServiceWatch& watch, int64_t ms) {
        AdvanceClock(ms);
        return watch.GivenUp();
    }

    test::ScopedManualClock manual;
    FakeProbe probe;

private:
    std::mutex mutex_;
    std::vector<std::string> told_;
    int64_t savedRealDeadline_ = 0;
};

const std::string GaveUpRefused = "无法连接服务器 127.0.0.1:8731：连续60秒没有应答（Connection "
                                  "refused），余下的请求不再发出";

TEST_F(ServiceWatchTest, ADeadServiceIsToldAtOnceAndGivenUpAMinuteAfterItsLastByte) {
    probe.Set(FakeProbe::Outcome::Refuse);
    const auto watch = MakeWatch();
    watch->RequestBegan(1);
    watch->RequestBegan(2);
    watch->ExchangeBegan(1, Address);
    watch->ExchangeHeard(1);
    AdvanceClock(5000); // the last byte came 5 s before the service died
    watch->ExchangeUnanswered(2, Address, "Connection refused");
    ASSERT_EQ(told(),
              std::vector<std::string>{"无法连接服务器 127.0.0.1:8731（Connection refused）"})
        << "the first failure is told at once";
    watch->ExchangeUnanswered(1, Address, "Connection refused");
    EXPECT_EQ(told().size(), 1u) << "a silence is told once";

    // A quarter minute after the last byte the light request goes out, and
    // is refused; the minute gives up.
    EXPECT_EQ(After(*watch, ServiceProbeAfterMs - 5001), "");
    EXPECT_EQ(probe.begun.load(), 0);
    EXPECT_EQ(After(*watch, 1), "");
    ASSERT_TRUE(probe.EndedAtLeast(1));
    ASSERT_TRUE(Settled(*watch));
    EXPECT_EQ(probe.Services(), std::vector<std::string>{Service});
    EXPECT_EQ(After(*watch, ServiceSilenceLimitMs - ServiceProbeAfterMs - 1), "");
    EXPECT_EQ(After(*watch, 1), GaveUpRefused);
    EXPECT_EQ(watch->GivenUp(), GaveUpRefused);
    EXPECT_EQ(told().back(), "gave up on 127.0.0.1:8731: " + GaveUpRefused);
    EXPECT_EQ(told().size(), 2u) << "the give-up is told once";
    // The judgement stands for the rest of the work.
    watch->ExchangeAnswered(1);
    EXPECT_EQ(watch->GivenUp(), GaveUpRefused);
    EXPECT_EQ(told().size(), 2u);
    EXPECT_EQ(probe.begun.load(), 1);
}

// A hung service while a request waits for an answer that may take minutes
// (a cluster request's read time-out is 480 s) and nothing ever fails: it is
// given up, and so told, a minute after its last byte.
TEST_F(ServiceWatchTest, AHungServiceIsGivenUpAMinuteAfterItsLastByteWhateverIsInFlight) {
    const auto watch = MakeWatch();
    watch->RequestBegan(1);
    watch->ExchangeBegan(1, "http://127.0.0.1:8731/es/RMSClusterFactory.ashx");
    watch->ExchangeHeard(1); // the reply's head came; then the service froze
    EXPECT_EQ(After(*watch, ServiceProbeAfterMs), "");
    EXPECT_TRUE(probe.BegunAtLeast(1));
    EXPECT_EQ(After(*watch, ServiceSilenceLimitMs - ServiceProbeAfterMs - 1), "");
    EXPECT_TRUE(told().empty());
    const std::string reason = "无法连接服务器 127.0.0.1:8731：连续60秒没有应答（Request time "
                               "limit reached.），余下的请求不再发出";
    EXPECT_EQ(After(*watch, 1), reason);
    EXPECT_EQ(told(), std::vector<std::string>{"gave up on 127.0.0.1:8731: " + reason});
}

// Every answer 30-40 s late, and requests whose 30 s read time-out ends them
// before their late answer: silences of a minute and more between the last
// bytes, but each time the light request is answered. The work goes on and
// says once that the service is slow; a read time-out of a service known
// to be slow is no news.
TEST_F(ServiceWatchTest, ASlowServiceIsNotGivenUpAndIsToldSlowOnce) {
    probe.Set(FakeProbe::Outcome::Answer);
    const auto watch = MakeWatch();
    int probes = 0;
    for (uint64_t request = 1; request <= 10; ++request) {
        watch->RequestBegan(request);
        watch->ExchangeBegan(request, Address);
        for (const int64_t wait : {30000, 35000}) {
            EXPECT_EQ(After(*watch, wait), "");
            // The light request of this silence went out and came back.
            ASSERT_TRUE(probe.EndedAtLeast(++probes)) << request;
            ASSERT_TRUE(Settled(*watch));
            EXPECT_EQ(watch->GivenUp(), "") << request;
            if (wait == 30000)
                watch->ExchangeUnanswered(request, Address, ReadTimedOutReason);
        }
        watch->ExchangeAnswered(request);
        watch->RequestEnded(request, false);
    }
    EXPECT_EQ(told(),
              std::vector<std::string>{"slow: 服务器响应缓慢（127.0.0.1:8731），请耐心等待..."});
}

// What keeps a silence from ending the work: the clock moves on by two
// minutes in the first cases, which gives up a silence of the service.
struct QuietCase {
    const char* name;
    std::function<void(ServiceWatch&)> steps;
    std::vector<std::string> told;
};

const QuietCase QuietCases[] = {
    {"answered_within_the_quarter_minute",
     [](ServiceWatch& watch) {
         watch.RequestBegan(1);
         watch.RequestBegan(2);
         watch.ExchangeUnanswered(1, Address, "Connection refused");
         watch.ExchangeUnanswered(2, Address, "Connection refused");
         AdvanceClock(14000);
         watch.ExchangeAnswered(2);
         for (int i = 0; i < 8; ++i) {
             AdvanceClock(14000);
             watch.ExchangeAnswered(1);
             watch.GivenUp();
         }
     },
     {"无法连接服务器 127.0.0.1:8731（Connection refused）", "reachable"}},
    {"a_long_reply_still_arriving",
     [](ServiceWatch& watch) {
         watch.RequestBegan(1);
         watch.ExchangeBegan(1, Address);
         for (int i = 0; i < 120; ++i) {
             AdvanceClock(1000);
             watch.ExchangeHeard(1);
             watch.GivenUp();
         }
     },
     {}},
    {"nothing_waited_between_the_requests",
     [](ServiceWatch& watch) {
         watch.RequestBegan(1);
         watch.ExchangeUnanswered(1, Address, "Connection refused");
         AdvanceClock(10000);
         watch.RequestEnded(1, true);
         AdvanceClock(100000); // no request asked meanwhile
         watch.RequestBegan(2);
         watch.ExchangeUnanswered(2, Address, "Connection refused");
         AdvanceClock(4000);
     },
     {"无法连接服务器 127.0.0.1:8731（Connection refused）"}},
    {"a_busy_machine_slow_to_send_the_first_exchange",
     [](ServiceWatch& watch) {
         watch.RequestBegan(1);
         AdvanceClock(120000); // nothing went out yet
         watch.GivenUp();
         watch.ExchangeBegan(1, Address);
         AdvanceClock(14000);
         watch.GivenUp();
     },
     {}},
};

class QuietTest : public ServiceWatchTest, public ::testing::WithParamInterface<QuietCase> {};

TEST_P(QuietTest, TheWorkGoesOn) {
    const auto watch = MakeWatch();
    GetParam().steps(*watch);
    EXPECT_EQ(watch->GivenUp(), "");
    EXPECT_EQ(told(), GetParam().told);
    EXPECT_EQ(probe.begun.load(), 0) << "no silence was long enough to ask";
}

INSTANTIATE_TEST_SUITE_P(Silences, QuietTest, ::testing::ValuesIn(QuietCases), test::CaseName());

TEST_F(ServiceWatchTest, IdleTimeAddsToNoSilenceButWaitingTimeDoes) {
    // The last case above, carried on: its silence has lasted 14 s of
    // waiting, so the light request goes a second later.
    const auto watch = MakeWatch();
    QuietCases[2].steps(*watch);
    EXPECT_EQ(After(*watch, 999), "");
    EXPECT_EQ(probe.begun.load(), 0);
    EXPECT_EQ(After(*watch, 1), "");
    EXPECT_TRUE(probe.BegunAtLeast(1));
}

// A stopped work asks nothing more: its requests end (Stopped), the light
// request under way ends at once whatever its deadline, and nothing more is
// judged or told, however long the silence.
TEST_F(ServiceWatchTest, AStoppedWatchEndsItsLightRequestAndJudgesNoMore) {
    const auto watch = MakeWatch();
    watch->RequestBegan(1);
    watch->ExchangeBegan(1, Address);
    EXPECT_EQ(After(*watch, ServiceProbeAfterMs), "");
    ASSERT_TRUE(probe.BegunAtLeast(1));
    EXPECT_FALSE(watch->Stopped());
    watch->Stop();
    EXPECT_TRUE(watch->Stopped());
    EXPECT_TRUE(probe.EndedAtLeast(1)) << "the light request outlived the stop";
    watch->ExchangeUnanswered(1, Address, "Connection refused");
    EXPECT_EQ(After(*watch, 2 * ServiceSilenceLimitMs), "");
    EXPECT_EQ(probe.begun.load(), 1);
    EXPECT_TRUE(told().empty());
}

// Two threads of one work ask through tallies of its watch; the work gives up
// on the first (a section it waited for too long). From then on what that
// thread's requests meet tells nothing and weighs nothing: its failure is
// not told, its late answer is no recovery, its bytes keep no silence short,
// its next address is not the service judged; and when the whole service is
// given up on, the thread ends as stopped, not with the give-up's reason.
TEST_F(ServiceWatchTest, AStoppedThreadsRequestsNoLongerWeighInTheJudgement) {
    probe.Set(FakeProbe::Outcome::Refuse);
    const auto watch = MakeWatch();
    const auto givenUp = std::make_shared<RequestTally>(watch);
    const auto going = std::make_shared<RequestTally>(watch);
    givenUp->RequestBegan(1);
    going->RequestBegan(2);
    givenUp->ExchangeBegan(1, Address);
    going->ExchangeBegan(2, Address);
    givenUp->Stop();
    EXPECT_TRUE(givenUp->Stopped());
    EXPECT_FALSE(going->Stopped());
    EXPECT_FALSE(watch->Stopped()) << "the work goes on";

    givenUp->ExchangeUnanswered(1, Address, "Connection reset by peer");
    EXPECT_TRUE(told().empty());
    going->ExchangeUnanswered(2, Address, "Connection refused");
    EXPECT_EQ(told(),
              std::vector<std::string>{"无法连接服务器 127.0.0.1:8731（Connection refused）"});
    givenUp->ExchangeAnswered(1);
    givenUp->ExchangeBegan(1, "http://127.0.0.1:9/es/DataFactory.ashx");
    EXPECT_EQ(told().size(), 1u) << "an answer to a stopped thread is no recovery";

    // The given-up thread still hears bytes now and then; the silence of the
    // service for the going one runs on all the same.
    for (int64_t ms = 5000; ms <= ServiceSilenceLimitMs; ms += 5000) {
        AdvanceClock(5000);
        givenUp->ExchangeHeard(1);
        const std::string reason = going->GivenUp();
        ASSERT_TRUE(Settled(*watch));
        if (ms < ServiceSilenceLimitMs)
            ASSERT_EQ(reason, "") << ms;
        else
            EXPECT_EQ(reason, GaveUpRefused);
    }
    EXPECT_EQ(probe.Services(), std::vector<std::string>{Service});
    EXPECT_EQ(givenUp->GivenUp(), "");
    EXPECT_TRUE(givenUp->Stopped());
    EXPECT_EQ(told().back(), "gave up on 127.0.0.1:8731: " + GaveUpRefused);
}

// After a give-up the service is asked again now and then; the first answer
// is told once and the asking ends.
TEST_F(ServiceWatchTest, ARecoveryAsksUntilTheServiceAnswers) {
    probe.Set(FakeProbe::Outcome::Refuse);
    std::atomic<int> back{0};
    ServiceRecovery recovery(
        Service, [&] { ++back; }, probe.Fn());
    ASSERT_TRUE(probe.EndedAtLeast(1));
    for (int asked = 2; asked <= 3; ++asked) {
        // The next question waits on the clock.
        while (!test::AdvanceWhileWaiting(ServiceRecoveryPauseMs))
            std::this_thread::yield();
        ASSERT_TRUE(probe.EndedAtLeast(asked));
    }
    EXPECT_EQ(back.load(), 0);
    probe.Set(FakeProbe::Outcome::Answer);
    while (!test::AdvanceWhileWaiting(ServiceRecoveryPauseMs))
        std::this_thread::yield();
    ASSERT_TRUE(probe.EndedAtLeast(4));
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (back.load() == 0 && std::chrono::steady_clock::now() < until)
        std::this_thread::yield();
    EXPECT_EQ(back.load(), 1);
    EXPECT_EQ(probe.begun.load(), 4);
}

// Requests of a work that gave up on the service: none reaches it any more,
// whatever asks (the poster, a download, a plain client), and each ends at
// once with the reason; the same requests outside the work go on.
class GivenUpWorkTest : public test::ServiceSettingsFixture {};

TEST_F(GivenUpWorkTest, NoRequestReachesTheServiceAnyMore) {
    StatusCapture status;
    ServiceWatchLimits limits;
    limits.SilenceMs = 5000;
    limits.ProbeAfterMs = 2000;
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
