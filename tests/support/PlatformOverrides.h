#pragma once
// Scoped settings of the platform's test hooks; each puts the old state back.
#include "platform/Clock.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <thread>

namespace korim {
class SecretStore;
}

namespace korim::test {

// Runs the clock `scale` times faster than real time.
class ScopedClockScale {
public:
    explicit ScopedClockScale(double scale);
    ~ScopedClockScale();
    ScopedClockScale(const ScopedClockScale&) = delete;
    ScopedClockScale& operator=(const ScopedClockScale&) = delete;

private:
    double previous_;
};

// Stops the clock while it lives: clock time moves only by AdvanceClock (or
// AdvanceWhileWaiting), so a test's bounds of waits hold on any machine.
class ScopedManualClock {
public:
    ScopedManualClock();
    ~ScopedManualClock();
    ScopedManualClock(const ScopedManualClock&) = delete;
    ScopedManualClock& operator=(const ScopedManualClock&) = delete;

    // Clock milliseconds moved on since the scope began.
    uint64_t Advanced() const { return GetTickCount() - start_; }

private:
    bool previous_;
    uint64_t start_;
};

// One step of a test that drives a thread through its pauses under the manual
// clock: moves the clock on by stepMs when some thread pauses on it, but never
// past the end of a running pause (ClockTimeToNextPauseEnd), and says whether
// it moved. A pause that ended lasts exactly its own clock time, however long
// its thread then waits to be scheduled.
bool AdvanceWhileWaiting(int64_t stepMs);
// The same step, taken only while no pause began since ClockPausesBegun() read
// pausesSeen: for a test that steps on what it saw of the threads it drives,
// read before it looked, so that a thread that went on meanwhile into a pause
// of a state the test has not seen is not moved on.
bool AdvanceWhileWaiting(int64_t stepMs, uint64_t pausesSeen);

// Whether an event ends a wait by itself: with the clock stopped, runs work on
// a thread of its own and, once work pauses on the clock, event() on the
// calling thread; true when work then ends while the clock still stands. Work
// that ends before it pauses fails too. Work that has not ended after a
// generous real time is moved on through its pauses to its end, so that the
// test fails instead of hanging.
bool EventEndsTheWait(const std::function<void()>& work, const std::function<void()>& event);
// Whether work, run on a thread of its own with the clock stopped, ends while
// the clock stands still: it waits for no clock time at all.
bool EndsWhileClockStandsStill(const std::function<void()>& work);

// The manual clock, moved on by stepMs from a thread of its own whenever some
// thread pauses on it, while the scope lives: for tests whose own thread
// waits too (for a worker, on a dispatcher), where no loop of the test can
// move the clock. A short real pause after each step lets the woken thread
// go on before the next, so a wait that ends lasts about its own clock time.
class ScopedAdvancingClock {
public:
    explicit ScopedAdvancingClock(int64_t stepMs);
    ~ScopedAdvancingClock();
    ScopedAdvancingClock(const ScopedAdvancingClock&) = delete;
    ScopedAdvancingClock& operator=(const ScopedAdvancingClock&) = delete;

    // Clock milliseconds moved on since the scope began.
    uint64_t Advanced() const { return manual_.Advanced(); }

private:
    ScopedManualClock manual_;
    std::atomic<bool> stop_{false};
    std::thread mover_;
};

// Pins Now() to one date and time.
class ScopedFixedNow {
public:
    explicit ScopedFixedNow(const DateTime& value);
    ~ScopedFixedNow();
    ScopedFixedNow(const ScopedFixedNow&) = delete;
    ScopedFixedNow& operator=(const ScopedFixedNow&) = delete;
};

// Makes ExecutableFolder() answer a test's folder.
class ScopedExecutableFolder {
public:
    explicit ScopedExecutableFolder(std::string folder);
    ~ScopedExecutableFolder();
    ScopedExecutableFolder(const ScopedExecutableFolder&) = delete;
    ScopedExecutableFolder& operator=(const ScopedExecutableFolder&) = delete;
};

// Makes the user's entry in the password database name `home` as its home
// folder (a relative value: none).
class ScopedAccountHome {
public:
    explicit ScopedAccountHome(std::string home);
    ~ScopedAccountHome();
    ScopedAccountHome(const ScopedAccountHome&) = delete;
    ScopedAccountHome& operator=(const ScopedAccountHome&) = delete;
};

// Installs the process's secret store while it lives: a keyring stand-in
// (secrets in memory, but it says they persist, as a desktop keyring's do) or
// a store that keeps them for the session only, as where no keyring answers.
class ScopedSecretStore {
public:
    enum class Kind { Keyring, SessionOnly };
    explicit ScopedSecretStore(Kind kind);
    ~ScopedSecretStore();
    ScopedSecretStore(const ScopedSecretStore&) = delete;
    ScopedSecretStore& operator=(const ScopedSecretStore&) = delete;

    SecretStore& operator*() const { return *store_; }
    SecretStore* operator->() const { return store_.get(); }
    const std::shared_ptr<SecretStore>& shared() const { return store_; }

private:
    std::shared_ptr<SecretStore> store_;
    std::shared_ptr<SecretStore> before_;
};

} // namespace korim::test
