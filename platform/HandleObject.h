#pragma once
// Waitable objects that the request routines make around single requests. They
// live inside this process: a named mutex is shared by name within it only.
// Every wait goes through the platform clock.
#include <cstdint>
#include <memory>
#include <string>

namespace korim {

enum class TWaitResult { wrSignaled = 0, wrTimeout = 1, wrAbandoned = 2, wrError = 3 };

// A wait without a limit.
inline constexpr uint32_t WaitInfinite = 0xFFFFFFFF;

// The error a wait on a closed or missing object keeps in LastError.
inline constexpr uint32_t ErrorInvalidHandle = 6;

namespace detail {
struct WaitableObject;
}

class THandleObjectEx {
public:
    virtual ~THandleObjectEx(); // closes the handle
    THandleObjectEx(const THandleObjectEx&) = delete;
    THandleObjectEx& operator=(const THandleObjectEx&) = delete;

    virtual void Acquire() {}
    virtual void Release() {}

    // Waits up to timeoutMs of clock time (WaitInfinite: no limit). A failed
    // wait keeps its error in LastError.
    TWaitResult WaitFor(uint32_t timeoutMs);

    const std::shared_ptr<detail::WaitableObject>& Handle() const { return handle_; }
    uint32_t LastError() const { return lastError_; }

protected:
    THandleObjectEx() = default;
    std::shared_ptr<detail::WaitableObject> handle_;
    uint32_t lastError_ = 0;
};

// A mutex as the system's: the owning thread may wait on it again (it counts),
// Release by another thread does nothing, and a thread that ends while owning
// it leaves it abandoned (the next wait returns wrAbandoned and owns it).
//
// The request routines make a fresh unnamed mutex for each attempt and wait on
// it before posting. Nobody else can see that mutex, so the wait always
// succeeds at once: requests of different threads never wait for each other,
// and the section workers of a run keep asking the service side by side. One
// shared mutex would queue every request of the process behind the slowest.
class TMutex : public THandleObjectEx {
public:
    // The security attributes mean nothing inside one process and are not
    // used. An empty name makes an unnamed mutex; a name already in use opens
    // that mutex and ignores initialOwner.
    TMutex(const void* securityAttributes, bool initialOwner, const std::string& name);
    void Release() override;
};

// Releases a mutex the scope owns on every way out of it.
class MutexHold {
public:
    explicit MutexHold(TMutex& mutex) : mutex_(mutex) {}
    ~MutexHold() { mutex_.Release(); }
    MutexHold(const MutexHold&) = delete;
    MutexHold& operator=(const MutexHold&) = delete;

private:
    TMutex& mutex_;
};

} // namespace korim
