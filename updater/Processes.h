#pragma once
// Stopping the running client and starting programs. A client is found by
// what it runs, never by its name alone: only this user's processes whose
// executable is the installed client's file count. Programs start with an
// argument vector (no shell reads a command line), their standard streams on
// /dev/null and no other descriptor of ours.
#include <cstdint>
#include <string>
#include <vector>

namespace korim::liveup {

// This user's processes (the calling one left out) whose executable is the
// file: the same file on disk, as /proc/<pid>/exe shows it. Paths are program
// text.
std::vector<int> ProcessesOfExecutable(const std::string& executable);

// Ends those processes: a request to end (SIGTERM), then, for those still
// there after graceMs of clock time, SIGKILL. The result is that of the last
// signal sent; false when no process matched.
bool TerminateProcessesByExeName(const std::string& executable, int64_t graceMs = 3000);

// Starts the program (program text path) with the arguments. With ownSession
// it runs in a session of its own, so it outlives us undisturbed. The pid, or
// -1 when it could not be started (the reason goes to the status sink).
int SpawnProgram(const std::string& program, const std::vector<std::string>& args, bool ownSession);

// Starts the program open on the descriptor (fexecve): the very file that was
// opened and checked runs, whatever its name names by then. `name` is its
// argv[0] and the name in messages; the child starts in `folder` (program
// text; "" : ours). The descriptor stays open here. Pid or -1 as above.
int SpawnDescriptor(int fd, const std::string& name, const std::string& folder,
                    const std::vector<std::string>& args, bool ownSession);

struct ChildStatus {
    bool running = false;
    bool succeeded = false; // ended normally with exit code 0
    int exitCode = -1;      // -1 when it did not end normally or is unknown
};
// A look at a child of SpawnProgram that never waits; an ended child is reaped.
ChildStatus PollChild(int pid);

} // namespace korim::liveup
