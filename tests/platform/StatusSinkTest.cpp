/*
 * Tests for status reporting. ReportStatus and ReportFailure hand each line to every added sink.
 * AddStatusSink returns a token whose scope controls how long the sink is added. A StatusCapture
 * collects the lines reported while it exists, and nested captures each collect their own. The
 * tests check that a throwing sink does not stop other sinks and that reports from several threads
 * all arrive.
 */
#include "platform/StatusSink.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <thread>
#include <vector>

namespace korim {
namespace {

TEST(StatusSink, CaptureKeepsLinesOfItsLifetimeOnly) {
    // This line is reported before the capture exists, so the capture never sees it.
    ReportStatus(StatusKind::Failure, "before");
    StatusCapture capture;
    ReportStatus(StatusKind::Info, "info line");
    ReportFailure("request failed");
    {
        StatusCapture inner;
        ReportStatus(StatusKind::Trace, "traced");
        // The inner capture sees only the line reported during its own lifetime, while the outer
        // capture also receives it.
        EXPECT_EQ(inner.Lines().size(), 1u);
    }
    EXPECT_FALSE(capture.Has(StatusKind::Failure, "before"));
    // ReportFailure reports with kind Failure, and Has matches a fragment of the text.
    EXPECT_TRUE(capture.Has(StatusKind::Failure, "failed"));
    EXPECT_FALSE(capture.Has(StatusKind::Info, "failed"));
    EXPECT_EQ(capture.Texts(StatusKind::Info), std::vector<std::string>{"info line"});
    // The three lines are the info line, the failure and the traced line seen by the inner
    // capture.
    EXPECT_EQ(capture.Lines().size(), 3u);
}

TEST(StatusSink, ThrowingSinkDoesNotStopOthersAndRemovedSinkGetsNothing) {
    StatusCapture capture;
    int calls = 0;
    {
        StatusSinkToken thrower =
            AddStatusSink([](const StatusLine&) { throw std::runtime_error("x"); });
        StatusSinkToken counter = AddStatusSink([&calls](const StatusLine&) { ++calls; });
        ReportFailure("one");
    }
    // Both tokens are gone by now, so only the capture receives "two".
    ReportFailure("two");
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(capture.Lines().size(), 2u);
}

TEST(StatusSink, ReportsFromManyThreadsAreAllKept) {
    StatusCapture capture;
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([] {
            for (int i = 0; i < 100; ++i)
                ReportStatus(StatusKind::Trace, "line");
        });
    for (auto& thread : threads)
        thread.join();
    // Four threads each report 100 lines, for 400 in total.
    EXPECT_EQ(capture.Texts(StatusKind::Trace).size(), 400u);
}

} // namespace
} // namespace korim
