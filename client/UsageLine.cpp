#include "client/UsageLine.h"

#include "platform/Clock.h"

#include <algorithm>
#include <iterator>

namespace korim {

namespace {

// Ends the turn however its post ends.
struct TurnEnd {
    UsageLine& line;
    uint64_t turn;
    ~TurnEnd() { line.TurnOver(turn); }
};

} // namespace

UsageLine::~UsageLine() {
    Stop();
}

void UsageLine::HandOver(const std::function<std::shared_ptr<TThread>(uint64_t turn)>& make) {
    std::vector<Entry> over;
    std::lock_guard<std::mutex> lock(mutex_);
    over = TakeOver();
    // Made under the lock, so the posts are kept in the order of their turns.
    std::shared_ptr<TThread> post = make(handedOver_ + 1);
    posts_.push_back({++handedOver_, std::move(post)});
}

void UsageLine::TakeTurn(uint64_t turn, const TThread& post, const std::function<void()>& send) {
    const TurnEnd end{*this, turn};
    {
        std::unique_lock<std::mutex> lock(mutex_);
        changed_.wait(lock, [&] { return over_ + 1 >= turn || post.Terminated(); });
    }
    if (!post.Terminated())
        send();
}

void UsageLine::TurnOver(uint64_t turn) {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        over_ = std::max(over_, turn);
    }
    changed_.notify_all();
}

bool UsageLine::Wait(int64_t ms) {
    std::vector<Entry> over;
    std::unique_lock<std::mutex> lock(mutex_);
    const bool done = WaitFor(changed_, lock, ms, [&] { return over_ >= handedOver_; });
    over = TakeOver();
    return done;
}

void UsageLine::Stop() {
    std::vector<Entry> stopped;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stopped.swap(posts_);
        // The poster's stop flag: its attempt and its pauses end at once.
        for (Entry& entry : stopped)
            entry.post->Terminate();
    }
    changed_.notify_all();
    if (stopped.empty())
        return;
    const uint64_t last = stopped.back().turn;
    // Letting go of each post waits for its thread's end.
    stopped.clear();
    // A post stopped before its thread began never takes its turn: the stop
    // ends the turns of all it stopped, so the next event handed over goes.
    TurnOver(last);
}

// The posts whose turn is over, out of the line (lock held). Their threads
// end in moments; the caller lets go of them after the lock.
std::vector<UsageLine::Entry> UsageLine::TakeOver() {
    std::vector<Entry> over;
    const auto still = std::stable_partition(posts_.begin(), posts_.end(),
                                             [&](const Entry& e) { return e.turn > over_; });
    std::move(still, posts_.end(), std::back_inserter(over));
    posts_.erase(still, posts_.end());
    return over;
}

} // namespace korim
