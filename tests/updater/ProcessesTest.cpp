/*
 * Fake clients are started with SpawnProgram. The tests then check that ProcessesOfExecutable and
 * TerminateProcessesByExeName match processes by the executable file itself, that arguments reach
 * the child unchanged and unparsed by a shell, that the child inherits no stray descriptor, and
 * that a failed start returns -1 with a Failure status. The fixture records every child pid so
 * TearDown kills and reaps them even when an assertion stops the test early.
 */
#include "updater/Processes.h"
#include "UpdaterTestSupport.h"
#include "platform/Files.h"
#include "platform/StatusSink.h"
#include "tests/support/PlatformOverrides.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <fcntl.h>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

namespace korim::liveup {
namespace {

using test::FileLines;
using test::Running;

// Waits (real time, bounded) until the fake client recorded its starts.
bool WaitForStarts(const std::string& file, size_t starts) {
    // At most 3000 rounds of 10 ms, so the wait is bounded at about 30 seconds.
    for (int i = 0; i < 3000; ++i) {
        if (FileLines(file).size() >= starts)
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

// Waits for a child's end and reaps it; its status.
ChildStatus WaitForChild(int pid) {
    for (int i = 0; i < 3000; ++i) {
        const ChildStatus status = PollChild(pid);
        if (!status.running)
            return status;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    // On timeout it reports the child as still running, which makes the caller's running check
    // fail.
    return ChildStatus{true, false, -1};
}

class ProcessesTest : public ::testing::Test {
protected:
    // Runs even after a failed ASSERT, so no fake client outlives the test.
    void TearDown() override { test::EndChildren(children); }
    test::TempDir dir;
    std::vector<int> children;
};

TEST_F(ProcessesTest, OnlyProcessesOfTheInstalledFileAreStopped) {
    const std::string installed = dir.path() + "app/korim";
    // Same base name but a different file, so a match by name alone would wrongly stop it.
    const std::string elsewhere = dir.path() + "other/korim"; // same name, another file
    test::InstallFakeClient(installed);
    test::InstallFakeClient(elsewhere);
    const int first = test::StartFakeClient(installed);
    const int second = test::StartFakeClient(installed);
    const int stranger = test::StartFakeClient(elsewhere);
    children = {first, second, stranger};
    // Per this wait, the fake client adds one line to "<path>.started" for each start, so two
    // lines mean both installed copies are up.
    ASSERT_TRUE(WaitForStarts(dir.path() + "app/korim.started", 2));
    ASSERT_TRUE(WaitForStarts(dir.path() + "other/korim.started", 1));

    std::vector<int> found = ProcessesOfExecutable(installed);
    std::sort(found.begin(), found.end());
    std::vector<int> expected{first, second};
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(found, expected);

    test::ScopedClockScale fast(10);
    EXPECT_TRUE(TerminateProcessesByExeName(installed));
    EXPECT_FALSE(Running(first));
    EXPECT_FALSE(Running(second));
    EXPECT_TRUE(Running(stranger));
    // Nothing left to stop.
    EXPECT_FALSE(TerminateProcessesByExeName(installed));
    EXPECT_FALSE(TerminateProcessesByExeName(dir.path() + "missing/korim"));
}

TEST_F(ProcessesTest, ProgramsGetTheirArgumentsAsGivenAndNoDescriptorOfOurs) {
    const std::string program = dir.path() + "korim";
    test::InstallFakeClient(program);
    // A descriptor the test would leak to a child that inherits everything.
    // A high number, so the child's own descriptors cannot take it.
    const int opened = ::open("/dev/null", O_RDONLY);
    // F_DUPFD takes the lowest free number of at least 60 and does not set close-on-exec. Only
    // SpawnProgram's own handling can keep this descriptor out of the child.
    const int leaked = ::fcntl(opened, F_DUPFD, 60);
    ::close(opened);
    ASSERT_GE(leaked, 60);
    const std::string report = dir.path() + "report.txt";
    const std::vector<std::string> args = {"--report", report, "3", "a b", "$(touch x); rm -rf y",
                                           "'\"*"};
    const int pid = SpawnProgram(program, args, false);
    ::close(leaked);
    ASSERT_GT(pid, 0);
    const ChildStatus status = WaitForChild(pid);
    EXPECT_FALSE(status.running);
    EXPECT_FALSE(status.succeeded);
    // The fake client exits with the code given as the third argument, and a non-zero code counts
    // as not succeeded.
    EXPECT_EQ(status.exitCode, 3);

    std::vector<std::string> arguments, descriptors;
    for (const std::string& line : FileLines(report)) {
        if (line.rfind("arg:", 0) == 0)
            arguments.push_back(line.substr(4));
        else if (line.rfind("fd:", 0) == 0)
            descriptors.push_back(line.substr(3));
    }
    // Only the arguments after the report path and exit code are recorded, each exactly as passed,
    // spaces and quotes included.
    EXPECT_EQ(arguments, (std::vector<std::string>{"a b", "$(touch x); rm -rf y", "'\"*"}));
    // No file "x" shows that "$(touch x)" was never run by a shell.
    EXPECT_FALSE(FileExists(dir.path() + "x"));
    // 0 to 2 on /dev/null, and the two the child opened itself: the report
    // file and the listing.
    EXPECT_EQ(descriptors.size(), 5u);
    EXPECT_EQ(std::count(descriptors.begin(), descriptors.end(), std::to_string(leaked)), 0)
        << "descriptor " << leaked << " was inherited";
}

TEST_F(ProcessesTest, AProgramThatCannotStartIsReported) {
    const std::string notRunnable = dir.path() + "plain";
    ASSERT_TRUE(WriteFileBytes(notRunnable, "not a program"));
    StatusCapture status;
    // One call with each value of the third parameter. Both must fail, and each must add a Failure
    // status, giving two in all. One of them must name the file "plain".
    EXPECT_EQ(SpawnProgram(notRunnable, {}, false), -1);
    EXPECT_EQ(SpawnProgram(dir.path() + "missing", {}, true), -1);
    EXPECT_EQ(status.Texts(StatusKind::Failure).size(), 2u);
    EXPECT_TRUE(status.Has(StatusKind::Failure, "plain"));
}

} // namespace
} // namespace korim::liveup
