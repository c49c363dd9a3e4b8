#include "platform/gui/ClockTimer.h"

#include "platform/Clock.h"
#include "platform/gui/ExceptionSafe.h"

#include <algorithm>
#include <chrono>
#include <climits>

namespace korim {

TTimer::TTimer(std::string name, int64_t intervalMs, QObject* parent)
    : QObject(parent), name_(std::move(name)), interval_(std::max<int64_t>(intervalMs, 0)) {
    connect(&timer_, &QTimer::timeout, this, [this] { Fire(); });
}

void TTimer::SetInterval(int64_t ms) {
    interval_ = std::max<int64_t>(ms, 0);
    if (timer_.isActive())
        Start();
}

void TTimer::SetEnabled(bool on) {
    if (on == timer_.isActive())
        return;
    if (on)
        Start();
    else
        timer_.stop();
}

// The clock's scale at start decides how long a real interval lasts.
int TTimer::RealIntervalMs() const {
    const auto real = std::chrono::duration_cast<std::chrono::milliseconds>(
        RealDurationOf(static_cast<uint64_t>(interval_)));
    return static_cast<int>(std::clamp<int64_t>(real.count(), interval_ > 0 ? 1 : 0, INT_MAX));
}

void TTimer::Start() {
    due_ = GetTickCount() + static_cast<uint64_t>(interval_);
    timer_.start(RealIntervalMs());
}

void TTimer::Fire() {
    // Under the manual clock the real interval is only how often to look.
    if (ManualClock() && GetTickCount() < due_)
        return;
    due_ = GetTickCount() + static_cast<uint64_t>(interval_);
    ++ticks_;
    if (!OnTimer)
        return;
    // The body runs from a copy: a body that hands the timer its next body
    // would otherwise free itself, and all it holds, while it runs.
    const std::function<void(TTimer&)> body = OnTimer;
    RunGuarded(name_.c_str(), [this, &body] { body(*this); });
}

} // namespace korim
