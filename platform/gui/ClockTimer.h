#pragma once
// A window timer whose interval is clock time (platform/Clock.h): tests that
// speed the clock up get their timers fired sooner, and under the manual clock
// a timer fires once the test has moved the clock past its interval. The body
// runs on the UI thread and never lets an exception out.
#include <QObject>
#include <QTimer>

#include <cstdint>
#include <functional>
#include <string>

namespace korim {

class TTimer : public QObject {
    Q_OBJECT
public:
    // `name` names the timer in the trace when its body throws.
    explicit TTimer(std::string name, int64_t intervalMs = 1000, QObject* parent = nullptr);

    int64_t Interval() const { return interval_; }
    // Restarts a running timer with the new interval.
    void SetInterval(int64_t ms);
    bool Enabled() const { return timer_.isActive(); }
    void SetEnabled(bool on);
    const std::string& Name() const { return name_; }
    // Times the body ran.
    int Ticks() const { return ticks_; }

    std::function<void(TTimer&)> OnTimer;

private:
    void Start();
    void Fire();
    int RealIntervalMs(int64_t clockMs) const;

    std::string name_;
    int64_t interval_;
    int ticks_ = 0;
    uint64_t due_ = 0; // clock time of the next body, read under the manual clock
    QTimer timer_;
};

} // namespace korim
