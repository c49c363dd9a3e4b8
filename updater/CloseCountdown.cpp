/*
 * Next shows Seconds minus count_ before raising it, so the captions go 5 down to 1 and the sixth
 * call shows 0 and ends.
 */
#include "updater/CloseCountdown.h"

#include "platform/Text.h"

namespace korim::liveup {

CloseCountdown::Tick CloseCountdown::Next(bool packageStarted) {
    Tick tick;
    tick.caption = "在线升级    (" + IntToStr(Seconds - count_) + "秒后自动关闭窗口)";
    tick.end = count_ >= Seconds || packageStarted;
    if (!tick.end)
        ++count_;
    return tick;
}

} // namespace korim::liveup
