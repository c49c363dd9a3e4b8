#pragma once
// A value that report threads read while the user-interface thread may rewrite
// it (settings saved from a dialog, the current report's inputs, a process-wide
// hook). Readers get a copy, so nobody holds a reference into a value that is
// being replaced.
#include <mutex>
#include <utility>

namespace korim {

template <typename T> class Guarded {
public:
    Guarded() = default;
    explicit Guarded(T value) : value_(std::move(value)) {}
    Guarded(const Guarded&) = delete;
    Guarded& operator=(const Guarded&) = delete;

    T Get() const {
        std::lock_guard<std::mutex> lock(mutex_);
        return value_;
    }
    void Set(T value) {
        std::lock_guard<std::mutex> lock(mutex_);
        value_ = std::move(value);
    }
    // Puts `value` in and returns the one it replaced, in one step: installing a
    // hook hands back the hook before, which the installer puts back later.
    T Exchange(T value) {
        std::lock_guard<std::mutex> lock(mutex_);
        std::swap(value_, value);
        return value;
    }
    // Changes the value in place under the lock (e.g. clearing a list).
    template <typename F> void Update(F&& change) {
        std::lock_guard<std::mutex> lock(mutex_);
        change(value_);
    }

private:
    mutable std::mutex mutex_;
    T value_{};
};

} // namespace korim
