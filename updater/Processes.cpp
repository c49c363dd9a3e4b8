/*
 * Finds the calling user's processes that run a given executable by scanning /proc and comparing
 * device and inode. It ends them with SIGTERM and then SIGKILL. It starts programs by path through
 * posix_spawn, or from an open descriptor through fork and fexecve. Both ways give the child
 * /dev/null as its standard streams, default signal handling, an empty signal mask and an optional
 * session of its own. PollChild reaps a started child without blocking.
 */
#include "updater/Processes.h"

#include "platform/Clock.h"
#include "platform/Files.h"
#include "platform/StatusSink.h"
#include "platform/Text.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <fstream>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace korim::liveup {

namespace {

// How long a killed process may take to be gone.
constexpr uint64_t KillWaitMs = 2000;

// Only nonempty all-digit names are process folders; "" gives false.
bool AllDigits(const char* text) {
    if (!*text)
        return false;
    for (; *text; ++text) {
        if (*text < '0' || *text > '9')
            return false;
    }
    return true;
}

// Gone, or a zombie waiting for its parent: it runs no more.
bool ProcessEnded(int pid) {
    // Signal 0 only probes, and ESRCH means no such process; one that still exists as zombie (Z)
    // or dead (X) counts as ended too.
    if (::kill(pid, 0) != 0 && errno == ESRCH)
        return true;
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    if (!std::getline(stat, line))
        return true;
    // The state follows the command name, which is in brackets and may hold
    // anything, blanks and brackets included.
    const size_t close = line.rfind(')');
    // Example: for "42 (a) b) Z 1" the last ')' is at index 8, and index 10 holds 'Z'.
    return close != std::string::npos && close + 2 < line.size() &&
           (line[close + 2] == 'Z' || line[close + 2] == 'X');
}

} // namespace

std::vector<int> ProcessesOfExecutable(const std::string& executable) {
    std::vector<int> found;
    struct stat target {};
    if (::stat(ToSystemPath(executable).c_str(), &target) != 0)
        return found;
    DIR* proc = ::opendir("/proc");
    if (!proc)
        return found;
    const uid_t user = ::getuid();
    const int self = ::getpid();
    while (const dirent* entry = ::readdir(proc)) {
        if (!AllDigits(entry->d_name))
            continue;
        const int pid = std::atoi(entry->d_name);
        if (pid == self)
            continue;
        const std::string folder = std::string("/proc/") + entry->d_name;
        struct stat owner {};
        struct stat running {};
        // Only processes whose /proc folder belongs to the calling user's real uid pass.
        if (::stat(folder.c_str(), &owner) != 0 || owner.st_uid != user)
            continue;
        // stat follows the exe link to the file the process runs.
        if (::stat((folder + "/exe").c_str(), &running) != 0)
            continue;
        // Same device and inode means the same file on disk, whatever path or name started it.
        if (running.st_dev == target.st_dev && running.st_ino == target.st_ino)
            found.push_back(pid);
    }
    ::closedir(proc);
    return found;
}

bool TerminateProcessesByExeName(const std::string& executable, int64_t graceMs) {
    const std::vector<int> pids = ProcessesOfExecutable(executable);
    if (pids.empty())
        return false;
    bool result = false;
    for (int pid : pids)
        result = ::kill(pid, SIGTERM) == 0;
    // A negative graceMs counts as 0, so SIGKILL follows right after the first check.
    const uint64_t deadline = GetTickCount() + static_cast<uint64_t>(graceMs < 0 ? 0 : graceMs);
    auto allEnded = [&] {
        for (int pid : pids) {
            if (!ProcessEnded(pid))
                return false;
        }
        return true;
    };
    while (!allEnded() && GetTickCount() < deadline)
        Sleep(50);
    for (int pid : pids) {
        // Each process still running gets SIGKILL, and result takes that kill's outcome.
        if (!ProcessEnded(pid))
            result = ::kill(pid, SIGKILL) == 0;
    }
    // The package may replace the client's files once it is really gone.
    const uint64_t killDeadline = GetTickCount() + KillWaitMs;
    while (!allEnded() && GetTickCount() < killDeadline)
        Sleep(20);
    return result;
}

