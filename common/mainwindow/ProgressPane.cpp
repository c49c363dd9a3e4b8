/*
 * Holds a status-bar percent and a visibility flag in atomics. StepIfBelow and RaiseTo use
 * compare-exchange loops, so a step is never lost between a check and a store. Every successful
 * change calls the handler synchronously on the changing thread.
 */
#include "common/mainwindow/ProgressPane.h"

#include <utility>

namespace korim {

void TProgressPane::SetPercent(int percent) {
    // The cast wraps values outside 0..65535; for example, -1 is stored as 65535.
    percent_.store(static_cast<uint16_t>(percent));
    Changed();
}

bool TProgressPane::StepIfBelow(int limit) {
    uint16_t current = percent_.load();
    // When compare_exchange_weak fails, it reloads current, so the limit check runs again on the
    // fresh value. With limit 100 and current 99, the call stores 100 and returns true; the next
    // call returns false.
    do {
        if (current >= limit)
            return false;
    } while (!percent_.compare_exchange_weak(current, static_cast<uint16_t>(current + 1)));
    Changed();
    return true;
}

bool TProgressPane::RaiseTo(int target, int limit) {
    uint16_t current = percent_.load();
    do {
        if (current >= limit || current >= target)
            return false;
    } while (!percent_.compare_exchange_weak(current, static_cast<uint16_t>(target)));
    Changed();
    return true;
}

void TProgressPane::SetVisible(bool visible) {
    visible_.store(visible);
    Changed();
}

void TProgressPane::SetOnChanged(std::function<void()> onChanged) {
    onChanged_ = std::move(onChanged);
}

void TProgressPane::Changed() const {
    if (onChanged_)
        onChanged_();
}

} // namespace korim
