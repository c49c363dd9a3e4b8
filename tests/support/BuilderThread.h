#pragma once
// A report builder run the way the report-run thread runs it: on a thread of
// its own, while the test thread, the UI thread of the test, pumps the UI
// loop so the builder's calls to the window are served.
#include "tests/support/UiLoop.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <exception>
#include <functional>
#include <thread>

namespace korim::test {

// Runs build on a thread of its own; the test thread pumps the loop meanwhile
// and calls whileRunning between its calls. When three real minutes pass
// first, stop is called (it must make build return) and the test fails. An
// exception of build is thrown here, after the thread has ended. The bound
// only ends a builder that never would: a whole Word report took 26 s with
// sixteen tests on two cores (5 s alone), past the loop's own 20 s.
inline void RunBuilderOnThread(TestUiLoop& loop, const std::function<void()>& build,
                               const std::function<void()>& stop,
                               const std::function<void()>& whileRunning = nullptr) {
    std::atomic<bool> done{false};
    std::exception_ptr error;
    std::thread builder([&] {
        try {
            build();
        } catch (...) {
            error = std::current_exception();
        }
        done = true;
    });
    const bool ended = loop.PumpUntil(
        [&] {
            if (whileRunning)
                whileRunning();
            return done.load();
        },
        std::chrono::minutes(3));
    if (!ended)
        stop();
    builder.join();
    loop.Pump();
    EXPECT_TRUE(ended) << "the report did not end";
    if (error)
        std::rethrow_exception(error);
}

} // namespace korim::test
