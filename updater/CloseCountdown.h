#pragma once
// The close countdown: a tick a second shows the seconds left in the window's
// caption; the sixth tick, or any tick once the package was started, ends the
// program.
#include <string>

namespace korim::liveup {

class CloseCountdown {
public:
    static constexpr int Seconds = 5;
    static constexpr int IntervalMs = 1000;

    struct Tick {
        std::string caption;
        bool end = false;
    };
    Tick Next(bool packageStarted);
    int Count() const { return count_; }

private:
    int count_ = 0;
};

} // namespace korim::liveup
