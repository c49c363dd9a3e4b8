#pragma once
// The program's one clock. Every pause, poll, timer and timed wait goes through
// it, so tests can run it faster than real time (SetClockScale), move it by hand
// (SetManualClock, AdvanceClock) and pin the date (SetFixedNow) instead of
// waiting real seconds.
//
// Clock time: with scale s, clock time advances s milliseconds per real
// millisecond. GetTickCount, Sleep and WaitFor all count clock time, so a
// Sleep(5000) under scale 1000 lasts about 5 real ms and the tick count moves by
// about 5000 during it. Now() runs at the clock's speed too, from the last
// change of scale on; back at scale 1 it is the system's time again.
#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>

namespace korim {

// Milliseconds of clock time since the process started; steady. 64 bits, so it
// never wraps (the original's 32-bit count wrapped after 49 days); printed as
// decimal it reads like the original's unsigned tick count.
uint64_t GetTickCount();

// Pauses the calling thread for ms of clock time; Sleep(0) only yields. A
// negative pause counts as 0 (the original's unsigned argument made it weeks).
void Sleep(int64_t ms);

// --- test speed-up ---
// Clock milliseconds per real millisecond (1: real time). Values below 1 are
// taken as 1. Pauses already running pick up a new scale within 100 real ms.
void SetClockScale(double scale);
double ClockScale();

// Real time that ms of clock time last at the current scale; in manual mode
// the short real pause after which a waiter looks at the clock again.
std::chrono::nanoseconds RealDurationOf(uint64_t ms);

// --- manual time (tests) ---
// In manual mode clock time stands still and moves only by AdvanceClock, so a
// test decides when each pause and time-out ends, whatever the machine's load.
// Switching it off goes on from the clock time reached, at the current scale.
void SetManualClock(bool on);
bool ManualClock();
// Moves the clock on by ms (manual mode only; otherwise nothing happens) and
// wakes the pauses that are due.
void AdvanceClock(int64_t ms);
// The threads pausing in Sleep or WaitFor now, in any mode: a test advances the
// clock once the thread it drives has come to its pause.
int ClockWaiters();
// Clock milliseconds until the first running pause whose time is not up yet
// ends; -1 when there is none (no thread pauses, or each pausing thread's time
// is up and it is only still to be scheduled). A test that moves the manual
// clock by at most this never moves a pause past its end, however slowly the
// woken thread gets to go on.
int64_t ClockTimeToNextPauseEnd();
// The pauses begun so far, in any mode. A test that moves the manual clock on
// what it sees of other threads reads it before it looks: a pause begun while
// it looked belongs to a state it has not seen.
uint64_t ClockPausesBegun();
// Moves the manual clock on by at most ms, never past the end of the first
// running pause, and, when pausesSeen is given, only while no pause began
// since ClockPausesBegun() read it; whether it moved. The checks and the move
// are one step, so a thread that begins a pause meanwhile is never moved past
// what the test saw.
bool AdvanceClockTowardPauseEnd(int64_t ms, std::optional<uint64_t> pausesSeen = std::nullopt);

// Counts the calling thread among ClockWaiters, pausing until the clock time
// deadlineMs (as GetTickCount counts), while it lives.
class ClockWaiter {
public:
    explicit ClockWaiter(uint64_t deadlineMs);
    ~ClockWaiter();
    ClockWaiter(const ClockWaiter&) = delete;
    ClockWaiter& operator=(const ClockWaiter&) = delete;

private:
    int64_t deadlineNs_;
};

// Waits on cv (lock held by the caller) until pred() holds or ms of clock time
// have passed (negative: 0); true when pred() holds. Spurious wake-ups are absorbed.
template <typename Predicate>
bool WaitFor(std::condition_variable& cv, std::unique_lock<std::mutex>& lock, int64_t ms,
             Predicate pred) {
    // A condition that holds already is no pause.
    if (pred())
        return true;
    const uint64_t deadline = GetTickCount() + static_cast<uint64_t>(ms < 0 ? 0 : ms);
    // Slices of at most 100 real ms let a changed scale or mode take effect.
    constexpr std::chrono::nanoseconds slice = std::chrono::milliseconds(100);
    const ClockWaiter waiter(deadline);
    while (!pred()) {
        const uint64_t now = GetTickCount();
        if (now >= deadline)
            return false;
        cv.wait_for(lock, std::min(RealDurationOf(deadline - now), slice));
    }
    return true;
}

// --- date and time ---
struct DateTime {
    int Year = 0;
    int Month = 0; // 1..12
    int Day = 0;   // 1..31
    int Hour = 0;
    int Minute = 0;
    int Second = 0;
    int Millisecond = 0;
};

// Local date and time; the fixed value when one is set.
DateTime Now();
// Local date and time of a point of system time.
DateTime ToDateTime(std::chrono::system_clock::time_point t);
// Makes Now() answer this value until ClearFixedNow (tests of dated output).
void SetFixedNow(const DateTime& value);
void ClearFixedNow();

// "yyyy-mm-dd": the short-date format the client sets at start-up.
std::string DateToStr(const DateTime& t);
// "yyyymmdd"
std::string DateDigits(const DateTime& t);
// "yyyymmddhhnnss" (picture and report file names)
std::string DateTimeDigits(const DateTime& t);
// "yyyy-mm-dd hh:nn:ss"
std::string DateTimeToStr(const DateTime& t);
// "2011年5月6日" in program text: no leading zeros.
std::string ChineseDate(const DateTime& t);

// --- random numbers ---
// A uniform integer in [0, n); 0 when n <= 0. Safe to call from any thread.
// Seeded from the system at first use unless SetRandomSeed ran.
int Random(int n);
// Restarts the generator with a known seed, so tests get repeatable names.
void SetRandomSeed(uint32_t seed);

} // namespace korim
