#include "common/mainwindow/ReportRunBase.h"

#include "common/mainwindow/MainWindow.h"
#include "platform/Clock.h"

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

ReportRunBase::~ReportRunBase() = default;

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
