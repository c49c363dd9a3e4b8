/*
 * Test scopes that set a platform hook in their constructor and undo it in their destructor, and
 * probes that run work on a thread of its own under the stopped manual clock. ScopedManualClock
 * underlies the clock tools: ScopedAdvancingClock holds one and steps it from a thread of its own,
 * and the probes open one and step it themselves. The secret store is swapped through
 * SetSecretStore, and the store it returns is put back at the end.
 */
#include "tests/support/PlatformOverrides.h"

#include "platform/Files.h"
#include "platform/SecretStore.h"

#include <algorithm>
#include <chrono>

namespace korim::test {

ScopedClockScale::ScopedClockScale(double scale) : previous_(ClockScale()) {
    SetClockScale(scale);
}

ScopedClockScale::~ScopedClockScale() {
    SetClockScale(previous_);
}

ScopedManualClock::ScopedManualClock() : previous_(ManualClock()) {
    SetManualClock(true);
    // The start is read after the clock is stopped, so Advanced counts only the moves made under
    // this scope.
    start_ = GetTickCount();
}

ScopedManualClock::~ScopedManualClock() {
    SetManualClock(previous_);
}

bool AdvanceWhileWaiting(int64_t stepMs) {
    return AdvanceClockTowardPauseEnd(stepMs);
}

bool AdvanceWhileWaiting(int64_t stepMs, uint64_t pausesSeen) {
    return AdvanceClockTowardPauseEnd(stepMs, pausesSeen);
}

namespace {

// Real waiting for another thread: a safety net for a loaded machine, never a
// bound a test asserts.
bool RealWaitUntil(const std::function<bool()>& done) {
    // Polls every 200 microseconds for up to 60 real seconds; done is tested before the limit, so
    // a condition met at the last moment still counts.
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!done()) {
        if (std::chrono::steady_clock::now() >= limit)
            return false;
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    return true;
}

bool EndsWithTheClockStill(const std::function<void()>& work, const std::function<void()>& event) {
    const ScopedManualClock still;
    // Threads already pausing before work starts are counted here, so only a rise past this count
    // is taken as work pausing.
    const int othersPausing = ClockWaiters();
    std::atomic<bool> ended{false};
    std::thread worker([&] {
        work();
        ended = true;
    });
    bool endedStill = false;
    // Without an event there is nothing to wait for; with one, work must be seen pausing before it
    // ends, or the probe fails.
    const bool paused =
        !event ||
        (RealWaitUntil([&] { return ended || ClockWaiters() > othersPausing; }) && !ended);
    if (paused) {
        if (event)
            event();
        // Passes only if work ends within the real limit and the clock never moved since the scope
        // began.
        endedStill = RealWaitUntil([&] { return ended.load(); }) && still.Advanced() == 0;
    }
    // Runs whether or not the probe passed: it steps the clock through any pauses left, so the
    // worker ends and can be joined.
    while (!ended) {
        AdvanceWhileWaiting(1000);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    worker.join();
    return endedStill;
}

} // namespace

bool EventEndsTheWait(const std::function<void()>& work, const std::function<void()>& event) {
    return event && EndsWithTheClockStill(work, event);
}

bool EndsWhileClockStandsStill(const std::function<void()>& work) {
    return EndsWithTheClockStill(work, {});
}

ScopedAdvancingClock::ScopedAdvancingClock(int64_t stepMs) {
    // Starts in the constructor body, after manual_ has stopped the clock; the destructor joins it
    // before manual_ is destroyed, so the clock is never stepped after it is restored.
    mover_ = std::thread([this, stepMs] {
        while (!stop_) {
            const bool moved = AdvanceWhileWaiting(stepMs);
            std::this_thread::sleep_for(moved ? std::chrono::milliseconds(1)
                                              : std::chrono::microseconds(200));
        }
    });
}

ScopedAdvancingClock::~ScopedAdvancingClock() {
    stop_ = true;
    mover_.join();
}

ScopedFixedNow::ScopedFixedNow(const DateTime& value) {
    SetFixedNow(value);
}

// Clears the fixed time instead of putting back an earlier one; the folder and home scopes below
// do the same with an empty value.
ScopedFixedNow::~ScopedFixedNow() {
    ClearFixedNow();
}

ScopedExecutableFolder::ScopedExecutableFolder(std::string folder) {
    OverrideExecutableFolder(std::move(folder));
}

ScopedExecutableFolder::~ScopedExecutableFolder() {
    OverrideExecutableFolder("");
}

ScopedAccountHome::ScopedAccountHome(std::string home) {
    OverrideAccountHomeFolder(std::move(home));
}

ScopedAccountHome::~ScopedAccountHome() {
    OverrideAccountHomeFolder("");
}

namespace {

// A memory store that says it persists.
class KeyringStandIn : public SecretStore {
public:
    // Answers as a keyring would, while every secret lives in a memory store owned by this object.
    bool Persistent() const override { return true; }
    std::optional<std::string> Lookup(const std::string& name) override {
        return memory_->Lookup(name);
    }
    bool Store(const std::string& name, const std::string& secret) override {
        return memory_->Store(name, secret);
    }
    bool Remove(const std::string& name) override { return memory_->Remove(name); }

private:
    std::unique_ptr<SecretStore> memory_ = MakeMemorySecretStore();
};

} // namespace

// store_ is declared before before_, so it is built before SetSecretStore installs it and hands
// back the store that was there.
ScopedSecretStore::ScopedSecretStore(Kind kind)
    : store_(kind == Kind::Keyring
                 ? std::shared_ptr<SecretStore>(std::make_shared<KeyringStandIn>())
                 : std::shared_ptr<SecretStore>(MakeMemorySecretStore())),
      before_(SetSecretStore(store_)) {}

ScopedSecretStore::~ScopedSecretStore() {
    SetSecretStore(before_);
}

} // namespace korim::test
