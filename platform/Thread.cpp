#include "platform/Thread.h"

#include "platform/Clock.h"
#include "platform/Guarded.h"

#include <algorithm>
#include <exception>
#include <stdexcept>

namespace korim {

namespace {

Guarded<std::shared_ptr<UiDispatcher>>& Slot() {
    static Guarded<std::shared_ptr<UiDispatcher>> slot;
    return slot;
}

thread_local TThread* currentThread = nullptr;

} // namespace

// One call handed to the UI thread by a waiting worker. It runs at most once:
// from the dispatcher's queue or, when the UI thread waits for that worker, from
// TThread::WaitFor. Destroying the queued copy unrun releases the worker.
namespace detail {
struct SyncCall {
    enum class State { Pending, Running, Ran, Dropped };

    std::mutex mutex;
    std::condition_variable settled;
    std::function<void()> fn;
    State state = State::Pending;
    std::exception_ptr error;

    void RunOnce() {
        std::function<void()> f = Take(State::Running);
        if (!f)
            return;
        std::exception_ptr e;
        try {
            f();
        } catch (...) {
            e = std::current_exception();
        }
        f = nullptr; // lets go of what the call captured before the worker goes on
        Settle(State::Ran, std::move(e));
    }

    void Drop() {
        if (std::function<void()> f = Take(State::Dropped)) {
            f = nullptr;
            Settle(State::Dropped, nullptr);
        }
    }

    // The call, when nobody has taken it yet (empty otherwise).
    std::function<void()> Take(State next) {
        std::lock_guard<std::mutex> lock(mutex);
        if (state != State::Pending)
            return nullptr;
        state = next;
        return std::move(fn);
    }

    void Settle(State end, std::exception_ptr e) {
        {
            std::lock_guard<std::mutex> lock(mutex);
            error = std::move(e);
            state = end;
        }
        settled.notify_all();
    }

    // True when the call ran; its exception, if any, goes to `thrown`. With a
    // bound (ms >= 0), a call not begun within ms of clock time is dropped.
    bool Wait(std::exception_ptr& thrown, int64_t ms = -1) {
        std::unique_lock<std::mutex> lock(mutex);
        const auto over = [this] { return state == State::Ran || state == State::Dropped; };
        if (ms < 0) {
            settled.wait(lock, over);
        } else if (!WaitFor(settled, lock, ms, [&] { return state != State::Pending; })) {
            state = State::Dropped;
            std::function<void()> unrun = std::move(fn);
            lock.unlock();
            return false; // what the call captured goes here, on this thread
        } else {
            settled.wait(lock, over);
        }
        thrown = std::move(error); // the exception then lives on the waiting thread only
        return state == State::Ran;
    }
};
} // namespace detail

namespace {

// The queued form of a SyncCall; when the last copy dies unrun, the call is dropped.
struct SyncTicket {
    explicit SyncTicket(std::shared_ptr<detail::SyncCall> c) : call(std::move(c)) {}
    ~SyncTicket() { call->Drop(); }
    std::shared_ptr<detail::SyncCall> call;
};

} // namespace

std::shared_ptr<UiDispatcher> SetUiDispatcher(std::shared_ptr<UiDispatcher> dispatcher) {
    return Slot().Exchange(std::move(dispatcher));
}

std::shared_ptr<UiDispatcher> CurrentUiDispatcher() {
    return Slot().Get();
}

bool IsUiThread() {
    const std::shared_ptr<UiDispatcher> dispatcher = CurrentUiDispatcher();
    return dispatcher && dispatcher->IsUiThread();
}

bool UiSynchronize(std::function<void()> fn) {
    return UiSynchronizeFor(-1, std::move(fn));
}

bool UiSynchronizeFor(int64_t ms, std::function<void()> fn) {
    std::shared_ptr<UiDispatcher> dispatcher = CurrentUiDispatcher();
    if (!dispatcher || !fn)
        return false;
    if (dispatcher->IsUiThread()) {
        fn();
        return true;
    }
    auto call = std::make_shared<detail::SyncCall>();
    call->fn = std::move(fn);
    TThread* thread = TThread::CurrentThread();
    if (thread)
        thread->AddPendingSync(call);
    dispatcher->Post([ticket = std::make_shared<SyncTicket>(call)] { ticket->call->RunOnce(); });
    dispatcher.reset(); // a dispatcher being replaced must not wait for this worker
    std::exception_ptr thrown;
    const bool ran = call->Wait(thrown, ms);
    if (thread)
        thread->RemovePendingSync(call);
    if (thrown)
        std::rethrow_exception(thrown);
    return ran;
}

bool UiQueue(std::function<void()> fn) {
    std::shared_ptr<UiDispatcher> dispatcher = CurrentUiDispatcher();
    if (!dispatcher)
        return false;
    auto guarded = [fn = std::move(fn)] {
        try {
            fn();
        } catch (...) {
        }
    };
    if (dispatcher->IsUiThread()) {
        guarded();
        return true;
    }
    return dispatcher->Post(std::move(guarded));
}

// --- PumpedDispatcher ---

PumpedDispatcher::PumpedDispatcher() : uiThread_(std::this_thread::get_id()) {}

PumpedDispatcher::~PumpedDispatcher() {
    Shutdown();
}

bool PumpedDispatcher::Post(std::function<void()> call) {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (shutDown_)
            return false;
        calls_.push_back(std::move(call));
    }
    posted_.notify_all();
    return true;
}

bool PumpedDispatcher::IsUiThread() const {
    return std::this_thread::get_id() == uiThread_;
}

