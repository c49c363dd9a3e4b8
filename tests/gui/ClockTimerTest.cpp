#include "platform/gui/ClockTimer.h"
#include "platform/Clock.h"
#include "platform/StatusSink.h"
#include "tests/support/PlatformOverrides.h"
#include "tests/support/gui/QtTestSupport.h"

#include <QElapsedTimer>

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <vector>

namespace korim {
namespace {

using test::PumpQtUntil;

TEST(ClockTimer, CountsClockTimeSoAFastClockFiresItSoon) {
    test::ScopedClockScale fast(1000);
    TTimer timer("tmrTest", 60000); // a minute of clock time
    int ticks = 0;
    timer.OnTimer = [&](TTimer&) { ++ticks; };
    QElapsedTimer real;
    real.start();
    timer.SetEnabled(true);
    ASSERT_TRUE(PumpQtUntil([&] { return ticks >= 2; }, std::chrono::seconds(5)));
    EXPECT_LT(real.elapsed(), 5000);
    timer.SetEnabled(false);
    const int stopped = ticks;
    test::PumpQtFor(std::chrono::milliseconds(300));
    EXPECT_EQ(ticks, stopped);
}

// Every interval is a least wait: no tick comes before its time, on real
// time and on a clock whose scale does not divide the interval evenly. Only
// lower bounds are asserted; a loaded machine may always be late. The body
// reads the clock a moment after the timer decided to run it, and a moment
// that a loaded machine may stretch for one tick and not the next: so the
// bound of the n-th tick is n intervals after the start, which every late
// tick only makes later.
TEST(ClockTimer, NoTickComesBeforeItsInterval) {
    struct Case {
        double scale;
        int64_t intervalMs;
    };
    for (const Case c : {Case{1, 40}, Case{3, 100}, Case{7, 50}}) {
        test::ScopedClockScale scale(c.scale);
        TTimer timer("tmrBound", c.intervalMs);
        std::vector<uint64_t> clockAt;
        std::vector<int64_t> realAt;
        QElapsedTimer real;
        timer.OnTimer = [&](TTimer&) {
            clockAt.push_back(GetTickCount());
            realAt.push_back(real.nsecsElapsed());
        };
        real.start();
        const uint64_t started = GetTickCount();
        timer.SetEnabled(true);
        ASSERT_TRUE(PumpQtUntil([&] { return clockAt.size() >= 5; }, std::chrono::seconds(10)));
        timer.SetEnabled(false);
        const auto realInterval =
            static_cast<int64_t>(static_cast<double>(c.intervalMs) * 1e6 / c.scale);
        for (size_t i = 0; i < clockAt.size(); ++i) {
            const auto n = static_cast<int64_t>(i + 1);
            EXPECT_GE(clockAt[i] - started, static_cast<uint64_t>(n * c.intervalMs))
                << "scale " << c.scale << ", tick " << i;
            // A real millisecond of slack per tick for the clock's own rounding.
            EXPECT_GE(realAt[i], n * (realInterval - 1000000))
                << "scale " << c.scale << ", tick " << i;
        }
    }
}

TEST(ClockTimer, AThrowingBodyGoesToTheTraceAndTheTimerKeepsRunning) {
    test::ScopedClockScale fast(1000);
    StatusCapture capture;
    TTimer timer("tmrThrows", 1000);
    timer.OnTimer = [](TTimer&) { throw std::runtime_error("tick failed"); };
    timer.SetEnabled(true);
    ASSERT_TRUE(PumpQtUntil([&] { return timer.Ticks() >= 3; }, std::chrono::seconds(5)));
    EXPECT_TRUE(timer.Enabled());
    EXPECT_TRUE(capture.Has(StatusKind::Trace, "tmrThrows: tick failed"));
}

TEST(ClockTimer, ABodyMayStopItsOwnTimer) {
    test::ScopedClockScale fast(1000);
    TTimer timer("tmr_Tip", 50);
    timer.OnTimer = [](TTimer& self) { self.SetEnabled(false); };
    timer.SetEnabled(true);
    ASSERT_TRUE(PumpQtUntil([&] { return timer.Ticks() == 1; }, std::chrono::seconds(5)));
    test::PumpQtFor(std::chrono::milliseconds(200));
    EXPECT_EQ(timer.Ticks(), 1);
    EXPECT_FALSE(timer.Enabled());
}

// A body may hand its timer a new body (the batch run's poll does, as one
// step leads to the next): the running body and what it holds stay alive
// until it returns.
TEST(ClockTimer, ABodyMayReplaceItselfAndStillUsesWhatItHolds) {
    test::ScopedClockScale fast(1000);
    struct Held {
        explicit Held(bool* flag) : gone(flag) {}
        ~Held() { *gone = true; }
        bool* gone;
    };
    bool gone = false;
    bool goneWhileRunning = true;
    int laterTicks = 0;
    TTimer timer("tmrSteps", 50);
    timer.OnTimer = [held = std::make_shared<Held>(&gone), &goneWhileRunning,
                     &laterTicks](TTimer& self) {
        self.OnTimer = [&laterTicks](TTimer&) { ++laterTicks; };
        goneWhileRunning = *held->gone;
    };
    timer.SetEnabled(true);
    ASSERT_TRUE(PumpQtUntil([&] { return laterTicks >= 1; }, std::chrono::seconds(5)));
    timer.SetEnabled(false);
    EXPECT_FALSE(goneWhileRunning);
    EXPECT_TRUE(gone) << "the replaced body is let go once it has returned";
}

} // namespace
} // namespace korim
