#include "common/service/ServiceWatch.h"

#include "common/service/ProxySettings.h"
#include "common/settings/Settings.h"
#include "platform/Clock.h"
#include "platform/Text.h"

#include <algorithm>
#include <exception>
#include <utility>

namespace korim {

namespace {

std::string Seconds(int64_t ms) {
    return IntToStr(static_cast<long long>((ms + 999) / 1000));
}

// " 127.0.0.1:8731" or nothing, to follow "服务器".
std::string Named(const std::string& service) {
    return service.empty() ? std::string() : " " + service;
}

std::string InBrackets(const std::string& reason) {
    return reason.empty() ? std::string() : "（" + reason + "）";
}

// Why a light request that the deadline ended went unanswered.
constexpr const char* ProbeTimedOut = "Request time limit reached.";

} // namespace

std::string ServiceOfUrl(const std::string& url) {
    std::string_view rest = url;
    if (const size_t scheme = rest.find("://"); scheme != std::string_view::npos)
        rest.remove_prefix(scheme + 3);
    return std::string(rest.substr(0, rest.find_first_of("/?#")));
}

std::atomic<int64_t> ServiceProbeRealDeadlineMs{ServiceProbeDeadlineMs};

std::string ProbeService(const std::string& service, StopPredicate stop) {
    // The head of the reply is the answer; its body is never read.
    struct Answered {};
    HttpClient client;
    // No read time-out: the caller's deadline is the whole wait.
    client.SetConnectTimeout(ConnectTimeout.load());
    client.SetBudget(RequestBudget(0, std::move(stop)));
    ApplyProxySettings(client);
    client.OnWorkBegin([](int64_t) { throw Answered{}; });
    try {
        client.Get("http://" + service + "/");
    } catch (const Answered&) {
    } catch (const HttpError& e) {
        if (e.StatusCode() == 0)
            return e.what();
    }
    return {};
}

namespace {

// Deadlines of a light request: on the program's clock and in real time; it
// is over once both passed.
struct ProbeDeadline {
    uint64_t tick;
    std::chrono::steady_clock::time_point real;

