#pragma once
// Other programs run by the tests (the built programs, the office suite, a
// script), each with its output in a log file and a budget of real time:
// they run on the machine's clock, not on the tests' platform clock.
#include <chrono>
#include <string>
#include <vector>

namespace korim::test {

// The program `name` as found on PATH, as a path; "" when there is none.
std::string ProgramOnPath(const std::string& name);

// How a program that waitpid reported ended: "status 3", or "killed by SIGSEGV"
// (with "; core dumped" when it left one).
std::string HowProgramEnded(int waitStatus);

// Runs a program with its output (standard output and error) in a log file;
// its exit status, or -1 when it could not start, was killed by a signal or
// did not end within the time allowed (then it is killed, with the programs
// it started: it runs in a process group of its own). Any of these adds
// a line to the log that says which: "(could not start: ...)", "(killed by
// SIGSEGV after 12.3 s)", or "(killed at the budget after 400.0 s)"; before
// a kill at the budget the log also gets the backtraces of the program's
// threads (gdb, bounded in time) or a note that they could not be taken, so
// a run that hangs under load names what it waited for.
// `environment` holds "NAME=value" entries put over this process's own;
// `workingFolder` ("": this process's) is where it starts.
int RunProgram(const std::vector<std::string>& args, const std::string& logFile,
               std::chrono::milliseconds allowed, const std::vector<std::string>& environment = {},
               const std::string& workingFolder = {});

} // namespace korim::test
