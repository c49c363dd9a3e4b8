#include "platform/Clock.h"

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <limits>
#include <optional>
#include <random>
#include <set>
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
    bool manual = false; // clock time stays at clockAnchorNs until advanced
    // Clock time (ns) at which each running pause ends, one entry per pause.
    std::multiset<int64_t> pauseEnds;
    // Pauses begun since the process started.
    uint64_t pausesBegun = 0;
    // Told when manual time moves, the mode changes or the scale changes.
    std::condition_variable changed;
    std::optional<DateTime> fixedNow;

    int64_t ClockNs(Steady::time_point real) const {
        if (manual)
            return clockAnchorNs;
        const auto elapsed =
            std::chrono::duration_cast<std::chrono::nanoseconds>(real - realAnchor);
        return clockAnchorNs + static_cast<int64_t>(static_cast<double>(elapsed.count()) * scale);
    }
};

ClockState& State() {
    // Never destroyed: a thread that still waits while the process ends
    // must not find its clock gone.
    static ClockState* const state = new ClockState;
    return *state;
}

// Starts the tick count with the process rather than with its first reading.
const bool clockStarted = (State(), true);

// Lists a running pause's end while it lives; the caller holds the state's lock
// at both ends of its life.
class ListedPause {
public:
    ListedPause(ClockState& s, int64_t endNs) : s_(s), entry_(s.pauseEnds.insert(endNs)) {
        ++s.pausesBegun;
    }
    ~ListedPause() { s_.pauseEnds.erase(entry_); }
    ListedPause(const ListedPause&) = delete;
    ListedPause& operator=(const ListedPause&) = delete;

private:
    ClockState& s_;
    std::multiset<int64_t>::iterator entry_;
};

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
    ClockState& s = State();
    std::unique_lock<std::mutex> lock(s.mutex);
    // Far beyond any pause; keeps the deadline inside the range of nanoseconds.
    constexpr int64_t longest = int64_t{1} << 40;
    const int64_t deadline = s.ClockNs(Steady::now()) + std::min(ms, longest) * 1000000;
    const ListedPause listed(s, deadline);
    // Slices of at most 100 real ms; a change of scale or mode wakes the pause too.
    constexpr std::chrono::nanoseconds slice = std::chrono::milliseconds(100);
    for (int64_t now = s.ClockNs(Steady::now()); now < deadline; now = s.ClockNs(Steady::now())) {
        if (s.manual) {
            s.changed.wait(lock);
            continue;
        }
        const double real = static_cast<double>(deadline - now) / s.scale;
        s.changed.wait_for(lock, std::min(std::chrono::nanoseconds(static_cast<int64_t>(real)) +
                                              std::chrono::nanoseconds(1),
                                          slice));
    }
}

void SetClockScale(double scale) {
    ClockState& s = State();
    {
        std::lock_guard<std::mutex> lock(s.mutex);
        const Steady::time_point now = Steady::now();
        s.clockAnchorNs = s.ClockNs(now);
        s.realAnchor = now;
        s.scale = scale < 1 ? 1 : scale;
    }
    s.changed.notify_all();
}

double ClockScale() {
    ClockState& s = State();
    std::lock_guard<std::mutex> lock(s.mutex);
    return s.scale;
}

std::chrono::nanoseconds RealDurationOf(uint64_t ms) {
    ClockState& s = State();
    double scale = 1;
    {
        std::lock_guard<std::mutex> lock(s.mutex);
        // A waiter on a condition of its own looks at the clock again this often.
        if (s.manual)
            return std::chrono::milliseconds(1);
        scale = s.scale;
    }
    const double ns = static_cast<double>(ms) * 1e6 / scale;
    // Far beyond any pause; keeps the conversion inside the range of nanoseconds.
    constexpr double longest = 1e18;
    return std::chrono::nanoseconds(static_cast<int64_t>(ns < longest ? ns : longest));
}

void SetManualClock(bool on) {
    ClockState& s = State();
    {
        std::lock_guard<std::mutex> lock(s.mutex);
        if (on == s.manual)
            return;
        const Steady::time_point now = Steady::now();
        s.clockAnchorNs = s.ClockNs(now);
        s.realAnchor = now;
        s.manual = on;
    }
    s.changed.notify_all();
}

bool ManualClock() {
    ClockState& s = State();
    std::lock_guard<std::mutex> lock(s.mutex);
    return s.manual;
}

void AdvanceClock(int64_t ms) {
    ClockState& s = State();
    {
        std::lock_guard<std::mutex> lock(s.mutex);
        if (!s.manual || ms <= 0)
            return;
        s.clockAnchorNs += ms * 1000000;
    }
    s.changed.notify_all();
}

int ClockWaiters() {
    ClockState& s = State();
    std::lock_guard<std::mutex> lock(s.mutex);
    return static_cast<int>(s.pauseEnds.size());
}

namespace {

int64_t TimeToNextPauseEnd(const ClockState& s) {
    const int64_t now = s.ClockNs(Steady::now());
    const auto next = s.pauseEnds.upper_bound(now);
    if (next == s.pauseEnds.end())
        return -1;
    constexpr int64_t nsPerMs = 1000000;
    return (*next - now + nsPerMs - 1) / nsPerMs;
}

} // namespace

int64_t ClockTimeToNextPauseEnd() {
    ClockState& s = State();
    std::lock_guard<std::mutex> lock(s.mutex);
    return TimeToNextPauseEnd(s);
}

uint64_t ClockPausesBegun() {
    ClockState& s = State();
    std::lock_guard<std::mutex> lock(s.mutex);
    return s.pausesBegun;
}

bool AdvanceClockTowardPauseEnd(int64_t ms, std::optional<uint64_t> pausesSeen) {
    ClockState& s = State();
    {
        std::lock_guard<std::mutex> lock(s.mutex);
        if (!s.manual || ms <= 0 || (pausesSeen && s.pausesBegun != *pausesSeen))
            return false;
        const int64_t toEnd = TimeToNextPauseEnd(s);
        if (toEnd <= 0)
            return false;
        s.clockAnchorNs += std::min(ms, toEnd) * 1000000;
    }
    s.changed.notify_all();
    return true;
}

ClockWaiter::ClockWaiter(uint64_t deadlineMs) {
    // Far beyond any pause; keeps the end inside the range of nanoseconds.
    constexpr uint64_t longest = std::numeric_limits<int64_t>::max() / 1000000;
    deadlineNs_ = static_cast<int64_t>(std::min(deadlineMs, longest)) * 1000000;
    ClockState& s = State();
    std::lock_guard<std::mutex> lock(s.mutex);
    s.pauseEnds.insert(deadlineNs_);
    ++s.pausesBegun;
}

ClockWaiter::~ClockWaiter() {
    ClockState& s = State();
    std::lock_guard<std::mutex> lock(s.mutex);
    s.pauseEnds.erase(s.pauseEnds.find(deadlineNs_));
}

DateTime Now() {
    ClockState& s = State();
    std::chrono::nanoseconds ahead;
    {
        std::lock_guard<std::mutex> lock(s.mutex);
        if (s.fixedNow)
            return *s.fixedNow;
        // What the scale added on top of real time since it was set (manual
        // time leaves the date to the system).
        const auto elapsed = Steady::now() - s.realAnchor;
        ahead = s.manual
                    ? std::chrono::nanoseconds(0)
                    : std::chrono::duration_cast<std::chrono::nanoseconds>(elapsed * (s.scale - 1));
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
