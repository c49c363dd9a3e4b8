/*
 * Checks the close countdown: each Next call gives a caption counting seconds down from five and
 * an end flag, and passing true ends the countdown at that call.
 */
#include "updater/CloseCountdown.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace korim::liveup {
namespace {

TEST(CloseCountdownTest, CountsFiveDownToZeroAndEndsOnTheSixthTick) {
    CloseCountdown countdown;
    std::vector<std::string> captions;
    for (int tick = 0; tick < 6; ++tick) {
        const CloseCountdown::Tick t = countdown.Next(false);
        captions.push_back(t.caption);
        // Six ticks show 5 through 0, so only the last, tick 5, may end.
        EXPECT_EQ(t.end, tick == 5) << tick;
    }
    EXPECT_EQ(captions.front(), "在线升级    (5秒后自动关闭窗口)");
    EXPECT_EQ(captions.back(), "在线升级    (0秒后自动关闭窗口)");
    EXPECT_EQ(captions[2], "在线升级    (3秒后自动关闭窗口)");
}

TEST(CloseCountdownTest, AStartedPackageEndsAtTheNextTick) {
    CloseCountdown countdown;
    EXPECT_FALSE(countdown.Next(false).end);
    // The first call showed 5; true ends the countdown here while the caption still steps to 4.
    const CloseCountdown::Tick t = countdown.Next(true);
    EXPECT_TRUE(t.end);
    EXPECT_EQ(t.caption, "在线升级    (4秒后自动关闭窗口)");
}

} // namespace
} // namespace korim::liveup