    static ProbeDeadline After(int64_t ms) {
        const int64_t realMs = std::min(ms, ServiceProbeRealDeadlineMs.load());
        return {GetTickCount() + static_cast<uint64_t>(ms),
                std::chrono::steady_clock::now() + std::chrono::milliseconds(realMs)};
    }
    bool Passed() const {
        return GetTickCount() >= tick && std::chrono::steady_clock::now() >= real;
    }
};

} // namespace

ServiceWatch::ServiceWatch(ServiceWatchLimits limits, Events events, ServiceProbe probe)
    : limits_(limits), events_(std::move(events)), probe_(std::move(probe)) {}

ServiceWatch::~ServiceWatch() {
    ending_ = true;
    if (probeThread_.joinable())
        probeThread_.join();
}

void ServiceWatch::Stop() {
    std::lock_guard lock(mutex_);
    stopped_ = true;
}

std::string ServiceWatch::LastTrouble() {
    std::lock_guard lock(mutex_);
    return lastReason_.empty() ? probeReason_ : lastReason_;
}

bool ServiceWatch::Probing() {
    std::lock_guard lock(mutex_);
    return probeBusy_;
}

int64_t ServiceWatch::SilenceMs() const {
    const int64_t running =
        waiting_ > 0 ? static_cast<int64_t>(GetTickCount() - silenceTick_) : int64_t{0};
    return silenceMs_ + running;
}

void ServiceWatch::HeardLocked(Tells& tells) {
    silenceMs_ = 0;
    silenceTick_ = GetTickCount();
    ++silences_;
    // A light request still under way is no longer needed; its answer will
    // only be one more sign of life.
    if (probeState_ != Probe::Running)
        probeState_ = Probe::None;
    if (troubleTold_) {
        troubleTold_ = false;
        tells.reachable = true;
    }
}

bool ServiceWatch::ProbeOverLocked() const {
    return ProbeDeadline{probeEndTick_, probeEndReal_}.Passed();
}

void ServiceWatch::StartProbeLocked() {
    probeState_ = Probe::Running;
    probeBusy_ = true;
    // The light request before went its way: it set its outcome last.
    if (probeThread_.joinable())
        probeThread_.join();
    const ProbeDeadline end = ProbeDeadline::After(limits_.ProbeDeadlineMs);
    probeEndTick_ = end.tick;
    probeEndReal_ = end.real;
    probeThread_ = std::thread([this, end, service = service_, silence = silences_] {
        std::string why;
        try {
            why = probe_(service,
                         [this, end] { return ending_.load() || stopped_.load() || end.Passed(); });
        } catch (const std::exception& e) {
            why = e.what();
        }
        std::lock_guard lock(mutex_);
        if (!why.empty() && end.Passed())
            why = ProbeTimedOut;
        // An answer is a sign of life whenever it came; a failure speaks
        // only of the silence it was sent in.
        if (why.empty())
            probeState_ = Probe::Answered;
        else if (silence != silences_)
            probeState_ = Probe::None;
        else if (probeState_ == Probe::Running)
            probeState_ = Probe::Failed;
        probeReason_ = why;
        probeBusy_ = false;
    });
}

void ServiceWatch::JudgeLocked(Tells& tells) {
    // A stopped work asks nothing more: there is nothing left to judge.
    if (!givenUp_.empty() || limits_.SilenceMs <= 0 || stopped_)
        return;
    if (probeState_ == Probe::Answered) {
        HeardLocked(tells);
        probeState_ = Probe::None;
        if (!slowTold_) {
            slowTold_ = true;
            tells.slow = "服务器响应缓慢" + InBrackets(service_) + "，请耐心等待...";
        }
        return;
    }
    // Before the first exchange nothing went out: the service cannot be
    // silent yet, however long a busy machine takes to send it.
    if (service_.empty())
        return;
    const int64_t silence = SilenceMs();
    if (probeState_ == Probe::None && !probeBusy_ && silence >= limits_.ProbeAfterMs)
        StartProbeLocked();
    // A light request past its deadlines is unanswered, whether or not its
    // thread has noticed yet.
    if (probeState_ == Probe::Running && ProbeOverLocked()) {
        probeState_ = Probe::Failed;
        probeReason_ = ProbeTimedOut;
    }
    if (silence < limits_.SilenceMs || probeState_ != Probe::Failed)
        return;
    const std::string& reason = lastReason_.empty() ? probeReason_ : lastReason_;
    givenUp_ = "无法连接服务器" + Named(service_) + "：连续" + Seconds(limits_.SilenceMs) +
               "秒没有应答" + InBrackets(reason) + "，余下的请求不再发出";
    tells.gaveUp = givenUp_;
    tells.service = service_;
}

void ServiceWatch::Tell(Tells tells) {
    if (!tells.unreachable.empty() && events_.Unreachable)
        events_.Unreachable(tells.unreachable);
    if (tells.reachable && events_.Reachable)
        events_.Reachable();
    if (!tells.slow.empty() && events_.Slow)
        events_.Slow(tells.slow);
    if (!tells.gaveUp.empty() && events_.GaveUp)
        events_.GaveUp(tells.gaveUp, tells.service);
}

std::string ServiceWatch::GivenUp() {
    Tells tells;
    std::string reason;
    {
        std::lock_guard lock(mutex_);
        JudgeLocked(tells);
        reason = givenUp_;
        if (stopped_)
            tells = Tells();
    }
    Tell(std::move(tells));
    return reason;
}

void ServiceWatch::RequestBegan(uint64_t) {
    std::lock_guard lock(mutex_);
    if (waiting_ == 0)
        silenceTick_ = GetTickCount();
    ++waiting_;
}

void ServiceWatch::RequestEnded(uint64_t, bool) {
    std::lock_guard lock(mutex_);
    if (waiting_ <= 0)
        return;
    // Time without a waiting request is no silence of the service.
    if (waiting_ == 1)
        silenceMs_ += static_cast<int64_t>(GetTickCount() - silenceTick_);
    --waiting_;
}

void ServiceWatch::ExchangeBegan(uint64_t, const std::string& url) {
    std::lock_guard lock(mutex_);
    // The silence counts from the first exchange of the work.
    if (service_.empty()) {
        silenceMs_ = 0;
        silenceTick_ = GetTickCount();
    }
    service_ = ServiceOfUrl(url);
}

void ServiceWatch::ExchangeHeard(uint64_t) {
    Tells tells;
    {
        std::lock_guard lock(mutex_);
        if (!givenUp_.empty())
            return;
        HeardLocked(tells);
        if (stopped_)
            tells = Tells();
    }
    Tell(std::move(tells));
}

void ServiceWatch::ExchangeAnswered(uint64_t request) {
    ExchangeHeard(request);
}

void ServiceWatch::ExchangeUnanswered(uint64_t, const std::string& url, const std::string& reason) {
    Tells tells;
    {
        std::lock_guard lock(mutex_);
        if (!givenUp_.empty())
            return;
        service_ = ServiceOfUrl(url);
        lastReason_ = reason;
        // A service known to be slow is expected to outlast a read time-out.
        const bool expected = slowTold_ && reason == ReadTimedOutReason;
        if (!troubleTold_ && !expected) {
            troubleTold_ = true;
            tells.unreachable = "无法连接服务器" + Named(service_) + InBrackets(reason);
        }
        JudgeLocked(tells);
        if (stopped_)
            tells = Tells();
    }
    Tell(std::move(tells));
}

std::string RetryingNotice(const std::string& trouble) {
    return trouble + "，正在重试";
}

ServiceRecovery::ServiceRecovery(std::string service, std::function<void()> back,
                                 ServiceProbe probe) {
    thread_ = std::thread(
        [this, service = std::move(service), back = std::move(back), probe = std::move(probe)] {
            while (!ending_) {
                const ProbeDeadline end = ProbeDeadline::After(ServiceProbeDeadlineMs);
                std::string why;
                try {
                    why = probe(service, [this, end] { return ending_.load() || end.Passed(); });
                } catch (const std::exception& e) {
                    why = e.what();
                }
                if (why.empty()) {
                    if (!ending_ && back)
                        back();
                    return;
                }
                std::unique_lock lock(mutex_);
                WaitFor(wake_, lock, ServiceRecoveryPauseMs, [this] { return ending_.load(); });
            }
        });
}

ServiceRecovery::~ServiceRecovery() {
    {
        std::lock_guard lock(mutex_);
        ending_ = true;
    }
    wake_.notify_all();
    thread_.join();
}

bool ThreadRequestsGivenUp() {
    const std::shared_ptr<RequestWatch> watch = CurrentRequestWatch();
    return watch && !watch->GivenUp().empty();
}

bool ThreadRequestsFailed() {
    const auto* tally = dynamic_cast<const RequestTally*>(CurrentRequestWatch().get());
    return tally && tally->FailedRequests() > 0;
}

} // namespace korim