size_t PumpedDispatcher::RunPending() {
    if (!IsUiThread())
        throw std::logic_error("PumpedDispatcher pumped outside its UI thread");
    std::deque<std::function<void()>> batch;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        batch.swap(calls_);
    }
    for (std::function<void()>& call : batch) {
        // An escaping exception ends only its own call, as in the programs' event loop.
        try {
            call();
        } catch (...) {
        }
        call = nullptr;
    }
    return batch.size();
}

bool PumpedDispatcher::PumpUntil(const std::function<bool()>& done,
                                 std::chrono::milliseconds realLimit) {
    using Steady = std::chrono::steady_clock;
    const Steady::time_point deadline = Steady::now() + realLimit;
    // Conditions that workers change without posting a call are polled this often.
    constexpr std::chrono::milliseconds poll(1);
    for (;;) {
        RunPending();
        if (done())
            return true;
        const Steady::time_point now = Steady::now();
        if (now >= deadline)
            return false;
        std::unique_lock<std::mutex> lock(mutex_);
        posted_.wait_for(lock, std::min<Steady::duration>(deadline - now, poll),
                         [this] { return !calls_.empty(); });
    }
}

void PumpedDispatcher::Shutdown() {
    std::deque<std::function<void()>> dropped;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        shutDown_ = true;
        dropped.swap(calls_);
    }
    // `dropped` dies here, outside the lock: waiting workers are released.
}

// --- TThread ---

TThread::TThread() = default;

TThread::~TThread() {
    // Release has already waited, unless this runs on the worker itself.
    if (thread_.joinable()) {
        if (thread_.get_id() == std::this_thread::get_id())
            thread_.detach();
        else
            thread_.join();
    }
}

void TThread::Release(TThread* thread) {
    {
        std::lock_guard<std::mutex> lock(thread->mutex_);
        if (thread->started_ && thread->workerId_ == std::this_thread::get_id() &&
            !thread->finished_) {
            // The last owner let go from inside the run: the run ends by deleting it.
            thread->deleteWhenDone_ = true;
            return;
        }
    }
    if (!thread->Finished()) {
        thread->Terminate();
        thread->WaitFor();
    }
    delete thread;
}

void TThread::Start() {
    std::lock_guard<std::mutex> lock(mutex_);
    if (started_)
        return;
    std::shared_ptr<TThread> self;
    if (freeOnTerminate_) {
        self = weak_from_this().lock();
        if (!self)
            throw std::logic_error("a FreeOnTerminate thread must come from TThread::Create");
    }
    started_ = true;
    thread_ = std::thread(&TThread::Run, this, std::move(self));
    workerId_ = thread_.get_id();
}

bool TThread::Suspended() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return !started_;
}

void TThread::Terminate() {
    terminated_ = true;
}

bool TThread::Terminated() const {
    return terminated_;
}

void TThread::Run(std::shared_ptr<TThread> self) {
    currentThread = this;
    if (!Terminated()) {
        std::string fatal;
        try {
            Execute();
        } catch (const std::exception& e) {
            fatal = e.what();
            if (fatal.empty())
                fatal = "exception";
        } catch (...) {
            fatal = "unknown exception";
        }
        std::lock_guard<std::mutex> lock(mutex_);
        fatalException_ = fatal;
    }
    if (OnTerminate) {
        try {
            Synchronize([this] { OnTerminate(*this); });
        } catch (...) {
        }
    }
    currentThread = nullptr;
    bool deleteSelf;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        finished_ = true;
        deleteSelf = deleteWhenDone_;
    }
    changed_.notify_all();
    // Whoever waits joins this thread before the object can go, so it stays
    // valid up to here; after the next lines it may be gone.
    if (deleteSelf)
        delete this;
    else
        self.reset();
}

void TThread::WaitFor() {
    const bool onUiThread = korim::IsUiThread();
    {
        std::unique_lock<std::mutex> lock(mutex_);
        if (!started_)
            return;
        if (workerId_ == std::this_thread::get_id())
            throw std::logic_error("TThread::WaitFor called by the thread itself");
        while (!finished_) {
            if (onUiThread && !pendingSyncs_.empty()) {
                std::shared_ptr<detail::SyncCall> call = pendingSyncs_.front();
                pendingSyncs_.erase(pendingSyncs_.begin());
                lock.unlock();
                call->RunOnce();
                lock.lock();
                continue;
            }
            changed_.wait(lock);
        }
    }
    Join();
}

void TThread::Join() {
    std::lock_guard<std::mutex> lock(joinMutex_);
    if (thread_.joinable() && thread_.get_id() != std::this_thread::get_id())
        thread_.join();
}

bool TThread::Finished() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return finished_;
}

void TThread::SetFreeOnTerminate(bool on) {
    std::lock_guard<std::mutex> lock(mutex_);
    freeOnTerminate_ = on;
}

std::string TThread::FatalException() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return fatalException_;
}

TThread* TThread::CurrentThread() {
    return currentThread;
}

bool TThread::Synchronize(std::function<void()> fn) {
    return UiSynchronize(std::move(fn));
}

bool TThread::Queue(std::function<void()> fn) {
    std::shared_ptr<TThread> self = weak_from_this().lock();
    return UiQueue([self = std::move(self), fn = std::move(fn)] { fn(); });
}

void TThread::AddPendingSync(const std::shared_ptr<detail::SyncCall>& call) {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        pendingSyncs_.push_back(call);
    }
    changed_.notify_all();
}

bool TThread::WaitsForUiThread() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return !pendingSyncs_.empty();
}

void TThread::RemovePendingSync(const std::shared_ptr<detail::SyncCall>& call) {
    std::lock_guard<std::mutex> lock(mutex_);
    pendingSyncs_.erase(std::remove(pendingSyncs_.begin(), pendingSyncs_.end(), call),
                        pendingSyncs_.end());
}

} // namespace korim