int SpawnProgram(const std::string& program, const std::vector<std::string>& args,
                 bool ownSession) {
    const std::string path = ToSystemPath(program);
    std::vector<std::string> words{path};
    for (const std::string& arg : args)
        words.push_back(Utf8Encode(arg)); // program text; the system reads UTF-8
    std::vector<char*> argv;
    for (std::string& word : words)
        argv.push_back(word.data());
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawnattr_t attributes;
    ::posix_spawn_file_actions_init(&actions);
    ::posix_spawnattr_init(&attributes);
    ::posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    ::posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    ::posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    ::posix_spawn_file_actions_addclosefrom_np(&actions, 3);
    // An empty mask and default handling for every signal keep the updater's blocked signals and
    // handlers out of the child.
    sigset_t none;
    sigset_t all;
    sigemptyset(&none);
    sigfillset(&all);
    ::posix_spawnattr_setsigmask(&attributes, &none);
    ::posix_spawnattr_setsigdefault(&attributes, &all);
    short flags = POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF;
    if (ownSession)
        flags |= POSIX_SPAWN_SETSID;
    ::posix_spawnattr_setflags(&attributes, flags);

    pid_t pid = -1;
    // posix_spawn returns the error number rather than setting errno, which is why strerror takes
    // error.
    const int error =
        ::posix_spawn(&pid, path.c_str(), &actions, &attributes, argv.data(), environ);
    ::posix_spawnattr_destroy(&attributes);
    ::posix_spawn_file_actions_destroy(&actions);
    if (error != 0) {
        ReportFailure("cannot start " + program + ": " + std::strerror(error));
        return -1;
    }
    return pid;
}

ChildStatus PollChild(int pid) {
    ChildStatus status;
    int raw = 0;
    // WNOHANG makes waitpid return 0 at once while the child runs; a child ended by a signal, or a
    // failed waitpid, leaves running false and exitCode -1.
    const pid_t done = ::waitpid(pid, &raw, WNOHANG);
    if (done == 0) {
        status.running = true;
    } else if (done == pid && WIFEXITED(raw)) {
        status.exitCode = WEXITSTATUS(raw);
        status.succeeded = status.exitCode == 0;
    }
    return status;
}

int SpawnDescriptor(int fd, const std::string& name, const std::string& folder,
                    const std::vector<std::string>& args, bool ownSession) {
    // Everything the child needs is made before the fork: after it, only
    // calls that are safe in a child of a threaded process.
    std::vector<std::string> words{ToSystemPath(name)};
    for (const std::string& arg : args)
        words.push_back(Utf8Encode(arg));
    std::vector<char*> argv;
    for (std::string& word : words)
        argv.push_back(word.data());
    argv.push_back(nullptr);
    const std::string start = folder.empty() ? std::string() : ToSystemPath(folder);
    sigset_t none;
    sigset_t previous;
    sigemptyset(&none);
    sigset_t all;
    sigfillset(&all);
    // No handler of ours may run in the child before the exec.
    ::pthread_sigmask(SIG_SETMASK, &all, &previous);
    // Every signal is blocked across the fork, so no handler of the updater can run in the child
    // before it resets them; the parent restores its previous mask afterwards.
    const pid_t pid = ::fork();
    if (pid == 0) {
        for (int sig = 1; sig < NSIG; ++sig)
            ::signal(sig, SIG_DFL);
        // When /dev/null cannot be opened, the child keeps the updater's standard streams.
        const int devNull = ::open("/dev/null", O_RDWR);
        if (devNull >= 0) {
            ::dup2(devNull, 0);
            ::dup2(devNull, 1);
            ::dup2(devNull, 2);
        }
        int runFd = fd;
        if (runFd <= 2)
            runFd = ::fcntl(fd, F_DUPFD, 3);
        // A script's interpreter reads the file through /dev/fd: it stays open.
        ::fcntl(runFd, F_SETFD, 0);
        ::close_range(3, runFd - 1, 0);
        ::close_range(runFd + 1, ~0U, 0);
        if (ownSession)
            ::setsid();
        // A start folder that cannot be entered, or a failed fexecve, ends the child with 127,
        // which PollChild reports as exitCode 127.
        if (!start.empty() && ::chdir(start.c_str()) != 0)
            ::_exit(127);
        ::pthread_sigmask(SIG_SETMASK, &none, nullptr);
        ::fexecve(runFd, argv.data(), environ);
        ::_exit(127);
    }
    // errno is saved straight after fork, before the mask is restored, for the failure message.
    const int error = errno;
    ::pthread_sigmask(SIG_SETMASK, &previous, nullptr);
    if (pid < 0) {
        ReportFailure("cannot start " + name + ": " + std::strerror(error));
        return -1;
    }
    return pid;
}

} // namespace korim::liveup
