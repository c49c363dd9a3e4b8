#pragma once
// The line of background usage events: each is posted on its own thread once
// the one handed over before it is over, so the sign-in reaches the service
// before the online check however long either takes. The line owns the posts
// until their turn is over, so none outlives the program's end unnoticed.
#include "platform/Thread.h"

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

namespace korim {

class UsageLine {
public:
    UsageLine() = default;
    // Stops what is still in the line.
    ~UsageLine();
    UsageLine(const UsageLine&) = delete;
    UsageLine& operator=(const UsageLine&) = delete;

    // Makes the post of the next turn (numbered from 1) with make, which gets
    // that turn, and keeps it; the caller starts its thread.
    void HandOver(const std::function<std::shared_ptr<TThread>(uint64_t turn)>& make);

    // On the post's thread: waits until the turn before it is over, then
    // sends unless the post was stopped meanwhile. The turn is over however
    // this ends.
    void TakeTurn(uint64_t turn, const TThread& post, const std::function<void()>& send);

    // The turn is over without its post (a thread that could not start): the
    // next may go.
    void TurnOver(uint64_t turn);

    // Waits on the program's clock, at most ms, until every turn handed over
    // so far is over; true when none is left. 0 only looks.
    bool Wait(int64_t ms);

    // Stops the posts still in the line where they stand (the poster asks
    // nothing more) and returns once their threads are over, with their
    // turns over: begun or not, they hold no later post.
    void Stop();

private:
    struct Entry {
        uint64_t turn;
        std::shared_ptr<TThread> post;
    };

    std::vector<Entry> TakeOver();

    std::mutex mutex_;
    std::condition_variable changed_;
    uint64_t handedOver_ = 0;
    uint64_t over_ = 0;
    // In turn order.
    std::vector<Entry> posts_;
};

} // namespace korim
