#pragma once
// A progress pane of the status bar as data: a percent (16 bits, not limited to
// 100, as the pane it stands for) and whether it is shown. Report threads read
// it while the user-interface thread changes it (the main window's
// ChangeProgress brings every change there, in the order it was asked for), so
// it is atomic; the display side is told after each change and redraws on its
// own thread, nobody waits for that.
#include <atomic>
#include <cstdint>
#include <functional>

namespace korim {

class TProgressPane {
public:
    uint16_t Percent() const { return percent_.load(); }
    // Kept in 16 bits like the pane's own value.
    void SetPercent(int percent);
    // Raises the percent by one while it is below `limit`; true when it moved.
    bool StepIfBelow(int limit);
    // Sets the percent to `target` when it stands below both `limit` and
    // `target`; true when it moved.
    bool RaiseTo(int target, int limit);

    bool Visible() const { return visible_.load(); }
    void SetVisible(bool visible);

    // Called after every change, on the changing thread. Set it before the pane
    // is shared between threads.
    void SetOnChanged(std::function<void()> onChanged);

private:
    void Changed() const;

    std::atomic<uint16_t> percent_{0};
    std::atomic<bool> visible_{false};
    std::function<void()> onChanged_;
};

} // namespace korim
