// The installed client as the updater's tests see it. Without arguments it
// records its start beside itself ("korim.started", one line a start) and runs
// until it is told to end. With "--report <file> <exit code> <args...>" it
// writes its arguments and its open descriptors into the file and ends with
// that exit code.
#include "platform/Files.h"
#include "platform/VersionStamp.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

int main(int argc, char** argv) {
    if (argc >= 4 && std::string(argv[1]) == "--report") {
        std::ofstream out(argv[2]);
        for (int i = 4; i < argc; ++i)
            out << "arg:" << argv[i] << "\n";
        std::error_code error;
        for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd", error))
            out << "fd:" << entry.path().filename().string() << "\n";
        return std::atoi(argv[3]);
    }
    const korim::VersionParts version = korim::ProgramVersion();
    {
        std::ofstream started(korim::ToSystemPath(korim::ExecutableFolder() + "korim.started"),
                              std::ios::app);
        started << ::getpid() << " " << version.Major << "." << version.Minor << "\n";
    }
    for (;;)
        ::pause();
}
