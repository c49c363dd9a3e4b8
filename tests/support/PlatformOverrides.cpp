#include "tests/support/PlatformOverrides.h"

#include "platform/Files.h"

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
