#include "platform/gui/ClockTimer.h"

#include "platform/Clock.h"
#include "platform/gui/ExceptionSafe.h"

#include <algorithm>
#include <chrono>
#include <climits>

namespace korim {

TTimer::TTimer(std::string name, int64_t intervalMs, QObject* parent)
    : QObject(parent), name_(std::move(name)), interval_(std::max<int64_t>(intervalMs, 0)) {
    // Found by its name, as a window's controls are.
    setObjectName(QString::fromStdString(name_));
    // A coarse timer may fire up to 5 % early; every interval here is a
    // least wait.
    timer_.setTimerType(Qt::PreciseTimer);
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

// The clock's scale at start decides how long a real interval lasts; rounded
// up, so that it never lasts less clock time than asked.
int TTimer::RealIntervalMs(int64_t clockMs) const {
    const auto real = std::chrono::ceil<std::chrono::milliseconds>(
        RealDurationOf(static_cast<uint64_t>(std::max<int64_t>(clockMs, 0))));
    return static_cast<int>(std::clamp<int64_t>(real.count(), clockMs > 0 ? 1 : 0, INT_MAX));
}

void TTimer::Start() {
    due_ = GetTickCount() + static_cast<uint64_t>(interval_);
    timer_.start(RealIntervalMs(interval_));
}

void TTimer::Fire() {
    const uint64_t now = GetTickCount();
    if (now < due_) {
        // Under the manual clock the real interval is only how often to look;
        // otherwise the timer came early (a changed scale, the system's
        // rounding) and waits out the rest.
        if (!ManualClock())
            timer_.start(RealIntervalMs(static_cast<int64_t>(due_ - now)));
        return;
    }
    due_ = now + static_cast<uint64_t>(interval_);
    if (!ManualClock() && timer_.interval() != RealIntervalMs(interval_))
        timer_.start(RealIntervalMs(interval_));
    ++ticks_;
    if (!OnTimer)
        return;
    // The body runs from a copy: a body that hands the timer its next body
    // would otherwise free itself, and all it holds, while it runs.
    const std::function<void(TTimer&)> body = OnTimer;
    RunGuarded(name_.c_str(), [this, &body] { body(*this); });
}

} // namespace korim
