#include "tests/support/ChildProgram.h"

#include "platform/Clock.h"
#include "platform/Files.h"
#include "platform/Text.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string_view>

extern char** environ;

namespace korim::test {

namespace {

// gdb attaches, reads the symbols of every library the program loaded and
// prints each thread's stack: seconds on an idle machine, more under load,
// and never a reason to let the test's own time limit run out.
constexpr auto BacktraceLimit = std::chrono::seconds(60);

std::string SecondsText(std::chrono::steady_clock::duration took) {
    char text[32];
    std::snprintf(text, sizeof text, "%.1f s", std::chrono::duration<double>(took).count());
    return text;
}

void AppendToLog(const std::string& logFile, const std::string& text) {
    if (const int log = ::open(logFile.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC); log >= 0) {
        [[maybe_unused]] const ssize_t written = ::write(log, text.data(), text.size());
        ::close(log);
    }
}

int Run(const std::vector<std::string>& args, const std::string& logFile,
        std::chrono::milliseconds allowed, const std::vector<std::string>& environment,
        const std::string& workingFolder, bool backtraceAtBudget);

// The stacks of every thread of a running program, as gdb prints them, or a
// line saying why there are none.
std::string Backtraces(pid_t pid, const std::string& logFile) {
    const std::string gdb = ProgramOnPath("gdb");
    if (gdb.empty())
        return "(no backtraces of its threads: gdb is not installed)\n";
    const std::string gdbLog = logFile + ".gdb";
    Run({gdb, "-nx", "-batch", "-p", std::to_string(pid), "-iex", "set debuginfod enabled off",
         "-ex", "thread apply all bt"},
        gdbLog, BacktraceLimit, {}, {}, false);
    return "(backtraces of its threads before the kill, by gdb:)\n" +
           ReadFileBytes(gdbLog).value_or("") + "(end of the backtraces)\n";
}

int Run(const std::vector<std::string>& args, const std::string& logFile,
        std::chrono::milliseconds allowed, const std::vector<std::string>& environment,
        const std::string& workingFolder, bool backtraceAtBudget) {
    std::vector<char*> argv;
    for (const std::string& arg : args)
        argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    std::vector<char*> envp;
    auto overridden = [&](std::string_view entry) {
        const std::string_view name = entry.substr(0, entry.find('='));
        for (const std::string& set : environment)
            if (std::string_view(set).substr(0, set.find('=')) == name)
                return true;
        return false;
    };
    for (char** entry = environ; *entry; ++entry)
        if (!overridden(*entry))
            envp.push_back(*entry);
    for (const std::string& set : environment)
        envp.push_back(const_cast<char*>(set.c_str()));
    envp.push_back(nullptr);
    posix_spawn_file_actions_t files;
    posix_spawn_file_actions_init(&files);
    posix_spawn_file_actions_addopen(&files, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&files, STDOUT_FILENO, logFile.c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_adddup2(&files, STDOUT_FILENO, STDERR_FILENO);
    if (!workingFolder.empty())
        posix_spawn_file_actions_addchdir_np(&files, workingFolder.c_str());
    // A process group of its own: a kill at the budget ends the programs it
    // started too (LibreOffice's soffice.bin under its launcher, a browser's
    // renderers), which would run on, orphaned, beside the next tests.
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
    posix_spawnattr_setpgroup(&attributes, 0);
    pid_t pid = 0;
    const int started = posix_spawnp(&pid, argv[0], &files, &attributes, argv.data(), envp.data());
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&files);
    if (started != 0) {
        // The log may not exist: the program never got to open it.
        if (const int log = ::open(logFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
            log >= 0)
            ::close(log);
        AppendToLog(logFile,
                    "\n(could not start " + args.front() + ": " + std::strerror(started) + ")\n");
        return -1;
    }
    const auto began = std::chrono::steady_clock::now();
    const auto deadline = began + allowed;
    int status = 0;
    while (::waitpid(pid, &status, WNOHANG) == 0) {
        if (const auto now = std::chrono::steady_clock::now(); now > deadline) {
            // One that ended since the last look ended by itself, at the budget.
            if (::waitpid(pid, &status, WNOHANG) == pid)
                break;
            // Taken first: the kill ends the waits the stacks would name.
            const std::string stacks = backtraceAtBudget ? Backtraces(pid, logFile) : "";
            ::kill(-pid, SIGKILL);
            ::waitpid(pid, &status, 0);
            AppendToLog(logFile, "\n(killed at the budget after " + SecondsText(now - began) +
                                     ")\n" + stacks);
            return -1;
        }
        Sleep(100);
    }
    if (WIFEXITED(status))
        return WEXITSTATUS(status);
    AppendToLog(logFile, "\n(" + HowProgramEnded(status) + " after " +
                             SecondsText(std::chrono::steady_clock::now() - began) + ")\n");
    return -1;
}

} // namespace

std::string ProgramOnPath(const std::string& name) {
    const char* path = std::getenv("PATH");
    for (const std::string& folder : Split(path ? path : "", ":")) {
        const std::filesystem::path candidate = std::filesystem::path(folder) / name;
        if (!folder.empty() && ::access(candidate.c_str(), X_OK) == 0)
            return candidate.string();
    }
    return {};
}

std::string HowProgramEnded(int waitStatus) {
    if (WIFEXITED(waitStatus))
        return "status " + std::to_string(WEXITSTATUS(waitStatus));
    if (!WIFSIGNALED(waitStatus))
        return "wait status " + std::to_string(waitStatus);
    const int signal = WTERMSIG(waitStatus);
    const char* name = ::sigabbrev_np(signal);
    std::string text =
        "killed by " + (name ? "SIG" + std::string(name) : "signal " + std::to_string(signal));
    if (WCOREDUMP(waitStatus))
        text += "; core dumped";
    return text;
}

int RunProgram(const std::vector<std::string>& args, const std::string& logFile,
               std::chrono::milliseconds allowed, const std::vector<std::string>& environment,
               const std::string& workingFolder) {
    return Run(args, logFile, allowed, environment, workingFolder, true);
}

} // namespace korim::test
