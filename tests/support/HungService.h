#pragma once
// A hung service given up within moments: the clock runs a thousand times
// faster than real time, and the light request that confirms the silence
// waits a fifth of a real second at most. Both are put back at the end.
#include "common/service/ServiceWatch.h"
#include "tests/support/PlatformOverrides.h"

#include <cstdint>

namespace korim::test {

class ScopedHungServiceBound {
public:
    ScopedHungServiceBound() : saved_(ServiceProbeRealDeadlineMs.exchange(200)) {}
    ~ScopedHungServiceBound() { ServiceProbeRealDeadlineMs = saved_; }
    ScopedHungServiceBound(const ScopedHungServiceBound&) = delete;
    ScopedHungServiceBound& operator=(const ScopedHungServiceBound&) = delete;

private:
    int64_t saved_;
    ScopedClockScale fast_{1000};
};

} // namespace korim::test
