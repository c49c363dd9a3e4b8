#pragma once
// Requests a stand-in's handler holds unanswered until the test releases
// them: a service that has taken a request and says nothing. The handler
// keeps its own share (a std::shared_ptr), so a held answer may still wake
// after the test's end.
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <optional>

namespace korim::test {

class HeldRequests {
public:
    using Clock = std::chrono::steady_clock;

    // Called by the handler: waits until Release.
    void Hold() {
        std::unique_lock<std::mutex> lock(mutex_);
        ++held_;
        if (!first_)
            first_ = Clock::now();
        released_.wait(lock, [this] { return open_; });
    }
    // Every held request goes on, and every later one is not held.
    void Release() {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            open_ = true;
        }
        released_.notify_all();
    }
    // The requests held so far, and when the first came (real time).
    int Held() {
        std::lock_guard<std::mutex> lock(mutex_);
        return held_;
    }
    std::optional<Clock::time_point> FirstHeldAt() {
        std::lock_guard<std::mutex> lock(mutex_);
        return first_;
    }

private:
    std::mutex mutex_;
    std::condition_variable released_;
    bool open_ = false;
    int held_ = 0;
    std::optional<Clock::time_point> first_;
};

} // namespace korim::test
