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
    // The light request's real deadline while the service hangs, and while it
    // is alive. A minute of silence on the fast clock is only a twentieth of
    // a real second, which a live service on a loaded machine can take, so
    // its light requests go out often; each is answered within moments, and
    // five seconds leave room for any stall. A light request that was under
    // way when the service hung costs the test those seconds at most.
    static constexpr int64_t HungProbeRealMs = 200;
    static constexpr int64_t LiveProbeRealMs = 5000;
    enum class From { Start, Hang };

    // `Hang`: the service hangs only later in the test, which then calls
    // ServiceHung(); until then the light request may take its time.
    explicit ScopedHungServiceBound(From from = From::Start)
        : saved_(ServiceProbeRealDeadlineMs.exchange(from == From::Start ? HungProbeRealMs
                                                                         : LiveProbeRealMs)) {}
    ~ScopedHungServiceBound() { ServiceProbeRealDeadlineMs = saved_; }
    ScopedHungServiceBound(const ScopedHungServiceBound&) = delete;
    ScopedHungServiceBound& operator=(const ScopedHungServiceBound&) = delete;

    // The service just died or hung: light requests sent from now on wait
    // only a moment.
    void ServiceHung() const { ServiceProbeRealDeadlineMs = HungProbeRealMs; }

private:
    int64_t saved_;
    ScopedClockScale fast_{1000};
};

} // namespace korim::test
