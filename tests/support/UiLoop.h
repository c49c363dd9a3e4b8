#pragma once
// The UI thread of a test: the test's own thread, pumped by the test.
#include "platform/Thread.h"

#include <chrono>
#include <functional>
#include <memory>

namespace korim::test {

class TestUiLoop {
public:
    // The calling thread becomes the process's UI thread.
    TestUiLoop();
    // Shuts the loop down (queued calls are dropped, waiting workers released)
    // and puts back the dispatcher that was installed before.
    ~TestUiLoop();
    TestUiLoop(const TestUiLoop&) = delete;
    TestUiLoop& operator=(const TestUiLoop&) = delete;

    // Runs the calls queued so far; returns how many ran.
    size_t Pump();
    // Pumps until done() holds; false when the real-time limit passed first.
    bool PumpUntil(const std::function<bool()>& done,
                   std::chrono::milliseconds realLimit = std::chrono::seconds(20));

private:
    std::shared_ptr<PumpedDispatcher> dispatcher_;
    std::shared_ptr<UiDispatcher> previous_;
};

} // namespace korim::test
