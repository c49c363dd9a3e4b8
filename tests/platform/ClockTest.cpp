#include "platform/Clock.h"

#include "tests/support/PlatformOverrides.h"

#include <ctime>
#include <functional>
#include <future>
#include <mutex>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

using namespace korim;
using korim::test::ScopedClockScale;
using korim::test::ScopedFixedNow;
using RealClock = std::chrono::steady_clock;

namespace {

long long RealMsSince(RealClock::time_point start) {
    return std::chrono::duration_cast<std::chrono::milliseconds>(RealClock::now() - start).count();
}

// Real waiting for other threads, with a generous real limit.
bool RealWaitUntil(const std::function<bool()>& done) {
    const RealClock::time_point start = RealClock::now();
    while (!done() && RealMsSince(start) < 60'000)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return done();
}

} // namespace

TEST(Clock, ScaledSleepIsFastAndTheTickCountFollowsIt) {
    constexpr double scale = 100;
    ScopedClockScale fast(scale);
    const RealClock::time_point realStart = RealClock::now();
    const uint64_t before = GetTickCount();
    Sleep(5000);
    const uint64_t advanced = GetTickCount() - before;
    const long long realMs = RealMsSince(realStart);

    EXPECT_GE(advanced, 5000u);
    EXPECT_LT(realMs, 2500) << "5000 ms at scale 100 should take about 50 real ms";
    // The tick count runs at the scale, not faster.
    EXPECT_LE(advanced, static_cast<uint64_t>((realMs + 1) * scale));
}

TEST(Clock, NegativePausesEndAtOnce) {
    ScopedClockScale normal(1);
    auto pause = std::async(std::launch::async, [] {
        Sleep(-1);
        std::mutex mutex;
        std::condition_variable cv;
        std::unique_lock<std::mutex> lock(mutex);
        return WaitFor(cv, lock, -1, [] { return false; });
    });
    ASSERT_EQ(pause.wait_for(std::chrono::seconds(5)), std::future_status::ready);
    EXPECT_FALSE(pause.get());
}

TEST(Clock, TimedWaitCountsClockTime) {
    ScopedClockScale fast(1000);
    std::mutex mutex;
    std::condition_variable cv;
    bool flag = false;

    // Nobody sets the flag: the wait ends after 3000 ms of clock time.
    const RealClock::time_point realStart = RealClock::now();
    const uint64_t before = GetTickCount();
    {
        std::unique_lock<std::mutex> lock(mutex);
        EXPECT_FALSE(WaitFor(cv, lock, 3000, [&] { return flag; }));
    }
    EXPECT_GE(GetTickCount() - before, 3000u);
    EXPECT_LT(RealMsSince(realStart), 2000);

    // Set by another thread: the wait ends early with true.
    std::thread setter([&] {
        Sleep(100);
        std::lock_guard<std::mutex> lock(mutex);
        flag = true;
        cv.notify_all();
    });
    {
        std::unique_lock<std::mutex> lock(mutex);
        EXPECT_TRUE(WaitFor(cv, lock, 10'000'000, [&] { return flag; }));
    }
    setter.join();
}

TEST(Clock, RunningPauseTakesUpANewScaleAndTheTickCountNeverGoesBack) {
    ScopedClockScale normal(1);
    auto sleeper = std::async(std::launch::async, [] { Sleep(60'000); });
    Sleep(20);
    const uint64_t beforeChange = GetTickCount();
    uint64_t fastTick = 0;
    {
        ScopedClockScale fast(1'000'000);
        EXPECT_EQ(sleeper.wait_for(std::chrono::seconds(5)), std::future_status::ready)
            << "a minute's pause begun at real speed should end soon after the speed-up";
        fastTick = GetTickCount();
    }
    EXPECT_GE(fastTick, beforeChange + 50'000);
    EXPECT_GE(GetTickCount(), fastTick);
}

// Under the manual clock real time does not count: pauses end when the test
// moves the clock past them, in the order of their ends, and a timed wait
// gives up exactly at its bound.
TEST(Clock, ManualTimeMovesOnlyWhenTheTestAdvancesIt) {
    ScopedClockScale fast(1000); // would end every pause below at once if it counted
    korim::test::ScopedManualClock manual;
    std::mutex mutex;
    std::condition_variable cv;
    std::vector<int> ended;
    const auto record = [&](int what) {
        std::lock_guard<std::mutex> lock(mutex);
        ended.push_back(what);
        cv.notify_all();
    };
    const auto endedSoFar = [&] {
        std::lock_guard<std::mutex> lock(mutex);
        return ended;
    };
    std::thread longPause([&] {
        Sleep(300);
        record(300);
    });
    std::thread shortPause([&] {
        Sleep(100);
        record(100);
    });
    std::thread timedWait([&] {
        std::mutex own;
        std::condition_variable never;
        std::unique_lock<std::mutex> lock(own);
        record(WaitFor(never, lock, 200, [] { return false; }) ? -1 : 200);
    });
    ASSERT_TRUE(RealWaitUntil([] { return ClockWaiters() == 3; }));
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    EXPECT_TRUE(endedSoFar().empty());

    AdvanceClock(99);
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    EXPECT_TRUE(endedSoFar().empty()) << "no pause is due yet";
    AdvanceClock(1);
    EXPECT_TRUE(RealWaitUntil([&] { return endedSoFar().size() == 1; }));
    AdvanceClock(100);
    EXPECT_TRUE(RealWaitUntil([&] { return endedSoFar().size() == 2; }));
    AdvanceClock(100);
    EXPECT_TRUE(RealWaitUntil([&] { return endedSoFar().size() == 3; }));
    longPause.join();
    shortPause.join();
    timedWait.join();
    EXPECT_EQ(endedSoFar(), (std::vector<int>{100, 200, 300}));
    EXPECT_EQ(ClockWaiters(), 0);
    EXPECT_EQ(manual.Advanced(), 300u);
}

// A test's steps move the manual clock up to the end of a pause, never past
// it, also while the pause's thread is still to go on: each pause lasts
// exactly its own clock time, however loaded the machine.
TEST(Clock, StepsNeverMoveAPausePastItsEnd) {
    korim::test::ScopedManualClock manual;
    EXPECT_EQ(ClockTimeToNextPauseEnd(), -1);
    EXPECT_FALSE(korim::test::AdvanceWhileWaiting(100)) << "no thread pauses";

    std::mutex mutex;
    std::condition_variable never;
    std::thread timedWait([&] {
        std::unique_lock<std::mutex> lock(mutex);
        EXPECT_FALSE(WaitFor(never, lock, 250, [] { return false; }));
    });
    ASSERT_TRUE(RealWaitUntil([] { return ClockWaiters() == 1; }));
    EXPECT_EQ(ClockTimeToNextPauseEnd(), 250);
    EXPECT_TRUE(korim::test::AdvanceWhileWaiting(100));
    EXPECT_TRUE(korim::test::AdvanceWhileWaiting(100));
    EXPECT_EQ(ClockTimeToNextPauseEnd(), 50);
    {
        // Holding its mutex keeps the waiting thread from going on.
        const std::lock_guard<std::mutex> hold(mutex);
        EXPECT_TRUE(korim::test::AdvanceWhileWaiting(100));
        EXPECT_EQ(manual.Advanced(), 250u) << "moved to the pause's end only";
        EXPECT_EQ(ClockWaiters(), 1) << "the thread whose time is up has not gone on";
        EXPECT_EQ(ClockTimeToNextPauseEnd(), -1);
        EXPECT_FALSE(korim::test::AdvanceWhileWaiting(100));
        EXPECT_EQ(manual.Advanced(), 250u);
    }
    timedWait.join();

    std::thread pause([] { Sleep(400); });
    ASSERT_TRUE(RealWaitUntil([] { return ClockWaiters() == 1; }));
    EXPECT_EQ(ClockTimeToNextPauseEnd(), 400);
    EXPECT_TRUE(korim::test::AdvanceWhileWaiting(1000));
    pause.join();
    EXPECT_EQ(manual.Advanced(), 650u);
    EXPECT_EQ(ClockWaiters(), 0);
}

// A step taken on what a test saw of its threads is refused when a pause began
// after it looked: the thread that began it went on into a state the test has
// not seen (a section started and not yet asking, say). Taken on a fresh look
// it moves the clock as any step does.
TEST(Clock, AStepOnAnOldLookIsRefusedOnceAPauseBegan) {
    korim::test::ScopedManualClock manual;
    const uint64_t looked = ClockPausesBegun();
    std::thread pause([] { Sleep(300); });
    ASSERT_TRUE(RealWaitUntil([] { return ClockWaiters() == 1; }));
    EXPECT_EQ(ClockPausesBegun(), looked + 1);
    EXPECT_FALSE(korim::test::AdvanceWhileWaiting(100, looked));
    EXPECT_EQ(manual.Advanced(), 0u);
    const uint64_t lookedAgain = ClockPausesBegun();
    EXPECT_TRUE(korim::test::AdvanceWhileWaiting(100, lookedAgain));
    EXPECT_EQ(manual.Advanced(), 100u);
    // Never past the pause's end, as any step.
    EXPECT_TRUE(korim::test::AdvanceWhileWaiting(1000, lookedAgain));
    pause.join();
    EXPECT_EQ(manual.Advanced(), 300u);
}

TEST(Clock, NowRunsAtTheClocksSpeedWhileScaled) {
    auto secondsAheadOfSystem = [] {
        const DateTime now = Now();
        std::tm local{};
        local.tm_year = now.Year - 1900;
        local.tm_mon = now.Month - 1;
        local.tm_mday = now.Day;
        local.tm_hour = now.Hour;
        local.tm_min = now.Minute;
        local.tm_sec = now.Second;
        local.tm_isdst = -1;
        return std::difftime(std::mktime(&local), std::time(nullptr));
    };
    {
        ScopedClockScale fast(10'000);
        const uint64_t tickBefore = GetTickCount();
        Sleep(600'000); // ten minutes of clock time
        const double clockSeconds = static_cast<double>(GetTickCount() - tickBefore) / 1000;
        const double ahead = secondsAheadOfSystem();
        EXPECT_GE(ahead, 600 - 2);
        EXPECT_NEAR(ahead, clockSeconds, 5);
    }
    // Later tests see the system's date again.
    EXPECT_NEAR(secondsAheadOfSystem(), 0, 2);
}

TEST(Clock, FixedNowPinsTheDate) {
    const DateTime pinned{2011, 5, 6, 14, 3, 9, 0};
    {
        ScopedFixedNow fixed(pinned);
        const DateTime now = Now();
        EXPECT_EQ(DateTimeDigits(now), "20110506140309");
    }
    EXPECT_NE(DateTimeDigits(Now()), "20110506140309");
}

TEST(Clock, DateFormats) {
    struct Case {
        DateTime time;
        const char* date;
        const char* dateDigits;
        const char* stamp;
        const char* dateTime;
        const char* chinese;
    };
    const std::vector<Case> cases = {
        {{2011, 5, 6, 14, 3, 9, 0},
         "2011-05-06",
         "20110506",
         "20110506140309",
         "2011-05-06 14:03:09",
         "2011年5月6日"},
        {{1999, 12, 31, 0, 0, 0, 999},
         "1999-12-31",
         "19991231",
         "19991231000000",
         "1999-12-31 00:00:00",
         "1999年12月31日"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.date);
        EXPECT_EQ(DateToStr(c.time), c.date);
        EXPECT_EQ(DateDigits(c.time), c.dateDigits);
        EXPECT_EQ(DateTimeDigits(c.time), c.stamp);
        EXPECT_EQ(DateTimeToStr(c.time), c.dateTime);
        EXPECT_EQ(ChineseDate(c.time), c.chinese);
    }
    // Program text: 年 月 日 in their GBK bytes.
    EXPECT_EQ(ChineseDate({2011, 5, 6}), "2011\xC4\xEA"
                                         "5\xD4\xC2"
                                         "6\xC8\xD5");
}

TEST(Clock, RandomIsRepeatableWithASeedAndStaysInRange) {
    auto draw = [] {
        std::vector<int> values;
        for (int i = 0; i < 20; ++i)
            values.push_back(Random(1000000));
        return values;
    };
    SetRandomSeed(42);
    const std::vector<int> first = draw();
    SetRandomSeed(42);
    EXPECT_EQ(draw(), first);
    SetRandomSeed(43);
    EXPECT_NE(draw(), first);
    for (int v : first) {
        EXPECT_GE(v, 0);
        EXPECT_LT(v, 1000000);
    }
    EXPECT_EQ(Random(1), 0);
    EXPECT_EQ(Random(0), 0);
    EXPECT_EQ(Random(-5), 0);
}
