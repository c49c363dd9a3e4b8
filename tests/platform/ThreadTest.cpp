#include "platform/Thread.h"

#include "platform/Clock.h"
#include "tests/support/PlatformOverrides.h"
#include "tests/support/UiLoop.h"

#include <atomic>
#include <future>
#include <stdexcept>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

using namespace korim;
using korim::test::ScopedClockScale;
using korim::test::TestUiLoop;

namespace {

// A thread whose Execute is a test's lambda.
class LambdaThread : public TThread {
public:
    explicit LambdaThread(std::function<void(LambdaThread&)> body, bool freeOnTerminate = false)
        : body_(std::move(body)) {
        SetFreeOnTerminate(freeOnTerminate);
    }
    using TThread::Queue;
    using TThread::Synchronize;

protected:
    void Execute() override { body_(*this); }

private:
    std::function<void(LambdaThread&)> body_;
};

// What an OnTerminate handler saw.
struct TerminateRecord {
    std::atomic<int> calls{0};
    std::atomic<bool> onUiThread{false};
    std::string fatal;

    std::function<void(TThread&)> Handler() {
        return [this](TThread& sender) {
            onUiThread = IsUiThread();
            fatal = sender.FatalException();
            ++calls;
        };
    }
};

class ThreadTest : public ::testing::Test {
protected:
    ScopedClockScale fast_{1000};
    TestUiLoop ui_;
};

} // namespace

