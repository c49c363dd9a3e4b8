/*
 * Spawns the program with stdin from /dev/null and with stdout and stderr sharing one pipe. It
 * then reads that pipe line by line until the needed addresses appear, the pipe closes, or the
 * start limit runs out. Everything read is kept in output_ for diagnostics, while the parsed
 * addresses decide readiness. The destructor terminates and reaps a child that is still tracked,
 * then closes the pipe.
 */
#include "tests/support/StandInProgram.h"

#include "tests/support/ChildProgram.h"

#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>

extern char** environ;

namespace korim::test {

namespace {

constexpr auto StartLimit = std::chrono::seconds(30);

} // namespace

StandInProgram::StandInProgram(const std::string& program, const std::vector<std::string>& args) {
    std::vector<std::string> words{program};
    words.insert(words.end(), args.begin(), args.end());
    // argv points into the strings held by words, so words must stay alive until posix_spawn has
    // returned.
    std::vector<char*> argv;
    for (std::string& word : words)
        argv.push_back(word.data());
    argv.push_back(nullptr);
    int out[2];
    // O_CLOEXEC keeps the read end out of the child. The dup2 actions give the child the write end
    // as fds 1 and 2.
    if (::pipe2(out, O_CLOEXEC) != 0) {
        output_ = "no pipe";
        return;
    }
    posix_spawn_file_actions_t files;
    posix_spawn_file_actions_init(&files);
    posix_spawn_file_actions_addopen(&files, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&files, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&files, out[1], STDERR_FILENO);
    pid_t pid = -1;
    // posix_spawn takes argv[0] as a path and does not search PATH.
    const int started = ::posix_spawn(&pid, argv[0], &files, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&files);
    ::close(out[1]);
    // The parent closed its copy of the write end just above, so a read returns 0 once the child
    // and its copies of the pipe are gone.
    if (started != 0) {
        ::close(out[0]);
        output_ = "cannot start " + program;
        return;
    }
    pid_ = pid;
    // The addresses are printed together, once everything listens.
    const bool wantsMail = [&] {
        for (const std::string& arg : args)
            if (arg == "--smtp-port")
                return true;
        return false;
    }();
    const auto deadline = std::chrono::steady_clock::now() + StartLimit;
    std::string pending;
    bool closed = false; // its output: it ends
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        pollfd wait{out[0], POLLIN, 0};
        // A poll timeout or error ends the wait without setting closed; this is later reported as
        // silence.
        if (left.count() <= 0 || ::poll(&wait, 1, static_cast<int>(left.count())) <= 0)
            break;
        char buffer[512];
        const ssize_t got = ::read(out[0], buffer, sizeof buffer);
        if (got <= 0) {
            closed = true;
            break;
        }
        output_.append(buffer, static_cast<size_t>(got));
        pending.append(buffer, static_cast<size_t>(got));
        for (size_t end; (end = pending.find('\n')) != std::string::npos;
             pending.erase(0, end + 1)) {
            const std::string line = pending.substr(0, end);
            if (line.rfind("http://", 0) == 0)
                baseUrl_ = line;
            else if (line.rfind("smtp://", 0) == 0)
                mail_ = line.substr(7);
        }
        // Stops once the service address is known and, when --smtp-port was passed, the mail
        // address as well.
        if (!baseUrl_.empty() && (!wantsMail || !mail_.empty()))
            break;
    }
    // Kept open: a program writing later must not die of a closed pipe.
    fd_ = out[0];
    // A requested mail server that printed no address makes the whole program count as not ready.
    if (wantsMail && mail_.empty())
        baseUrl_.clear();
    if (Ready())
        return;
    // Why not: it ended (how), or it stayed silent.
    int status = 0;
    // Only a closed pipe is taken as a sign that the child ended, so only then is it reaped.
    // Clearing pid_ keeps the destructor from signalling a pid that is already reaped.
    if (closed && ::waitpid(pid_, &status, 0) == pid_) {
        pid_ = -1;
        output_ += "\n(" + HowProgramEnded(status) + ")\n";
    } else if (!closed) {
        output_ += "\n(no address within " + std::to_string(StartLimit.count()) + " s)\n";
    }
}

StandInProgram::~StandInProgram() {
    if (pid_ > 0) {
        ::kill(pid_, SIGTERM);
        int status = 0;
        ::waitpid(pid_, &status, 0);
    }
    if (fd_ >= 0)
        ::close(fd_);
}

} // namespace korim::test
