/*
 * Downloads the package on its own thread with one HTTP client, which is set up from this thread's
 * own settings and proxy. Progress events are thinned out and queued to the UI thread. The thread
 * records whether the download succeeded and the error text if it did not. After a success it
 * waits before it ends.
 */
#include "updater/DownloadThread.h"

#include "common/files/Downloads.h"
#include "common/settings/Settings.h"
#include "platform/Clock.h"
#include "platform/Files.h"
#include "platform/Http.h"

#include <utility>

namespace korim::liveup {

namespace {

// Progress reaches the window in steps of this many bytes at the most often.
constexpr int64_t ProgressStep = 64 * 1024;

} // namespace

// The proxy values are copied here when the thread is made, so a later change of the settings does
// not affect this download.
TThdIndy::TThdIndy(std::string url, std::string target, bool useProxy, std::string server, int port,
                   std::string user, std::string password, bool basicAuth, int64_t expectedSize)
    : url_(std::move(url)), target_(std::move(target)), useProxy_(useProxy),
      server_(std::move(server)), port_(port), user_(std::move(user)),
      password_(std::move(password)), basicAuth_(basicAuth), expectedSize_(expectedSize) {}

void TThdIndy::Execute() {
    // The target is removed first, so a file from an earlier attempt is not taken for this
    // download's result.
    DeleteFile(target_);
    try {
        HttpClient client;
        client.SetReadTimeout(DownloadReadTimeout.load());
        client.SetConnectTimeout(ConnectTimeout.load());
        // The budget asks Terminated, so calling Terminate (as the form's destructor does) stops a
        // running read.
        client.SetBudget(RequestBudget(0, [this] { return Terminated(); }));
        // Nothing larger than the announced package is read.
        client.SetMaxReplySize(expectedSize_ > 0 ? expectedSize_ : MaxReplySize.load());
        // The proxy this thread was given, not the one of the moment.
        if (useProxy_ && !server_.empty() && port_ > 0) {
            client.SetProxy(server_, port_);
            if (basicAuth_ && !user_.empty())
                client.SetProxyBasicAuth(user_, password_);
        }
        // shown is the byte count last sent to the window. It lives on this stack, which is enough
        // because GetToFile runs the callbacks before it returns.
        int64_t shown = 0;
        client.OnWorkBegin([this, &shown](int64_t expected) {
            shown = 0;
            // The handler is checked on the UI thread when the queued call runs, because it may
            // have been left empty.
            Queue([this, expected] {
                if (OnWorkBegin)
                    OnWorkBegin(expected);
            });
        });
        client.OnWork([this, &shown](int64_t bytes) {
            // With a 65536-byte step and shown at 0, a count of 40000 is skipped and 70000 is
            // sent, which sets shown to 70000. The exact announced size is always sent, so the bar
            // reaches its end.
            if (bytes - shown < ProgressStep && bytes != expectedSize_)
                return;
            shown = bytes;
            Queue([this, bytes] {
                if (OnWork)
                    OnWork(bytes);
            });
        });
        client.GetToFile(url_, target_);
        succeeded_ = true;
    } catch (const std::exception& e) {
        error_ = e.what();
    }
    // The pause happens only after a success, and it comes before OnTerminate.
    if (succeeded_)
        Sleep(SettleMs);
}

} // namespace korim::liveup