TEST_F(ThreadTest, OnTerminateRunsOnTheUiThreadAfterExecuteEndedOrThrew) {
    struct Case {
        const char* name;
        std::function<void(LambdaThread&)> body;
        std::string fatal;
    };
    const std::vector<Case> cases = {
        {"normal end", [](LambdaThread&) { Sleep(200); }, ""},
        {"std exception", [](LambdaThread&) { throw std::runtime_error("boom"); }, "boom"},
        {"other exception", [](LambdaThread&) { throw 7; }, "unknown exception"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TerminateRecord record;
        auto thread = TThread::CreateSuspended<LambdaThread>(c.body);
        thread->OnTerminate = record.Handler();
        thread->Start();
        ASSERT_TRUE(ui_.PumpUntil([&] { return record.calls > 0; }));
        thread->WaitFor();
        EXPECT_EQ(record.calls, 1);
        EXPECT_TRUE(record.onUiThread);
        EXPECT_EQ(record.fatal, c.fatal);
        EXPECT_EQ(thread->FatalException(), c.fatal);
        EXPECT_TRUE(thread->Finished());
    }
}

TEST_F(ThreadTest, SynchronizeWaitsForTheUiThreadAndCarriesExceptionsBack) {
    int counter = 0; // touched only on the UI thread
    std::vector<int> seenAfterReturn;
    std::string rethrown;
    bool allRanOnUi = true;
    auto thread = TThread::Create<LambdaThread>([&](LambdaThread& self) {
        for (int i = 1; i <= 3; ++i) {
            const bool ran = self.Synchronize([&] {
                allRanOnUi = allRanOnUi && IsUiThread();
                ++counter;
            });
            // Synchronize returned: the UI thread has run the call already.
            seenAfterReturn.push_back(ran ? counter : -1);
        }
        try {
            self.Synchronize([] { throw std::runtime_error("from the UI thread"); });
        } catch (const std::exception& e) {
            rethrown = e.what();
        }
    });
    ASSERT_TRUE(ui_.PumpUntil([&] { return thread->Finished(); }));
    thread->WaitFor();
    EXPECT_EQ(seenAfterReturn, (std::vector<int>{1, 2, 3}));
    EXPECT_TRUE(allRanOnUi);
    EXPECT_EQ(rethrown, "from the UI thread");
}

TEST_F(ThreadTest, SynchronizeOnTheUiThreadRunsAtOnce) {
    bool ran = false;
    EXPECT_TRUE(UiSynchronize([&] { ran = true; }));
    EXPECT_TRUE(ran);
}

// A bounded hand-over: a UI thread that does not take the call within the
// bound leaves the worker free, and the call then never runs; one it takes in
// time runs as with UiSynchronize.
TEST(ThreadBoundedSync, AWorkerWaitsForTheUiThreadNoLongerThanItsBound) {
    TestUiLoop ui;
    const test::ScopedManualClock clock;
    constexpr int64_t Bound = 180000;
    std::atomic<int> ran{0};
    std::promise<bool> late;
    std::future<bool> lateAnswer = late.get_future();
    std::atomic<bool> returned{false};
    std::thread worker([&] {
        late.set_value(UiSynchronizeFor(Bound, [&] { ++ran; }));
        returned = true;
    });
    // Whatever fails below, the worker is let go (its call runs) before the
    // test ends, so that it fails instead of hanging.
    struct LetGo {
        TestUiLoop& ui;
        std::thread& worker;
        std::atomic<bool>& returned;
        ~LetGo() {
            while (!returned) {
                ui.Pump();
                std::this_thread::yield();
            }
            worker.join();
        }
    } letGo{ui, worker, returned};
    // The UI thread is busy elsewhere: the worker is let go at the bound and
    // not a moment before. A wait without a bound never pauses on the clock.
    const auto guard = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (ClockWaiters() == 0 && std::chrono::steady_clock::now() < guard)
        std::this_thread::yield();
    ASSERT_GT(ClockWaiters(), 0) << "the worker waits for the UI thread without a bound";
    AdvanceClock(Bound - 1);
    EXPECT_EQ(lateAnswer.wait_for(std::chrono::milliseconds(300)), std::future_status::timeout);
    AdvanceClock(1);
    ASSERT_EQ(lateAnswer.wait_for(std::chrono::seconds(20)), std::future_status::ready);
    EXPECT_FALSE(lateAnswer.get());
    while (!returned)
        std::this_thread::yield();
    ui.Pump();
    EXPECT_EQ(ran, 0) << "a call given up ran later";

    // Taken in time: it runs and the worker hears so.
    std::atomic<bool> answered{false};
    bool inTime = false;
    std::thread prompt([&] {
        inTime = UiSynchronizeFor(Bound, [&] { ++ran; });
        answered = true;
    });
    EXPECT_TRUE(ui.PumpUntil([&] { return answered.load(); }));
    prompt.join();
    EXPECT_TRUE(inTime);
    EXPECT_EQ(ran, 1);
}

TEST_F(ThreadTest, QueueDoesNotWait) {
    std::promise<void> queued;
    std::atomic<bool> ran{false};
    std::atomic<bool> ranOnUi{false};
    auto thread = TThread::Create<LambdaThread>([&](LambdaThread& self) {
        self.Queue([&] {
            ranOnUi = IsUiThread();
            ran = true;
        });
        queued.set_value();
    });
    // Nobody pumps yet, and still Queue returned.
    ASSERT_EQ(queued.get_future().wait_for(std::chrono::seconds(20)), std::future_status::ready);
    EXPECT_FALSE(ran);
    ASSERT_TRUE(ui_.PumpUntil([&] { return ran.load(); }));
    EXPECT_TRUE(ranOnUi);
    thread->WaitFor();
}

TEST_F(ThreadTest, FreeOnTerminateThreadsDestroyThemselvesAfterOnTerminate) {
    static std::atomic<int> destroyed;
    static std::atomic<int> destroyedBeforeOnTerminate;
    destroyed = 0;
    destroyedBeforeOnTerminate = 0;
    struct Counted : LambdaThread {
        std::atomic<bool>* terminated;
        Counted(std::function<void(LambdaThread&)> body, std::atomic<bool>* flag)
            : LambdaThread(std::move(body), true), terminated(flag) {}
        ~Counted() override {
            if (!*terminated)
                ++destroyedBeforeOnTerminate;
            ++destroyed;
        }
    };
    constexpr int count = 5;
    std::vector<std::atomic<bool>> terminated(count);
    for (int i = 0; i < count; ++i) {
        auto thread = TThread::CreateSuspended<Counted>(
            [i](LambdaThread&) {
                Sleep(100 * i);
                if (i % 2)
                    throw std::runtime_error("failed section");
            },
            &terminated[i]);
        thread->OnTerminate = [&terminated, i](TThread&) { terminated[i] = true; };
        thread->Start();
        // The creator lets go at once; the running thread keeps itself.
    }
    ASSERT_TRUE(ui_.PumpUntil([&] { return destroyed == count; }));
    EXPECT_EQ(destroyedBeforeOnTerminate, 0);
}

TEST_F(ThreadTest, LastOwnerLettingGoFromInsideExecuteIsSafe) {
    std::shared_ptr<LambdaThread> holder;
    std::atomic<bool> done{false};
    holder = TThread::CreateSuspended<LambdaThread>([&](LambdaThread& self) {
        holder.reset(); // the run's last owner goes; the object must outlive the run
        Sleep(50);
        self.Terminate();
        done = self.Terminated();
    });
    std::weak_ptr<LambdaThread> watch = holder;
    holder->Start();
    ASSERT_TRUE(ui_.PumpUntil([&] { return done && watch.expired(); }));
}

TEST_F(ThreadTest, SuspendedThreadRunsOnlyWhenStarted) {
    std::atomic<int> runs{0};
    auto thread = TThread::CreateSuspended<LambdaThread>([&](LambdaThread&) { ++runs; });
    EXPECT_TRUE(thread->Suspended());
    thread->WaitFor(); // never started: returns at once
    EXPECT_EQ(runs, 0);
    thread->Resume();
    EXPECT_FALSE(thread->Suspended());
    thread->WaitFor();
    EXPECT_EQ(runs, 1);
    thread->Start(); // a second start changes nothing
    thread->WaitFor();
    EXPECT_EQ(runs, 1);
}

TEST_F(ThreadTest, TerminatedBeforeStartSkipsExecuteButStillCallsOnTerminate) {
    std::atomic<int> runs{0};
    TerminateRecord record;
    auto thread = TThread::CreateSuspended<LambdaThread>([&](LambdaThread&) { ++runs; });
    thread->OnTerminate = record.Handler();
    thread->Terminate();
    thread->Start();
    ASSERT_TRUE(ui_.PumpUntil([&] { return record.calls > 0; }));
    thread->WaitFor();
    EXPECT_EQ(runs, 0);
}

TEST_F(ThreadTest, WaitForOnTheUiThreadRunsTheThreadsOwnCallsInsteadOfDeadlocking) {
    TerminateRecord record;
    bool synchronizedRan = false;
    auto thread = TThread::CreateSuspended<LambdaThread>(
        [&](LambdaThread& self) { self.Synchronize([&] { synchronizedRan = IsUiThread(); }); });
    thread->OnTerminate = record.Handler();
    thread->Start();
    thread->WaitFor(); // no pumping: WaitFor itself serves the worker
    EXPECT_TRUE(synchronizedRan);
    EXPECT_EQ(record.calls, 1);
    EXPECT_TRUE(record.onUiThread);
}

TEST_F(ThreadTest, DroppingTheLastOwnerOfARunningThreadTerminatesAndWaits) {
    std::atomic<bool> sawTerminated{false};
    std::atomic<bool> started{false};
    auto thread = TThread::Create<LambdaThread>([&](LambdaThread& self) {
        started = true;
        while (!self.Terminated())
            Sleep(10);
        sawTerminated = true;
    });
    ASSERT_TRUE(ui_.PumpUntil([&] { return started.load(); }));
    thread.reset(); // like freeing a Delphi thread: returns after the run ended
    EXPECT_TRUE(sawTerminated);
}

TEST(ThreadShutdown, ShutDownOrMissingDispatcherReleasesWaitingWorkers) {
    ScopedClockScale fast(1000);
    std::atomic<bool> ran{false};
    std::promise<bool> result;
    std::thread worker;
    {
        TestUiLoop ui;
        worker = std::thread([&] {
            // The loop is never pumped; its shut-down must release this call.
            result.set_value(UiSynchronize([&] { ran = true; }));
        });
        Sleep(50);
    }
    auto answer = result.get_future();
    ASSERT_EQ(answer.wait_for(std::chrono::seconds(20)), std::future_status::ready);
    EXPECT_FALSE(answer.get());
    EXPECT_FALSE(ran);
    worker.join();

    // With no dispatcher at all nothing runs and nothing blocks.
    ASSERT_EQ(CurrentUiDispatcher(), nullptr);
    EXPECT_FALSE(UiSynchronize([&] { ran = true; }));
    EXPECT_FALSE(UiQueue([&] { ran = true; }));
    EXPECT_FALSE(ran);
}

TEST(ThreadShutdown, OnTerminateOfALateWorkerIsDroppedAtShutDown) {
    ScopedClockScale fast(1000);
    TerminateRecord record;
    std::shared_ptr<LambdaThread> thread;
    {
        TestUiLoop ui;
        thread = TThread::CreateSuspended<LambdaThread>([](LambdaThread&) { Sleep(100); });
        thread->OnTerminate = record.Handler();
        thread->Start();
    }
    thread->WaitFor(); // not on a UI thread any more: ends once the call is dropped
    EXPECT_EQ(record.calls, 0);
}

TEST(CriticalSection, IsReentrantAndExcludesOtherThreads) {
    TCriticalSection section;
    auto tryFromOtherThread = [&] {
        return std::async(std::launch::async,
                          [&] {
                              const bool got = section.TryEnter();
                              if (got)
                                  section.Leave();
                              return got;
                          })
            .get();
    };
    {
        CriticalSectionGuard outer(section);
        CriticalSectionGuard inner(section); // the holder may enter again
        EXPECT_FALSE(tryFromOtherThread());
    }
    EXPECT_TRUE(tryFromOtherThread());

    // Left also when the guarded code throws.
    try {
        CriticalSectionGuard guard(section);
        throw std::runtime_error("ten-year step failed");
    } catch (const std::exception&) {
    }
    EXPECT_TRUE(tryFromOtherThread());
}
