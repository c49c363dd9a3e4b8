#include "client/UsageLine.h"

#include "platform/Thread.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

namespace korim {
namespace {

// The turns the posts of a line sent, in the order they sent them.
class Sent {
public:
    void Add(uint64_t turn) {
        std::lock_guard<std::mutex> lock(mutex_);
        turns_.push_back(turn);
    }
    std::vector<uint64_t> Turns() const {
        std::lock_guard<std::mutex> lock(mutex_);
        return turns_;
    }

private:
    mutable std::mutex mutex_;
    std::vector<uint64_t> turns_;
};

// A post that sends its turn when the line lets it.
class Post : public TThread {
public:
    Post(UsageLine& line, uint64_t turn, Sent& sent) : line_(line), turn_(turn), sent_(sent) {}

protected:
    void Execute() override {
        line_.TakeTurn(turn_, *this, [this] { sent_.Add(turn_); });
    }

private:
    UsageLine& line_;
    const uint64_t turn_;
    Sent& sent_;
};

// Hands a post over to the line; its thread is not started.
std::shared_ptr<TThread> HandOver(UsageLine& line, Sent& sent) {
    std::shared_ptr<TThread> post;
    line.HandOver([&](uint64_t turn) {
        post = TThread::CreateSuspended<Post>(line, turn, sent);
        return post;
    });
    return post;
}

// Bounds a wait that a line which holds its turns would never end.
constexpr int64_t HangMs = 60000;

TEST(UsageLineTest, ThePostsSendInTheOrderTheyWereHandedOver) {
    Sent sent;
    UsageLine line;
    std::vector<std::shared_ptr<TThread>> posts;
    for (int i = 0; i < 3; ++i)
        posts.push_back(HandOver(line, sent));
    EXPECT_FALSE(line.Wait(0));
    // The last one's thread begins first.
    for (auto post = posts.rbegin(); post != posts.rend(); ++post)
        (*post)->Start();
    ASSERT_TRUE(line.Wait(HangMs));
    EXPECT_EQ(sent.Turns(), (std::vector<uint64_t>{1, 2, 3}));
}

// The program's end, or a test's, stops the line while its posts' threads
// have not begun yet: such a post never takes its turn, so the stop ends it,
// and the next post handed over sends.
TEST(UsageLineTest, AStopEndsTheTurnsOfPostsWhoseThreadsNeverBegan) {
    Sent sent;
    UsageLine line;
    const std::shared_ptr<TThread> first = HandOver(line, sent);
    const std::shared_ptr<TThread> second = HandOver(line, sent);
    line.Stop();
    ASSERT_TRUE(line.Wait(0));

    const std::shared_ptr<TThread> next = HandOver(line, sent);
    next->Start();
    EXPECT_TRUE(line.Wait(HangMs));
    EXPECT_EQ(sent.Turns(), std::vector<uint64_t>{3});
}

} // namespace
} // namespace korim
