#include "app/reports/PageArchive.h"

#include "platform/Text.h"
#include "platform/Thread.h"
#include "platform/gui/Browser.h"
#include "platform/gui/ClockTimer.h"
#include "platform/gui/ExceptionSafe.h"
#include "platform/gui/QtText.h"

#include <QPointer>
#include <QUrl>

#include <memory>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

namespace korim {

namespace {

// One save: whoever ends it first (the writer or the time limit) tells the
// caller; the other stays silent.
struct PendingArchive {
    std::mutex mutex;
    bool ended = false;
    std::function<void(const MhtSaveResult&)> done; // UI thread only

    bool End() {
        std::lock_guard<std::mutex> lock(mutex);
        return !std::exchange(ended, true);
    }
};

void Tell(const std::shared_ptr<PendingArchive>& save, const MhtSaveResult& result) {
    if (auto done = std::exchange(save->done, nullptr))
        RunGuarded("MHT save", [&] { done(result); });
}

MhtSaveResult NotSaved(MhtFailure failure, std::string why) {
    MhtSaveResult result;
    result.failure = failure;
    result.error = std::move(why);
    return result;
}

} // namespace

void SaveShownPageAsMht(WebBrowser& browser, const std::string& fileName,
                        std::function<void(const MhtSaveResult&)> done, int64_t limitMs) {
    // A local page is read from its file.
    const QUrl shown = browser.url();
    const std::string location =
        shown.isLocalFile() ? FromQString(shown.toLocalFile()) : browser.LocationURL();
    if (shown.isEmpty() || Trim(location).empty() || StartsText("about:", location)) {
        RunGuarded("MHT save", [&] {
            done(NotSaved(MhtFailure::NoDocument, "The browser shows no document."));
        });
        return;
    }
    auto save = std::make_shared<PendingArchive>();
    save->done = std::move(done);

    // A save that takes too long still ends, and writes nothing after that.
    auto* limit = new TTimer("MHT save limit", limitMs, &browser);
    limit->OnTimer = [limit, save](TTimer&) {
        limit->SetEnabled(false);
        limit->deleteLater();
        if (save->End())
            Tell(save, NotSaved(MhtFailure::TimedOut, "The save did not end in time."));
    };
    limit->SetEnabled(true);

    // The page and its resources are read off the UI thread. Their fetches
    // end well inside the limit, so that resources a host holds back are left
    // out (and told) rather than costing the whole archive.
    const MhtFetchLimits fetches{limitMs / 3, limitMs * 2 / 3};
    std::thread([save, location, fileName, fetches, timer = QPointer<TTimer>(limit)] {
        bool endedHere = false;
        const MhtSaveResult result = SaveBrowserAsMht(
            location, fileName,
            [&] {
                endedHere = save->End();
                return endedHere;
            },
            fetches);
        if (endedHere || save->End())
            UiQueue([save, timer, result] {
                if (timer)
                    timer->deleteLater();
                Tell(save, result);
            });
    }).detach();
}

std::string MhtFailureText(const MhtSaveResult& result) {
    switch (result.failure) {
    case MhtFailure::NoDocument:
        return "浏览器中没有显示报告页面";
    case MhtFailure::PageUnreadable:
        return "报告页面无法读取";
    case MhtFailure::TimedOut:
        return "保存超时，档案未能在限定时间内写完";
    case MhtFailure::Unwritable:
        return "无法写入文件";
    case MhtFailure::None:
        break;
    }
    // A save that says neither saved nor why is still no success.
    return result.saved ? std::string() : "无法写入文件";
}

std::string MissingResourcesText(const MhtSaveResult& result) {
    if (result.missing.empty())
        return {};
    std::string text = "有" + IntToStr(static_cast<long long>(result.missing.size())) +
                       "个图片或资源未能取得，未存入档案";
    // What became of those the save went out for: a host that refused is
    // no time-out, and one never asked was neither.
    std::vector<std::string> fates;
    for (const auto& [count, fate] : {std::pair{result.refused, "个连接被拒绝或中断"},
                                      {result.overTime, "个在限定时间内未能取得"},
                                      {result.notAsked, "个因档案的取图时间已用完而未请求"}})
        if (count > 0)
            fates.push_back(IntToStr(static_cast<long long>(count)) + fate);
    if (!fates.empty())
        text += "（其中" + Join(fates, "，") + "）";
    return text;
}

} // namespace korim
