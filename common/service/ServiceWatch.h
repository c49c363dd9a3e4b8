#pragma once
// The judgement of the service over all the requests of one piece of work: a
// report run, whose threads each ask through the run's watch, or the start-up.
//
// A service that neither connects nor answers would otherwise cost every
// request its own retries and time-outs one after another. The watch sees the
// requests together: once none of them has got a reply for a sustained time
// while they were waiting for one, it gives up, and every request still to
// come (or still waiting) ends at once. An answer within that time, of any
// request, ends the silence and changes nothing. A bound on the time the work
// spends waiting for the network and a shorter deadline per request serve the
// start-up, which must end in bounded time whatever the network does.
#include "platform/Http.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <set>
#include <string>

namespace korim {

// How long a report run goes on asking while nothing it asks connects or is
// answered. Counted on the program's clock, and only while some request of
// the run waits: from the first unanswered exchange, so a stalled service is
// given up about this long after the read time-out of its first request.
inline constexpr int64_t ServiceSilenceLimitMs = 60000;

struct ServiceWatchLimits {
    // Silence after which the watch gives up; 0: never for silence.
    int64_t SilenceMs = ServiceSilenceLimitMs;
    // Time the work's requests may wait in all, real time (as every network
    // deadline) counted while some request waits, so a question to the user
    // between them costs nothing; 0: no bound.
    int64_t TotalMs = 0;
    // The deadline of each request at most; 0: as the request asks.
    int64_t RequestDeadlineMs = 0;
};

class ServiceWatch : public RequestWatch {
public:
    // What the work tells its user; each is called on the thread of the
    // request that caused it, outside the watch's lock.
    struct Events {
        // An exchange went unanswered after answers (or none yet): the text
        // says which service and why.
        std::function<void(const std::string& text)> Unreachable;
        // An answer came after unanswered exchanges.
        std::function<void()> Reachable;
        // The watch gave up, once: the reason every request now ends with.
        std::function<void(const std::string& reason)> GaveUp;
    };

    explicit ServiceWatch(ServiceWatchLimits limits = {}, Events events = {});

    // The reason once given up, else "".
    std::string GivenUp() override;
    bool HasGivenUp() { return !GivenUp().empty(); }
    // No event is told any more (the run was stopped); the judgement goes on.
    void Mute();

    int64_t RequestDeadlineMs(int64_t totalMs) override;
    void RequestBegan(uint64_t request) override;
    void RequestEnded(uint64_t request, bool failed) override;
    void ExchangeAnswered(uint64_t request) override;
    void ExchangeUnanswered(uint64_t request, const std::string& url,
                            const std::string& reason) override;

private:
    // The silence so far, in clock ms, and the waiting so far, in real ms;
    // mutex_ held.
    int64_t SilenceMs() const;
    int64_t WaitedMs() const;
    // Gives up when a limit is reached; the reason when it did now; mutex_ held.
    std::string JudgeLocked();

    const ServiceWatchLimits limits_;
    const Events events_;

    std::mutex mutex_;
    bool muted_ = false;
    int waiting_ = 0;      // requests begun and not ended
    int64_t waitedMs_ = 0; // real time with requests waiting, up to waitingSince_
    int64_t waitingSince_ = 0;
    // The silence: since the first unanswered exchange after the last answer.
    bool silent_ = false;
    int64_t silenceMs_ = 0;    // counted while requests waited, up to silenceTick_
    uint64_t silenceTick_ = 0; // where the count goes on from while requests wait
    // Requests that went unanswered during the silence (two are enough: the
    // judgement is of the service, never of one request's retries alone).
    std::set<uint64_t> silentRequests_;
    std::string service_;    // host of the last unanswered exchange
    std::string lastReason_; // why it went unanswered
    std::string givenUp_;
};

// Forwards to the watch of its work and counts the requests of one thread
// that failed: the section a thread fetches is not shown as done while its
// requests failed.
class RequestTally : public RequestWatch {
public:
    explicit RequestTally(std::shared_ptr<RequestWatch> work) : work_(std::move(work)) {}

    int FailedRequests() const { return failed_.load(); }

    std::string GivenUp() override { return work_->GivenUp(); }
    int64_t RequestDeadlineMs(int64_t totalMs) override {
        return work_->RequestDeadlineMs(totalMs);
    }
    void RequestBegan(uint64_t request) override { work_->RequestBegan(request); }
    void RequestEnded(uint64_t request, bool failed) override {
        if (failed)
            ++failed_;
        work_->RequestEnded(request, failed);
    }
    void ExchangeAnswered(uint64_t request) override { work_->ExchangeAnswered(request); }
    void ExchangeUnanswered(uint64_t request, const std::string& url,
                            const std::string& reason) override {
        work_->ExchangeUnanswered(request, url, reason);
    }

private:
    const std::shared_ptr<RequestWatch> work_;
    std::atomic<int> failed_{0};
};

// True when the calling thread's requests are watched and a request of the
// thread failed (RequestTally): what the thread made is not shown as done.
bool ThreadRequestsFailed();
// True when the calling thread's work gave up on the service: what fails now
// is told once, by whoever ends the work.
bool ThreadRequestsGivenUp();

// "host:port" of an address, for the user's messages.
std::string ServiceOfUrl(const std::string& url);

} // namespace korim
