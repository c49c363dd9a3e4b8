#include "tests/support/ProgramFolderCopy.h"

#include <filesystem>
#include <set>

namespace korim::test {

namespace {

namespace fs = std::filesystem;

// What a program folder holds of the machine it runs on rather than of the
// build: the settings pointed at a service, what the updater downloads, and
// the working pages and saved reports of earlier runs (a run's page files
// are named by date and tab, so an earlier page could pass for the test's).
const std::set<std::string> LeftOut = {"system.ini", "updatetemp", "projtemp", "Report"};

} // namespace

ProgramFolderCopy::ProgramFolderCopy(const std::string& programFolder)
    : path_(dir_.path() + "program/") {
    fs::create_directories(path_);
    for (const fs::directory_entry& entry : fs::directory_iterator(programFolder)) {
        if (LeftOut.count(entry.path().filename().string()))
            continue;
        fs::copy(entry.path(), fs::path(path_) / entry.path().filename(),
                 fs::copy_options::recursive | fs::copy_options::copy_symlinks);
    }
}

} // namespace korim::test
