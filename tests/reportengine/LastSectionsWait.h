#pragma once
// The wait for a report's last sections in tests whose clock runs fast.
#include "platform/Clock.h"
#include "reportengine/sections/SectionPlan.h"

#include <chrono>
#include <cmath>

namespace korim::test {

// The wait for a report's last sections gives up after this much real time
// at the clock's present scale. A fast clock turns the real delays of the
// service and the threads, which a loaded machine makes long, into minutes
// of clock time; the wait's bound counts clock time.
inline void GiveUpOnLastSectionsAfter(std::chrono::milliseconds real) {
    LastSectionsWaitMs = std::llround(static_cast<double>(real.count()) * ClockScale());
}

} // namespace korim::test
