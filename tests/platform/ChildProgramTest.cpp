// The programs a test runs: a run that did not end by itself says how it
// ended, by a signal (named) or at the test's budget, and in the second case
// with the stacks of the program's threads, so a failure under load names
// the wait it hung in.
#include "tests/support/ChildProgram.h"
#include "platform/Clock.h"
#include "platform/Files.h"
#include "tests/support/NamedCases.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace korim {
namespace {

struct EndCase {
    const char* name;
    std::vector<std::string> args;
    int status;
    std::vector<std::string> said; // in the log
};
using test::PrintTo;

// ulimit: a core dump is no concern of these runs.
const EndCase EndCases[] = {
    {"Exits", {"/bin/sh", "-c", "echo said; exit 3"}, 3, {"said\n"}},
    {"Segfault",
     {"/bin/sh", "-c", "echo said; ulimit -c 0; kill -SEGV $$"},
     -1,
     {"said\n", "\n(killed by SIGSEGV after "}},
    {"Terminated",
     {"/bin/sh", "-c", "ulimit -c 0; kill -TERM $$"},
     -1,
     {"\n(killed by SIGTERM after "}},
    {"Missing",
     {"/nonexistent/program"},
     -1,
     {"(could not start /nonexistent/program: No such file or directory)"}},
};

class ChildProgramEndTest : public ::testing::TestWithParam<EndCase> {};

TEST_P(ChildProgramEndTest, TheLogSaysHowTheProgramEnded) {
    const EndCase& c = GetParam();
    const test::TempDir dir;
    const std::string log = dir.path() + "run.log";
    EXPECT_EQ(test::RunProgram(c.args, log, std::chrono::seconds(60), {}, dir.path()), c.status);
    const std::string said = ReadFileBytes(log).value_or("");
    for (const std::string& line : c.said)
        EXPECT_NE(said.find(line), std::string::npos) << line << "\n" << said;
    if (c.status >= 0) {
        EXPECT_EQ(said.find("killed"), std::string::npos) << said;
    }
    EXPECT_EQ(said.find("at the budget"), std::string::npos) << said;
}

INSTANTIATE_TEST_SUITE_P(Cases, ChildProgramEndTest, ::testing::ValuesIn(EndCases),
                         test::CaseName());

// The seconds of "(killed at the budget after 0.3 s)"; -1 without that line.
double SecondsAtBudget(const std::string& said) {
    const std::string line = "(killed at the budget after ";
    const size_t at = said.find(line);
    return at == std::string::npos ? -1 : std::atof(said.c_str() + at + line.size());
}

// Whether process `pid` has ended (or is a zombie no one reaps) within ten
// seconds.
bool Ends(int pid) {
    for (int waited = 0; waited < 10000; waited += 50) {
        const std::string stat =
            ReadFileBytes("/proc/" + std::to_string(pid) + "/stat").value_or("");
        const size_t name = stat.rfind(')');
        if (stat.empty() || (name != std::string::npos && stat.compare(name, 4, ") Z ") == 0))
            return true;
        Sleep(50);
    }
    return false;
}

// A program that overruns its budget (a short one, set by the test) is killed
// there, and the log holds its threads' stacks taken before the kill (where
// in its start the program is by then is the machine's business); without
// gdb, a line that says so.
TEST(ChildProgramTest, AProgramOverItsBudgetIsKilledWithItsThreadsStacks) {
    const test::TempDir dir;
    const std::string log = dir.path() + "run.log";
    const auto budget = std::chrono::milliseconds(300);
    // It starts a program of its own, which the kill ends too.
    const std::vector<std::string> sleeper{"/bin/sh", "-c",
                                           "/bin/sleep 600 & echo waiting $!; exec /bin/sleep 601"};
    const bool gdb = !test::ProgramOnPath("gdb").empty();

    const auto began = std::chrono::steady_clock::now();
    EXPECT_EQ(test::RunProgram(sleeper, log, budget, {}, dir.path()), -1);
    // The budget and the stacks' own bound, not the sleep.
    EXPECT_LT(std::chrono::steady_clock::now() - began, std::chrono::seconds(120));
    std::string said = ReadFileBytes(log).value_or("");
    ASSERT_EQ(said.rfind("waiting ", 0), 0u) << said;
    const int started = std::atoi(said.c_str() + 8);
    ASSERT_GT(started, 0) << said;
    EXPECT_TRUE(Ends(started)) << said;
    EXPECT_GE(SecondsAtBudget(said), 0.3) << said;
    EXPECT_EQ(said.find("killed by"), std::string::npos) << said;
    if (gdb) {
        const size_t stacks = said.find("(backtraces of its threads before the kill, by gdb:)");
        ASSERT_NE(stacks, std::string::npos) << said;
        EXPECT_NE(said.find("\nThread 1 ", stacks), std::string::npos) << said;
        EXPECT_NE(said.find("\n#0 ", stacks), std::string::npos) << said;
        EXPECT_NE(said.find("(end of the backtraces)", stacks), std::string::npos) << said;
    }

    // Without gdb on the path the log says why there are no stacks.
    test::ScopedVariable path("PATH");
    path.Set("/nonexistent");
    EXPECT_EQ(test::RunProgram(sleeper, log, budget, {}, dir.path()), -1);
    said = ReadFileBytes(log).value_or("");
    EXPECT_GE(SecondsAtBudget(said), 0.3) << said;
    EXPECT_NE(said.find("(no backtraces of its threads: gdb is not installed)"), std::string::npos)
        << said;
}

} // namespace
} // namespace korim
