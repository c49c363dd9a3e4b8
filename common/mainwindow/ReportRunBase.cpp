#include "common/mainwindow/ReportRunBase.h"

#include "common/mainwindow/MainWindow.h"
#include "platform/Clock.h"
#include "platform/Files.h"
#include "platform/StatusSink.h"
#include "platform/Text.h"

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

// The run's service watch tells the window; the events hold the window, not
// the run, and end with the run's stop. Once the run gave up, the
// window goes on asking the service, so the trouble clears when it is back.
std::shared_ptr<ServiceWatch> MakeServiceWatch(const std::shared_ptr<MainWindow>& window) {
    ServiceWatch::Events events;
    // Whoever waits hears why, in the window and in batch mode alike: the
    // first failure to reach the service at once, also when the run's
    // requests end before a minute of silence could give it up.
    // A run asks on: its requests retry, and its other requests still go out.
    events.Unreachable = [window](const std::string& trouble) {
        const std::string text = RetryingNotice(trouble);
        ReportStatus(StatusKind::Notice, text);
        window->ShowServiceTrouble(text);
    };
    events.Reachable = [window] {
        ReportStatus(StatusKind::Notice, "服务器已恢复应答，报告继续生成");
        window->ShowServiceTrouble({});
    };
    events.Slow = [](const std::string& text) { ReportStatus(StatusKind::Notice, text); };
    events.GaveUp = [window](const std::string& reason, const std::string& service) {
        ReportFailure(reason);
        window->ShowServiceTrouble(reason);
        window->AwaitServiceBack(service);
    };
    return std::make_shared<ServiceWatch>(ServiceWatchLimits{}, std::move(events));
}

} // namespace

std::string WithoutPersonBrackets(std::string_view person) {
    return ReplaceAll(ReplaceAll(person, "(", ""), ")", "");
}

ReportRequest RunRequest(ReportRequest request) {
    request.GivenPerson = request.Inputs.PersonText;
    if (!request.KeepPersonBrackets)
        request.Inputs.PersonText = WithoutPersonBrackets(request.Inputs.PersonText);
    return request;
}

ReportRunBase::ReportRunBase(ReportRunStart start)
    : Request(RunRequest(std::move(start.Request))),
      WinTmpPath(start.WinTmpPath.empty() ? WindowOf(start)->WinTmpPath.Get() : start.WinTmpPath),
      id_(NextRunId()), window_(WindowOf(start)), service_(MakeServiceWatch(window_)) {}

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
    // A request already sent ends too, within moments: every thread of the
    // run asks under the run's watch.
    service_->Stop();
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
