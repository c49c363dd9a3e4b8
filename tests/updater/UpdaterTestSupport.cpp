/*
 * Helpers shared by the updater tests. They install and start copies of the fake client, tell
 * whether a pid is a live process, kill and reap children, and read a file's lines.
 */
#include "UpdaterTestSupport.h"

#include "platform/Files.h"
#include "updater/Processes.h"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <sys/wait.h>

namespace korim::test {

void InstallFakeClient(const std::string& path) {
    const std::filesystem::path target(ToSystemPath(path));
    std::filesystem::create_directories(target.parent_path());
    std::filesystem::copy_file(KORIM_FAKE_CLIENT, target,
                               std::filesystem::copy_options::overwrite_existing);
    // owner_all replaces the mode with read, write and execute for the owner alone.
    std::filesystem::permissions(target, std::filesystem::perms::owner_all);
}

int StartFakeClient(const std::string& path) {
    return liveup::SpawnProgram(path, {}, false);
}

bool Running(int pid) {
    if (pid <= 0 || ::kill(pid, 0) != 0)
        return false;
    // The state letter comes two characters after the last ')', because the command name in
    // parentheses may itself hold ')' or spaces. 'Z' counts as not running, because kill(pid, 0)
    // still succeeds for an unreaped zombie.
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    std::getline(stat, line);
    const size_t close = line.rfind(')');
    return close != std::string::npos && close + 2 < line.size() && line[close + 2] != 'Z';
}

// SIGKILL followed by waitpid ends each child and reaps it, so none is left running or as a
// zombie.
void EndChildren(const std::vector<int>& pids) {
    for (int pid : pids) {
        if (pid <= 0)
            continue;
        ::kill(pid, SIGKILL);
        ::waitpid(pid, nullptr, 0);
    }
}

std::vector<std::string> FileLines(const std::string& path) {
    std::vector<std::string> lines;
    std::ifstream in(ToSystemPath(path));
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

} // namespace korim::test
