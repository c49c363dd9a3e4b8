/*
 * Measures download speed by fetching a probe file on a worker thread and timing it.
 * StartSpeedTest picks the probe address from the loadType in system.ini, clears any old probe
 * file, notes the start tick and starts a TThdIndy. When the thread terminates, SpeedTestDone
 * works out the rate from the tick difference, sends it to the site's report address only on
 * success, deletes the probe file and calls OnDone. A weak pointer to alive_ keeps the terminate
 * callback from reaching a destroyed SpeedTest.
 */
#include "client/SpeedTest.h"

#include "common/files/Downloads.h"
#include "common/settings/IniValues.h"
#include "common/settings/Settings.h"
#include "common/settings/UserInfo.h"
#include "platform/Clock.h"
#include "platform/Files.h"
#include "platform/Http.h"
#include "platform/StatusSink.h"
#include "platform/Text.h"

#include <algorithm>
#include <cstdio>
#include <exception>

namespace korim {

// Read timeout for the probe download, in milliseconds.
AtomicSetting<int> SpeedProbeReadTimeout{600000};

namespace {

struct ProbeVariant {
    const char* loadType;
    const char* extension;
};
// The load type picks the probe file's extension; an unknown type gives an empty address, which
// Execute turns into a failure.
constexpr ProbeVariant ProbeVariants[] = {{"0", ".htm"}, {"1", ".cab"}, {"2", ".ini"}};

void ApplyProxy(HttpClient& client, bool useProxy, const std::string& server, int port,
                bool basicAuth, const std::string& user, const std::string& password) {
    // A proxy is set only when it is enabled and has a server and a positive port; basic auth is
    // added only with a user name.
    if (!useProxy || server.empty() || port <= 0)
        return;
    client.SetProxy(server, port);
    if (basicAuth && !user.empty())
        client.SetProxyBasicAuth(user, password);
}

} // namespace

std::string SpeedProbeAddress(std::string_view loadType, std::string_view configServer,
                              std::string_view baseName) {
    const std::string type = loadType.empty() ? std::string("0") : std::string(loadType);
    for (const ProbeVariant& variant : ProbeVariants) {
        if (type == variant.loadType)
            return "http://" + std::string(configServer) + "/ini3.0/" + std::string(baseName) +
                   variant.extension;
    }
    return {};
}

double SpeedRate(uint64_t elapsedMs) {
    // Elapsed time is at least 1 ms, so a zero reading cannot divide by zero; 2000 ms gives
    // SpeedProbeFigure / 2.
    return SpeedProbeFigure / (static_cast<double>(std::max<uint64_t>(elapsedMs, 1)) / 1000.0);
}

std::string SpeedRateText(double rate) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.2f", rate);
    return buffer;
}

std::string SpeedReportAddress(std::string_view siteHost, long long registrationId,
                               long long userId, std::string_view rateText) {
    // The speed record carries the registration id, the user id and the two-decimal rate.
    return "http://" + std::string(siteHost) + "//admin/info_Insert.aspx?sv=speed_" +
           IntToStr(registrationId) + "_" + IntToStr(userId) + "&st=0&v=" + std::string(rateText);
}

TThdIndy::TThdIndy(std::string url, std::string targetFile, bool useProxy, std::string proxyServer,
                   int proxyPort, std::string proxyUser, std::string proxyPassword, bool basicAuth)
    : url_(std::move(url)), targetFile_(std::move(targetFile)), useProxy_(useProxy),
      proxyServer_(std::move(proxyServer)), proxyPort_(proxyPort), proxyUser_(std::move(proxyUser)),
      proxyPassword_(std::move(proxyPassword)), basicAuth_(basicAuth) {}

