/*
 * Implements in-process waitable mutexes that follow the system's ownership rules. Each TMutex
 * holds a shared MutexObject, and named ones are found through a process-wide map of weak
 * pointers, so a name lasts only as long as some handle keeps its object. MutexObject::Wait lets
 * the owner take the mutex again and counts each take. Each thread keeps a thread_local list of
 * the mutexes it owns, and that list's destructor at thread end marks them abandoned, so the next
 * waiter gets wrAbandoned.
 */
#include "platform/HandleObject.h"

#include "platform/Clock.h"

#include <condition_variable>
#include <map>
#include <mutex>
#include <thread>
#include <vector>

namespace korim {

namespace detail {

struct WaitableObject {
    virtual ~WaitableObject() = default;
    // timeoutMs as WaitFor takes it (WaitInfinite: no limit).
    virtual TWaitResult Wait(uint32_t timeoutMs) = 0;
};

} // namespace detail

namespace {

struct MutexObject;

// The mutexes a thread owns, so that its end can leave them abandoned.
struct OwnedMutexes {
    std::thread::id thread = std::this_thread::get_id();
    // Weak pointers mean the list never keeps a mutex alive; entries whose mutex is gone are
    // skipped at thread end and pruned by Release.
    std::vector<std::weak_ptr<MutexObject>> owned;
    ~OwnedMutexes();
};

thread_local OwnedMutexes ownedByThisThread;

struct MutexObject : detail::WaitableObject, std::enable_shared_from_this<MutexObject> {
    std::mutex mutex;
    std::condition_variable released;
    std::thread::id owner; // default id: nobody
    int count = 0;
    bool abandoned = false;

    // Caller holds the lock and the mutex is free or ours.
    void TakeLocked() {
        // Only the first take records the owner and the list entry; a nested take by the owner
        // just counts, so two Waits need two Releases before another thread gets in.
        if (count++ == 0) {
            owner = std::this_thread::get_id();
            ownedByThisThread.owned.push_back(weak_from_this());
        }
    }

    TWaitResult Wait(uint32_t timeoutMs) override {
        const std::thread::id me = std::this_thread::get_id();
        const auto isFree = [&] { return count == 0 || owner == me; };
        std::unique_lock lock(mutex);
        if (timeoutMs == WaitInfinite) {
            // In long stretches of clock time, so the limit never overflows.
            constexpr uint32_t stretchMs = 3600000;
            while (!korim::WaitFor(released, lock, stretchMs, isFree)) {
            }
        } else if (!korim::WaitFor(released, lock, timeoutMs, isFree)) {
            return TWaitResult::wrTimeout;
        }
        TakeLocked();
        // The abandonment is reported once, to the waiter that takes the mutex over; that waiter
        // then owns it with a count of 1 like any other.
        if (abandoned) {
            abandoned = false;
            return TWaitResult::wrAbandoned;
        }
        return TWaitResult::wrSignaled;
    }

    void Release() {
        {
            std::lock_guard lock(mutex);
            // A release by a thread that does not own the mutex, or of a free mutex, changes
            // nothing.
            if (count == 0 || owner != std::this_thread::get_id())
                return;
            if (--count > 0)
                return;
            owner = std::thread::id();
        }
        // The thread's list is pruned outside the object's lock, dropping this mutex and any
        // expired entries.
        std::erase_if(ownedByThisThread.owned, [this](const std::weak_ptr<MutexObject>& w) {
            auto held = w.lock();
            return !held || held.get() == this;
        });
        released.notify_all();
    }

    // The owning thread ended without releasing.
    void Abandon(std::thread::id thread) {
        {
            std::lock_guard lock(mutex);
            if (count == 0 || owner != thread)
                return;
            // The whole count is dropped, however many nested takes the ended thread made.
            count = 0;
            owner = std::thread::id();
            abandoned = true;
        }
        released.notify_all();
    }
};

OwnedMutexes::~OwnedMutexes() {
    for (const std::weak_ptr<MutexObject>& w : owned) {
        if (auto m = w.lock())
            m->Abandon(thread);
    }
}

// Named mutexes of the process.
std::mutex namesMutex;
// Entries are weak, so the map never keeps a mutex alive; expired entries are swept each time a
// named TMutex is made.
std::map<std::string, std::weak_ptr<MutexObject>> namedMutexes;

} // namespace

THandleObjectEx::~THandleObjectEx() = default;

TWaitResult THandleObjectEx::WaitFor(uint32_t timeoutMs) {
    if (!handle_) {
        lastError_ = ErrorInvalidHandle;
        return TWaitResult::wrError;
    }
    return handle_->Wait(timeoutMs);
}

TMutex::TMutex(const void* /*securityAttributes*/, bool initialOwner, const std::string& name) {
    std::shared_ptr<MutexObject> object;
    bool created = true;
    if (!name.empty()) {
        std::lock_guard lock(namesMutex);
        std::weak_ptr<MutexObject>& slot = namedMutexes[name];
        object = slot.lock();
        // created is false when a live object already has the name, and then the initialOwner
        // branch below is skipped.
        created = !object;
        if (created) {
            object = std::make_shared<MutexObject>();
            slot = object;
        }
        std::erase_if(namedMutexes, [](const auto& entry) { return entry.second.expired(); });
    } else {
        object = std::make_shared<MutexObject>();
    }
    if (created && initialOwner) {
        std::lock_guard lock(object->mutex);
        object->TakeLocked();
    }
    handle_ = std::move(object);
}

void TMutex::Release() {
    if (handle_)
        static_cast<MutexObject*>(handle_.get())->Release();
}

} // namespace korim
