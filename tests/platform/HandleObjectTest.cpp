#include "platform/HandleObject.h"

#include "tests/support/PlatformOverrides.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace korim {
namespace {

// The result of a wait made on a thread of its own.
TWaitResult WaitElsewhere(TMutex& mutex, uint32_t ms, bool releaseAfter = true) {
    TWaitResult result = TWaitResult::wrError;
    std::thread([&] {
        result = mutex.WaitFor(ms);
        if (releaseAfter && result != TWaitResult::wrTimeout)
            mutex.Release();
    }).join();
    return result;
}

TEST(TMutexTest, OwnerWaitsAgainAndOthersWaitUntilTheLastRelease) {
    test::ScopedClockScale fast(1000);
    TMutex mutex(nullptr, false, "");
    ASSERT_EQ(mutex.WaitFor(WaitInfinite), TWaitResult::wrSignaled);
    ASSERT_EQ(mutex.WaitFor(0), TWaitResult::wrSignaled); // the owner counts

    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(WaitElsewhere(mutex, 5000), TWaitResult::wrTimeout);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2)); // clock time

    mutex.Release();
    EXPECT_EQ(WaitElsewhere(mutex, 0), TWaitResult::wrTimeout);
    mutex.Release();
    EXPECT_EQ(WaitElsewhere(mutex, 0), TWaitResult::wrSignaled);
}

TEST(TMutexTest, AWaiterGetsTheMutexWhenTheOwnerReleases) {
    TMutex mutex(nullptr, true, "");
    TWaitResult result = TWaitResult::wrError;
    std::thread waiter([&] {
        result = mutex.WaitFor(WaitInfinite);
        mutex.Release();
    });
    mutex.Release();
    waiter.join();
    EXPECT_EQ(result, TWaitResult::wrSignaled);
}

TEST(TMutexTest, ReleaseByAnotherThreadDoesNothing) {
    TMutex mutex(nullptr, true, ""); // owned by this thread
    std::thread([&] { mutex.Release(); }).join();
    EXPECT_EQ(WaitElsewhere(mutex, 0), TWaitResult::wrTimeout);
    mutex.Release();
    EXPECT_EQ(WaitElsewhere(mutex, 0), TWaitResult::wrSignaled);
}

TEST(TMutexTest, AThreadEndingWhileOwningLeavesItAbandoned) {
    TMutex mutex(nullptr, false, "");
    std::thread([&] { ASSERT_EQ(mutex.WaitFor(0), TWaitResult::wrSignaled); }).join();
    EXPECT_EQ(mutex.WaitFor(0), TWaitResult::wrAbandoned); // and now owns it
    EXPECT_EQ(WaitElsewhere(mutex, 0), TWaitResult::wrTimeout);
    mutex.Release();
    EXPECT_EQ(mutex.WaitFor(0), TWaitResult::wrSignaled);
    mutex.Release();
}

TEST(TMutexTest, ANameIsSharedWithinTheProcessAndEmptyNamesNever) {
    TMutex first(nullptr, true, "korim-test-mutex");
    TMutex second(nullptr, true, "korim-test-mutex"); // exists: initialOwner is ignored
    EXPECT_EQ(first.Handle(), second.Handle());
    EXPECT_EQ(WaitElsewhere(second, 0), TWaitResult::wrTimeout);
    first.Release();
    EXPECT_EQ(WaitElsewhere(second, 0), TWaitResult::wrSignaled);

    TMutex unnamedA(nullptr, true, "");
    TMutex unnamedB(nullptr, false, "");
    EXPECT_NE(unnamedA.Handle(), unnamedB.Handle());
    EXPECT_EQ(WaitElsewhere(unnamedB, 0), TWaitResult::wrSignaled);
    unnamedA.Release();
    EXPECT_EQ(unnamedA.LastError(), 0u);
}

} // namespace
} // namespace korim
