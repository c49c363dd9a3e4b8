#include "tests/support/PlatformOverrides.h"

#include "platform/Files.h"

#include <chrono>

namespace korim::test {

ScopedClockScale::ScopedClockScale(double scale) : previous_(ClockScale()) {
    SetClockScale(scale);
}

ScopedClockScale::~ScopedClockScale() {
    SetClockScale(previous_);
}

ScopedManualClock::ScopedManualClock() : previous_(ManualClock()) {
    SetManualClock(true);
    start_ = GetTickCount();
}

ScopedManualClock::~ScopedManualClock() {
    SetManualClock(previous_);
}

bool AdvanceWhileWaiting(int64_t stepMs) {
    if (ClockWaiters() == 0)
        return false;
    AdvanceClock(stepMs);
    return true;
}

ScopedAdvancingClock::ScopedAdvancingClock(int64_t stepMs) {
    mover_ = std::thread([this, stepMs] {
        while (!stop_) {
            const bool moved = AdvanceWhileWaiting(stepMs);
            std::this_thread::sleep_for(moved ? std::chrono::milliseconds(1)
                                              : std::chrono::microseconds(200));
        }
    });
}

ScopedAdvancingClock::~ScopedAdvancingClock() {
    stop_ = true;
    mover_.join();
}

ScopedFixedNow::ScopedFixedNow(const DateTime& value) {
    SetFixedNow(value);
}

ScopedFixedNow::~ScopedFixedNow() {
    ClearFixedNow();
}

ScopedExecutableFolder::ScopedExecutableFolder(std::string folder) {
    OverrideExecutableFolder(std::move(folder));
}

ScopedExecutableFolder::~ScopedExecutableFolder() {
    OverrideExecutableFolder("");
}

} // namespace korim::test
