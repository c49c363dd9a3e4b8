#pragma once
// Worker threads, the UI thread's call queue and critical sections.
//
// One UI dispatcher per process runs calls on the UI thread: Qt's event loop in
// the programs, a loop the test pumps in tests (PumpedDispatcher). Workers hand
// it calls with UiSynchronize (waits) or UiQueue (does not wait).
//
// Ending the program never deadlocks on these calls: a dispatcher that is shut
// down (or absent) refuses new calls and drops the ones still queued without
// running them; a worker waiting in UiSynchronize then returns false.
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace korim {

namespace detail {
struct SyncCall;
}

class UiDispatcher {
public:
    virtual ~UiDispatcher() = default;
    // Queues a call for the UI thread. False when the dispatcher is shut down;
    // the call is then destroyed without running.
    virtual bool Post(std::function<void()> call) = 0;
    virtual bool IsUiThread() const = 0;
};

// Installs the process's dispatcher (nullptr: none); returns the one before.
std::shared_ptr<UiDispatcher> SetUiDispatcher(std::shared_ptr<UiDispatcher> dispatcher);
std::shared_ptr<UiDispatcher> CurrentUiDispatcher();
// True on the UI thread of the current dispatcher; false when none is installed.
bool IsUiThread();

// Runs fn on the UI thread and waits until it ran; on the UI thread it runs at
// once. An exception of fn is thrown again here. False when no dispatcher ran it
// (none installed, or shut down): fn did not run.
bool UiSynchronize(std::function<void()> fn);
// The same, waiting at most ms of clock time for the UI thread to take the
// call: when it has not begun by then it never runs, and the answer is false.
// A call the UI thread has begun is waited for to its end.
bool UiSynchronizeFor(int64_t ms, std::function<void()> fn);
// Runs fn on the UI thread later, without waiting (on the UI thread: at once).
// An exception of fn ends that call only (the original's application hook
// showed and recorded nothing). False when refused.
bool UiQueue(std::function<void()> fn);

// The dispatcher of tests and headless loops: calls wait in a queue until the UI
// thread (the thread that created it) pumps them.
class PumpedDispatcher : public UiDispatcher {
public:
    PumpedDispatcher();
    ~PumpedDispatcher() override; // shuts down
    PumpedDispatcher(const PumpedDispatcher&) = delete;
    PumpedDispatcher& operator=(const PumpedDispatcher&) = delete;

    bool Post(std::function<void()> call) override;
    bool IsUiThread() const override;

    // Runs the calls queued so far; returns how many ran. UI thread only.
    size_t RunPending();
    // Runs calls as they come until done() holds; false when realLimit passed
    // first. The limit is real time, untouched by the clock scale: it guards a
    // test against a hang and is not one of the program's pauses. UI thread only.
    bool PumpUntil(const std::function<bool()>& done, std::chrono::milliseconds realLimit);
    // Drops the queued calls and refuses new ones.
    void Shutdown();

private:
    std::thread::id uiThread_;
    mutable std::mutex mutex_;
    std::condition_variable posted_;
    std::deque<std::function<void()>> calls_;
    bool shutDown_ = false;
};

// Stand-in for Delphi's TThread. Derive, override Execute, and create through
// Create / CreateSuspended, which hand out shared ownership:
//  - FreeOnTerminate (set before Start): the running thread owns itself until
//    OnTerminate ran, so its creator may drop every reference at once.
//  - Otherwise the owners keep it; dropping the last reference while it runs
//    terminates it and waits for its end, as freeing a Delphi thread did.
//  - When the last reference goes inside the run itself, the object lives on
//    until the run has ended.
// After Execute ends, normally or by an exception (caught and kept as
// FatalException), OnTerminate runs on the UI thread; the worker waits for it
// (a shut-down dispatcher drops it). Terminated before Start, the thread skips
// Execute but still calls OnTerminate.
class TThread : public std::enable_shared_from_this<TThread> {
public:
    template <typename T, typename... Args> static std::shared_ptr<T> Create(Args&&... args) {
        std::shared_ptr<T> thread = CreateSuspended<T>(std::forward<Args>(args)...);
        thread->Start();
        return thread;
    }
    template <typename T, typename... Args>
    static std::shared_ptr<T> CreateSuspended(Args&&... args) {
        return std::shared_ptr<T>(new T(std::forward<Args>(args)...), &Release);
    }

    virtual ~TThread();
    TThread(const TThread&) = delete;
    TThread& operator=(const TThread&) = delete;

    // Starts Execute; later calls do nothing. Resume is the original's name.
    void Start();
    void Resume() { Start(); }
    bool Suspended() const;

    void Terminate();
    bool Terminated() const;

    // Waits until Execute and OnTerminate are over; returns at once for a thread
    // that never started. On the UI thread it runs this thread's pending
    // Synchronize calls (OnTerminate among them) while it waits, so it cannot
    // deadlock with them. Not from the thread itself (throws std::logic_error).
    void WaitFor();
    // True once Execute and OnTerminate are over.
    bool Finished() const;

    void SetFreeOnTerminate(bool on);

    // Runs on the UI thread after Execute (sender: this thread). Set it before
    // Start or inside Execute.
    std::function<void(TThread& sender)> OnTerminate;

    // The message of the exception that ended Execute; "" when none did.
    std::string FatalException() const;

    // The TThread whose Execute runs on the calling thread, or nullptr.
    static TThread* CurrentThread();

    // Whether the thread is waiting for the UI thread to run a call of its.
    bool WaitsForUiThread() const;

protected:
    TThread();
    virtual void Execute() = 0;
    // UiSynchronize / UiQueue on behalf of this thread. A queued call keeps the
    // thread object alive until it ran or was dropped.
    bool Synchronize(std::function<void()> fn);
    bool Queue(std::function<void()> fn);

private:
    friend bool UiSynchronizeFor(int64_t ms, std::function<void()> fn);

    static void Release(TThread* thread);
    void Run(std::shared_ptr<TThread> self);
    void Join();
    void AddPendingSync(const std::shared_ptr<detail::SyncCall>& call);
    void RemovePendingSync(const std::shared_ptr<detail::SyncCall>& call);

    mutable std::mutex mutex_;
    std::condition_variable changed_;
    std::thread thread_;
    std::thread::id workerId_;
    std::mutex joinMutex_;
    bool started_ = false;
    bool finished_ = false;
    bool deleteWhenDone_ = false;
    std::atomic<bool> terminated_{false};
    bool freeOnTerminate_ = false;
    std::string fatalException_;
    std::vector<std::shared_ptr<detail::SyncCall>> pendingSyncs_;
};

// Windows critical section: re-entrant for the thread that holds it.
class TCriticalSection {
public:
    void Enter() { mutex_.lock(); }
    void Leave() { mutex_.unlock(); }
    bool TryEnter() { return mutex_.try_lock(); }

private:
    std::recursive_mutex mutex_;
};

// Holds a critical section for a scope (left also on an exception).
class CriticalSectionGuard {
public:
    explicit CriticalSectionGuard(TCriticalSection& section) : section_(section) {
        section_.Enter();
    }
    ~CriticalSectionGuard() { section_.Leave(); }
    CriticalSectionGuard(const CriticalSectionGuard&) = delete;
    CriticalSectionGuard& operator=(const CriticalSectionGuard&) = delete;

private:
    TCriticalSection& section_;
};

} // namespace korim
