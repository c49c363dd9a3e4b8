#include "platform/Clock.h"

#include <cstdio>
#include <ctime>
#include <optional>
#include <random>
#include <thread>

namespace korim {

namespace {

using Steady = std::chrono::steady_clock;

struct ClockState {
    std::mutex mutex;
    // Clock time is clockAnchorNs at realAnchor and runs `scale` times as fast after it.
    Steady::time_point realAnchor = Steady::now();
    int64_t clockAnchorNs = 0;
    double scale = 1;
    std::optional<DateTime> fixedNow;

    int64_t ClockNs(Steady::time_point real) const {
        const auto elapsed =
            std::chrono::duration_cast<std::chrono::nanoseconds>(real - realAnchor);
        return clockAnchorNs + static_cast<int64_t>(static_cast<double>(elapsed.count()) * scale);
    }
};

ClockState& State() {
    static ClockState state;
    return state;
}

// Starts the tick count with the process rather than with its first reading.
const bool clockStarted = (State(), true);

struct RandomState {
    std::mutex mutex;
    std::mt19937 engine;
    bool seeded = false;
};

RandomState& Rng() {
    static RandomState rng;
    return rng;
}

std::string Digits(int value, int width) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%0*d", width, value);
    return buf;
}

} // namespace

uint64_t GetTickCount() {
    ClockState& s = State();
    std::lock_guard<std::mutex> lock(s.mutex);
    return static_cast<uint64_t>(s.ClockNs(Steady::now()) / 1000000);
}

void Sleep(int64_t ms) {
    if (ms <= 0) {
        std::this_thread::yield();
        return;
    }
    const uint64_t start = GetTickCount();
    const uint64_t deadline = start + static_cast<uint64_t>(ms);
    constexpr std::chrono::nanoseconds slice = std::chrono::milliseconds(100);
    for (uint64_t now = start; now < deadline; now = GetTickCount())
        std::this_thread::sleep_for(std::min(RealDurationOf(deadline - now), slice));
}

void SetClockScale(double scale) {
    ClockState& s = State();
    std::lock_guard<std::mutex> lock(s.mutex);
    const Steady::time_point now = Steady::now();
    s.clockAnchorNs = s.ClockNs(now);
    s.realAnchor = now;
    s.scale = scale < 1 ? 1 : scale;
}

double ClockScale() {
    ClockState& s = State();
    std::lock_guard<std::mutex> lock(s.mutex);
    return s.scale;
}

std::chrono::nanoseconds RealDurationOf(uint64_t ms) {
    const double ns = static_cast<double>(ms) * 1e6 / ClockScale();
    // Far beyond any pause; keeps the conversion inside the range of nanoseconds.
    constexpr double longest = 1e18;
    return std::chrono::nanoseconds(static_cast<int64_t>(ns < longest ? ns : longest));
}

DateTime Now() {
    ClockState& s = State();
    std::chrono::nanoseconds ahead;
    {
        std::lock_guard<std::mutex> lock(s.mutex);
        if (s.fixedNow)
            return *s.fixedNow;
        // What the scale added on top of real time since it was set.
        const auto elapsed = Steady::now() - s.realAnchor;
        ahead = std::chrono::duration_cast<std::chrono::nanoseconds>(elapsed * (s.scale - 1));
    }
    return ToDateTime(std::chrono::system_clock::now() +
                      std::chrono::duration_cast<std::chrono::system_clock::duration>(ahead));
}

DateTime ToDateTime(std::chrono::system_clock::time_point t) {
    const std::time_t seconds = std::chrono::system_clock::to_time_t(t);
    std::tm local{};
    localtime_r(&seconds, &local);
    const auto sinceEpoch =
        std::chrono::duration_cast<std::chrono::milliseconds>(t.time_since_epoch()).count();
    DateTime d;
    d.Year = local.tm_year + 1900;
    d.Month = local.tm_mon + 1;
    d.Day = local.tm_mday;
    d.Hour = local.tm_hour;
    d.Minute = local.tm_min;
    d.Second = local.tm_sec;
    d.Millisecond = static_cast<int>(((sinceEpoch % 1000) + 1000) % 1000);
    return d;
}

void SetFixedNow(const DateTime& value) {
    ClockState& s = State();
    std::lock_guard<std::mutex> lock(s.mutex);
    s.fixedNow = value;
}

void ClearFixedNow() {
    ClockState& s = State();
    std::lock_guard<std::mutex> lock(s.mutex);
    s.fixedNow.reset();
}

std::string DateToStr(const DateTime& t) {
    return Digits(t.Year, 4) + "-" + Digits(t.Month, 2) + "-" + Digits(t.Day, 2);
}

std::string DateDigits(const DateTime& t) {
    return Digits(t.Year, 4) + Digits(t.Month, 2) + Digits(t.Day, 2);
}

std::string DateTimeDigits(const DateTime& t) {
    return DateDigits(t) + Digits(t.Hour, 2) + Digits(t.Minute, 2) + Digits(t.Second, 2);
}

std::string DateTimeToStr(const DateTime& t) {
    return DateToStr(t) + " " + Digits(t.Hour, 2) + ":" + Digits(t.Minute, 2) + ":" +
           Digits(t.Second, 2);
}

std::string ChineseDate(const DateTime& t) {
    return std::to_string(t.Year) + "年" + std::to_string(t.Month) + "月" + std::to_string(t.Day) +
           "日";
}

int Random(int n) {
    if (n <= 0)
        return 0;
    RandomState& r = Rng();
    std::lock_guard<std::mutex> lock(r.mutex);
    if (!r.seeded) {
        r.engine.seed(std::random_device{}());
        r.seeded = true;
    }
    return std::uniform_int_distribution<int>(0, n - 1)(r.engine);
}

void SetRandomSeed(uint32_t seed) {
    RandomState& r = Rng();
    std::lock_guard<std::mutex> lock(r.mutex);
    r.engine.seed(seed);
    r.seeded = true;
}

} // namespace korim
