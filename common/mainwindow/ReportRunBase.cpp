#include "common/mainwindow/ReportRunBase.h"

#include "common/mainwindow/MainWindow.h"
#include "platform/Clock.h"
#include "platform/Files.h"

#include <unistd.h>
#include <utility>

namespace korim {

namespace {

uint64_t NextRunId() {
    static std::atomic<uint64_t> last{0};
    return ++last;
}

std::shared_ptr<MainWindow> WindowOf(const ReportRunStart& start) {
    return start.Window ? start.Window : CurrentMainWindow();
}

} // namespace

ReportRunBase::ReportRunBase(ReportRunStart start)
    : Kind(start.Kind), Format(std::move(start.Format)), Inputs(std::move(start.Inputs)),
      WinTmpPath(start.WinTmpPath.empty() ? WindowOf(start)->WinTmpPath.Get() : start.WinTmpPath),
      TabTag(std::move(start.TabTag)), id_(NextRunId()), window_(WindowOf(start)) {}

ReportRunBase::~ReportRunBase() {
    RemoveWorkingFiles();
}

void ReportRunBase::KeepWorkingFile(const std::string& path) {
    // Kept as the file system names it: a run released at the program's end
    // deletes its files with nothing but the system's own call.
    std::string systemPath = ToSystemPath(path);
    std::lock_guard<std::mutex> lock(workingFilesMutex_);
    workingFiles_.push_back(std::move(systemPath));
}

void ReportRunBase::RemoveWorkingFiles() {
    std::vector<std::string> files;
    {
        std::lock_guard<std::mutex> lock(workingFilesMutex_);
        files.swap(workingFiles_);
    }
    for (const std::string& file : files)
        ::unlink(file.c_str());
}

void ReportRunBase::RequestStop() {
    {
        std::lock_guard<std::mutex> lock(stopMutex_);
        stopped_ = true;
    }
    stopChanged_.notify_all();
}

bool ReportRunBase::Pause(int64_t ms) const {
    std::unique_lock<std::mutex> lock(stopMutex_);
    return !WaitFor(stopChanged_, lock, ms, [this] { return stopped_.load(); });
}

bool ReportRunBase::PollUntil(const std::function<bool()>& done, int64_t pollMs) const {
    while (!done()) {
        if (!Pause(pollMs))
            return false;
    }
    return true;
}

} // namespace korim
