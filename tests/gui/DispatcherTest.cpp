/*
 * Tests the Qt-backed UI dispatcher. Workers reach the UI thread through UiSynchronize, which
 * waits for the call to run, and UiQueue, which does not. A thread's end handler runs in the same
 * loop, a throwing call ends in the trace, and shutdown releases a waiting worker. Queued calls
 * run only while the test thread pumps Qt's loop with PumpQtUntil. Each test installs its
 * dispatcher through ScopedQtDispatcher or SetUiDispatcher, or calls one directly; the last test
 * puts the previous global dispatcher back.
 */
#include "platform/StatusSink.h"
#include "platform/Thread.h"
#include "platform/gui/QtDispatcher.h"
#include "tests/support/gui/QtTestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <stdexcept>
#include <thread>

namespace korim {
namespace {

using test::PumpQtUntil;

// Its body only raises a flag, so the test can tell that Execute ran before it checks where the
// end handler ran.
class EndsOnUiThread : public TThread {
public:
    std::atomic<bool> executed{false};

protected:
    void Execute() override { executed = true; }
};

TEST(QtDispatcher, WorkersReachTheUiThroughQtsEventLoop) {
    ScopedQtDispatcher dispatcher;
    std::atomic<bool> synchronized{false};
    std::atomic<bool> queued{false};
    // Starts true and is and-ed by each call, so a single call that runs off the UI thread leaves
    // it false.
    std::atomic<bool> ranOnUiThread{true};
    std::thread worker([&] {
        EXPECT_FALSE(IsUiThread());
        EXPECT_TRUE(UiSynchronize([&] {
            ranOnUiThread = ranOnUiThread && IsUiThread();
            synchronized = true;
        }));
        // Synchronize has waited for the UI thread.
        EXPECT_TRUE(synchronized);
        EXPECT_TRUE(UiQueue([&] {
            ranOnUiThread = ranOnUiThread && IsUiThread();
            queued = true;
        }));
    });
    // The worker's calls run only while this thread pumps the loop; without pumping, UiSynchronize
    // would keep the worker waiting and join would not return.
    ASSERT_TRUE(PumpQtUntil([&] { return synchronized && queued; }));
    worker.join();
    EXPECT_TRUE(ranOnUiThread);

    // A thread's end handler runs in the same loop.
    auto thread = TThread::CreateSuspended<EndsOnUiThread>();
    std::atomic<bool> endedOnUiThread{false};
    thread->OnTerminate = [&](TThread&) { endedOnUiThread = IsUiThread(); };
    thread->Start();
    ASSERT_TRUE(PumpQtUntil([&] { return thread->Finished(); }));
    EXPECT_TRUE(thread->executed);
    EXPECT_TRUE(endedOnUiThread);
}

TEST(QtDispatcher, AThrowingCallEndsInTheTraceNotInTheLoop) {
    // Used directly through Post rather than installed, so the global dispatcher plays no part.
    auto dispatcher = std::make_shared<QtUiDispatcher>();
    StatusCapture capture;
    bool after = false;
    ASSERT_TRUE(dispatcher->Post([] { throw std::runtime_error("boom in a call"); }));
    // This second call running proves the loop went on after the first call threw.
    ASSERT_TRUE(dispatcher->Post([&] { after = true; }));
    ASSERT_TRUE(PumpQtUntil([&] { return after; }));
    EXPECT_TRUE(capture.Has(StatusKind::Trace, "boom in a call"));
}

// A Qt dispatcher that tells when a call has been queued.
class WatchedQtDispatcher : public QtUiDispatcher {
public:
    std::atomic<int> posted{0};

    // Counts only after the base Post has returned, so a nonzero count means the call is already
    // in Qt's queue.
    bool Post(std::function<void()> call) override {
        const bool queued = QtUiDispatcher::Post(std::move(call));
        ++posted;
        return queued;
    }
};

TEST(QtDispatcher, ShutdownReleasesAWaitingWorkerAndRefusesNewCalls) {
    auto dispatcher = std::make_shared<WatchedQtDispatcher>();
    std::shared_ptr<UiDispatcher> previous = SetUiDispatcher(dispatcher);
    std::atomic<int> result{-1};
    bool ran = false;
    std::thread worker([&] { result = UiSynchronize([&] { ran = true; }) ? 1 : 0; });
    // The loop is not pumped: the call waits in Qt's queue until shut down.
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    // Spins for at most 20 seconds until the worker has queued its call; shutting down earlier
    // would test refusing a call, not releasing a waiting one.
    while (dispatcher->posted == 0 && std::chrono::steady_clock::now() < limit)
        std::this_thread::yield();
    EXPECT_EQ(dispatcher->posted, 1) << "the worker never queued its call";
    dispatcher->Shutdown();
    worker.join();
    // 0 means UiSynchronize returned false, without the call having run.
    EXPECT_EQ(result, 0);
    EXPECT_FALSE(ran);
    EXPECT_FALSE(dispatcher->Post([] {}));
    // Pumps for 50 ms with a condition that never holds, giving the dropped call every chance to
    // run if shutdown had left it in the queue.
    PumpQtUntil([] { return false; }, std::chrono::milliseconds(50));
    EXPECT_FALSE(ran);
    SetUiDispatcher(previous);
}

} // namespace
} // namespace korim