void TThdIndy::Execute() {
    try {
        // An old file is removed first so nothing from an earlier run remains at the target.
        if (FileExists(targetFile_))
            DeleteFile(targetFile_);
        if (url_.empty())
            throw std::runtime_error("no probe address for this load type");
        HttpClient client;
        client.SetConnectTimeout(ConnectTimeout.load());
        client.SetReadTimeout(SpeedProbeReadTimeout.load());
        client.SetMaxReplySize(MaxReplySize.load());
        // The budget polls Terminated, so the Terminate in the destructor can cut the download
        // short.
        client.SetBudget(RequestBudget(0, [this] { return Terminated(); }));
        client.SetRequestHeader("Content-Type", "application/x-www-form-urlencoded");
        ApplyProxy(client, useProxy_, proxyServer_, proxyPort_, basicAuth_, proxyUser_,
                   proxyPassword_);
        client.GetToFile(url_, targetFile_);
        // The pause comes before termination, so it is included in the elapsed time SpeedTestDone
        // measures.
        Sleep(SpeedProbePauseMs);
        succeeded_ = true;
    } catch (const std::exception& e) {
        // Any exception, including a missing address, leaves succeeded_ false and keeps its text
        // for SpeedTestDone.
        failure_ = e.what();
    }
}

SpeedTest::~SpeedTest() {
    // Resetting alive_ first makes the terminate callback's lock fail, so it does not call into
    // this object.
    alive_.reset();
    if (thread_)
        thread_->Terminate();
}

bool SpeedTest::StartSpeedTest(const std::string& name) {
    // Only one test runs at a time.
    if (running_)
        return false;
    const std::string loadType =
        Trim(ReadIniValue(AppPath.Get() + "system.ini", "IsShow", "loadType"));
    // The last four characters are dropped as the extension; names of four characters or fewer
    // give an empty base name.
    const std::string baseName = name.size() > 4 ? name.substr(0, name.size() - 4) : std::string();
    const std::string file = AppPath.Get() + name;
    if (FileExists(file))
        DeleteFile(file);
    // If the old probe file could not be deleted, the test does not start.
    if (FileExists(file))
        return false;
    succeeded_ = false;
    failure_.clear();
    rate_ = 0;
    rateText_.clear();
    probeFile_ = file;
    // The start tick is taken before the thread is created, so thread setup counts toward the
    // elapsed time.
    startTick_ = GetTickCount();
    const std::string url = SpeedProbeAddress(loadType, ConfigServer.Get(), baseName);
    thread_ = TThread::CreateSuspended<TThdIndy>(url, file, ProxyEnabled.load(), ProxyServer.Get(),
                                                 ProxyPort.load(), ProxyUser.Get(),
                                                 ProxyPassword.Get(), ProxyBasicAuth.load());
    std::weak_ptr<int> alive = alive_;
    thread_->OnTerminate = [this, alive](TThread& sender) {
        if (alive.lock())
            SpeedTestDone(static_cast<TThdIndy&>(sender));
    };
    // The thread frees itself when it ends; thread_ is reset in SpeedTestDone.
    thread_->SetFreeOnTerminate(true);
    // running_ is set before Start so that even a thread that finishes at once leaves it cleared.
    running_ = true;
    thread_->Start();
    return true;
}

void SpeedTest::SpeedTestDone(TThdIndy& thread) {
    endTick_ = GetTickCount();
    running_ = false;
    thread_.reset();
    if (thread.Succeeded()) {
        succeeded_ = true;
        rate_ = SpeedRate(endTick_ - startTick_);
        rateText_ = SpeedRateText(rate_);
        const TSysUserInfoRec account = SysUserInfoRec.Get();
        HttpGetText(SpeedReportAddress(SiteHost.Get(), account.regid, account.uid, rateText_));
    } else {
        // A rate of a failed download would tell the service a speed nobody
        // measured.
        failure_ = thread.Failure();
        ReportStatus(StatusKind::Trace, "网络测速失败，未发送测速结果：" + failure_);
    }
    // The probe file is removed whether the test succeeded or failed.
    if (FileExists(probeFile_))
        DeleteFile(probeFile_);
    if (OnDone)
        OnDone(*this);
}

} // namespace korim
