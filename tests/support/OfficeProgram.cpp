#include "tests/support/OfficeProgram.h"

#include "platform/Clock.h"
#include "platform/Files.h"
#include "platform/Text.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string_view>

extern char** environ;

namespace korim::test {

std::string OfficeProgram() {
    const char* path = std::getenv("PATH");
    for (const std::string& folder : Split(path ? path : "", ":")) {
        for (const char* name : {"libreoffice", "soffice"}) {
            const std::filesystem::path candidate = std::filesystem::path(folder) / name;
            if (!folder.empty() && ::access(candidate.c_str(), X_OK) == 0)
                return candidate.string();
        }
    }
    return {};
}

// Runs a program with its output in a log file; its exit status, or -1 when
// it could not start or did not end within the time allowed (then it is killed).
int RunProgram(const std::vector<std::string>& args, const std::string& logFile,
               std::chrono::seconds allowed, const std::vector<std::string>& environment) {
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
    pid_t pid = 0;
    const int started = posix_spawnp(&pid, argv[0], &files, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&files);
    if (started != 0)
        return -1;
    const auto deadline = std::chrono::steady_clock::now() + allowed;
    int status = 0;
    while (::waitpid(pid, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() > deadline) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, &status, 0);
            return -1;
        }
        Sleep(100);
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

OfficeText DocumentText(const std::string& office, const std::string& file,
                        const std::string& workFolder) {
    OfficeText result;
    const std::string logFile = workFolder + "office.log";
    const int status = RunProgram(
        {office, "-env:UserInstallation=file://" + workFolder + "office-profile", "--headless",
         "--convert-to", "txt:Text (encoded):UTF8", "--outdir", workFolder + "txt", file},
        logFile, std::chrono::minutes(5));
    result.log = ReadFileBytes(logFile).value_or("");
    const std::string name = ExtractFileName(file);
    const std::string txt = workFolder + "txt/" + name.substr(0, name.rfind('.')) + ".txt";
    result.text = Utf8Decode(ReadFileBytes(txt).value_or(""));
    result.ok = status == 0 && !result.text.empty();
    return result;
}

} // namespace korim::test
