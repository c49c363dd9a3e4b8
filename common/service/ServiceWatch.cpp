#include "common/service/ServiceWatch.h"

#include "platform/Clock.h"
#include "platform/Text.h"

#include <chrono>
#include <utility>

namespace korim {

namespace {

int64_t RealMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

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

} // namespace

std::string ServiceOfUrl(const std::string& url) {
    std::string_view rest = url;
    if (const size_t scheme = rest.find("://"); scheme != std::string_view::npos)
        rest.remove_prefix(scheme + 3);
    return std::string(rest.substr(0, rest.find_first_of("/?#")));
}

ServiceWatch::ServiceWatch(ServiceWatchLimits limits, Events events)
    : limits_(limits), events_(std::move(events)) {}

void ServiceWatch::Mute() {
    std::lock_guard lock(mutex_);
    muted_ = true;
}

int64_t ServiceWatch::RequestDeadlineMs(int64_t totalMs) {
    if (limits_.RequestDeadlineMs <= 0)
        return totalMs;
    return totalMs > 0 ? std::min(totalMs, limits_.RequestDeadlineMs) : limits_.RequestDeadlineMs;
}

int64_t ServiceWatch::SilenceMs() const {
    if (!silent_)
        return 0;
    const int64_t running =
        waiting_ > 0 ? static_cast<int64_t>(GetTickCount() - silenceTick_) : int64_t{0};
    return silenceMs_ + running;
}

int64_t ServiceWatch::WaitedMs() const {
    return waitedMs_ + (waiting_ > 0 ? RealMs() - waitingSince_ : int64_t{0});
}

std::string ServiceWatch::JudgeLocked() {
    if (!givenUp_.empty())
        return {};
    if (limits_.SilenceMs > 0 && silent_ && silentRequests_.size() >= 2 &&
        SilenceMs() >= limits_.SilenceMs) {
        givenUp_ = "无法连接服务器" + Named(service_) + "：连续" + Seconds(limits_.SilenceMs) +
                   "秒没有应答" + InBrackets(lastReason_) + "，余下的请求不再发出";
    } else if (limits_.TotalMs > 0 && WaitedMs() >= limits_.TotalMs) {
        givenUp_ = "无法连接服务器" + Named(service_) + "：" + Seconds(limits_.TotalMs) +
                   "秒内未能得到所需的应答" + InBrackets(lastReason_);
    }
    return givenUp_;
}

std::string ServiceWatch::GivenUp() {
    std::string now;
    std::string reason;
    {
        std::lock_guard lock(mutex_);
        now = JudgeLocked();
        reason = givenUp_;
        if (muted_)
            now.clear();
    }
    if (!now.empty() && events_.GaveUp)
        events_.GaveUp(now);
    return reason;
}

void ServiceWatch::RequestBegan(uint64_t) {
    std::lock_guard lock(mutex_);
    if (waiting_ == 0) {
        waitingSince_ = RealMs();
        if (silent_)
            silenceTick_ = GetTickCount();
    }
    ++waiting_;
}

void ServiceWatch::RequestEnded(uint64_t, bool) {
    std::lock_guard lock(mutex_);
    if (waiting_ <= 0)
        return;
    // Time without a waiting request is no silence of the service.
    if (waiting_ == 1) {
        waitedMs_ += RealMs() - waitingSince_;
        if (silent_)
            silenceMs_ += static_cast<int64_t>(GetTickCount() - silenceTick_);
    }
    --waiting_;
}

void ServiceWatch::ExchangeAnswered(uint64_t) {
    bool back = false;
    {
        std::lock_guard lock(mutex_);
        if (!givenUp_.empty() || !silent_)
            return;
        silent_ = false;
        back = !muted_;
    }
    if (back && events_.Reachable)
        events_.Reachable();
}

void ServiceWatch::ExchangeUnanswered(uint64_t request, const std::string& url,
                                      const std::string& reason) {
    std::string first;
    std::string now;
    {
        std::lock_guard lock(mutex_);
        if (!givenUp_.empty())
            return;
        service_ = ServiceOfUrl(url);
        lastReason_ = reason;
        if (!silent_) {
            silent_ = true;
            silenceMs_ = 0;
            silenceTick_ = GetTickCount();
            silentRequests_.clear();
            first = "无法连接服务器" + Named(service_) + InBrackets(reason) + "，正在重试";
        }
        if (silentRequests_.size() < 2)
            silentRequests_.insert(request);
        now = JudgeLocked();
        if (muted_) {
            first.clear();
            now.clear();
        }
    }
    if (!first.empty() && events_.Unreachable)
        events_.Unreachable(first);
    if (!now.empty() && events_.GaveUp)
        events_.GaveUp(now);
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
