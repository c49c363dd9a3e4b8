/*
 * Sends a watch-list request from a thread that frees itself, and shows a pop-up when the service
 * confirms the addition. Create resolves the window, builds the thread suspended, marks it
 * free-on-terminate and only then starts it. Execute builds the form from the stored fields and
 * the signed-in user's id, posts it, and passes the pop-up through Synchronize.
 */
#include "reportengine/sections/OpeMyGuanZ.h"

#include "common/mainwindow/MainWindow.h"
#include "common/service/ProxySettings.h"
#include "common/service/ServicePoster.h"
#include "common/settings/Settings.h"
#include "common/settings/UserInfo.h"
#include "common/text/TextHelpers.h"
#include "platform/Http.h"
#include "platform/Text.h"

#include <stdexcept>

namespace korim {

// The keys are written as they stand; only the three text values are UTF-8 encoded, and the uid is
// sent as a decimal integer.
TStringList WatchRequestLines(const std::string& AType, const std::string& AKeywords,
                              const std::string& ExpandStr, int uid) {
    TStringList lines;
    lines.Add("type=isatt");
    lines.Add("uid=" + IntToStr(uid));
    lines.Add("AType=" + Utf8Encode(AType));
    lines.Add("AKeywords=" + Utf8Encode(AKeywords));
    lines.Add("ExpandStr=" + Utf8Encode(ExpandStr));
    return lines;
}

std::shared_ptr<TOpeMyGuanZ> TOpeMyGuanZ::Create(std::string AType, std::string AKeywords,
                                                 std::string ExpandStr,
                                                 std::shared_ptr<MainWindow> window,
                                                 int readTimeoutMs) {
    // Resolved before the thread starts, so the pop-up target is fixed when the thread is created.
    if (!window)
        window = CurrentMainWindow();
    std::shared_ptr<TOpeMyGuanZ> thread =
        CreateSuspended<TOpeMyGuanZ>(std::move(AType), std::move(AKeywords), std::move(ExpandStr),
                                     std::move(window), readTimeoutMs);
    // Set before Start, so the thread never runs without it.
    thread->SetFreeOnTerminate(true);
    thread->Start();
    return thread;
}

TOpeMyGuanZ::TOpeMyGuanZ(std::string AType, std::string AKeywords, std::string ExpandStr,
                         std::shared_ptr<MainWindow> window, int readTimeoutMs)
    : AType_(std::move(AType)), AKeywords_(std::move(AKeywords)), ExpandStr_(std::move(ExpandStr)),
      window_(std::move(window)), readTimeoutMs_(readTimeoutMs) {}

void TOpeMyGuanZ::Execute() {
    // The user id is read when Execute runs, not when the thread is created.
    const std::string body =
        FormBody(WatchRequestLines(AType_, AKeywords_, ExpandStr_, SysUserInfoRec.Get().uid));
    const std::string url = "http://" + ServiceHost.Get() + WatchListPath;
    std::string reply;
    try {
        HttpClient client;
        client.SetReadTimeout(readTimeoutMs_);
        ApplyProxySettings(client);
        reply = PostRepeatingOnce(client, url, body);
    } catch (const std::exception& e) {
        TraceLine("TOpeMyGuanZ: " + std::string(e.what()));
        return;
    }
    // The decoded reply must equal "1" exactly; surrounding whitespace does not match.
    if (Utf8Decode(reply) == WatchAddedReply)
        Synchronize([this] { ShowWatchAdded(); });
}

void TOpeMyGuanZ::ShowWatchAdded() {
    // With no window, no pop-up is shown.
    if (window_)
        window_->ShowPopupMessage(WatchAddedMessage);
}

} // namespace korim
