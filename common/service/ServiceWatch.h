#pragma once
// The judgement of the service over all the requests of one piece of work: a
// report run, whose threads each ask through the run's watch, or the start-up.
//
// A service that neither connects nor answers would otherwise cost every
// request its own retries and time-outs one after another. The watch sees the
// requests together and counts the service's silence from the last byte any
// of them received, while some request waits (time nobody asks is no
// silence). A quarter minute of it sends one light request of the watch's
// own with a generous deadline; a minute of it, with that request
// unanswered, gives up: every request still to come (or still waiting) ends
// at once. Whatever the requests wait for, a cluster answer of minutes
// included, a hung or dead service is so given up a minute after its last
// byte. A service that answers the light request is slow, not dead: the work
// goes on and says so once.
#include "platform/Http.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

namespace korim {

// How long a piece of work goes on asking while nothing it asks is answered,
// counted on the program's clock while some request waits.
inline constexpr int64_t ServiceSilenceLimitMs = 60000;
// The silence after which the light request goes out, and how long it may
// take: far longer than such a request takes from any service that works, and
// ending with the minute.
inline constexpr int64_t ServiceProbeAfterMs = 15000;
inline constexpr int64_t ServiceProbeDeadlineMs = ServiceSilenceLimitMs - ServiceProbeAfterMs;
// The light request's deadline also lasts this long in real time, as every
// network deadline: a clock run faster than real time never makes a far end
// seem dead. Tests of a hung service shorten it.
extern std::atomic<int64_t> ServiceProbeRealDeadlineMs;

struct ServiceWatchLimits {
    // Silence after which the watch gives up, once the light request went
    // unanswered; 0: never for silence.
    int64_t SilenceMs = ServiceSilenceLimitMs;
    int64_t ProbeAfterMs = ServiceProbeAfterMs;
    int64_t ProbeDeadlineMs = ServiceProbeDeadlineMs;
};

// The light request: asks the service at "host:port" once, until `stop`
// holds; "" when the service answered (any status), else why not.
using ServiceProbe = std::function<std::string(const std::string& service, StopPredicate stop)>;
// A GET of the service's root through the proxy settings: any reply at all
// shows the service alive.
std::string ProbeService(const std::string& service, StopPredicate stop);

class ServiceWatch : public RequestWatch {
public:
    // What the work tells its user; each is called on the thread of the
    // request that noticed it, outside the watch's lock.
    struct Events {
        // An exchange went unanswered after answers (or none yet): the text
        // says which service and why ("无法连接服务器 host:port（reason）").
        // Whether another try follows is the work's to know, and to tell
        // (RetryingNotice).
        std::function<void(const std::string& text)> Unreachable;
        // An answer came after the service was told unreachable.
        std::function<void()> Reachable;
        // The light request was answered: the service is slow, told once.
        std::function<void(const std::string& text)> Slow;
        // The watch gave up, once: the reason every request now ends with,
        // and the service it gave up on ("host:port").
        std::function<void(const std::string& reason, const std::string& service)> GaveUp;
    };

    explicit ServiceWatch(ServiceWatchLimits limits = {}, Events events = {},
                          ServiceProbe probe = ProbeService);
    // Ends the light request at once, if one is under way.
    ~ServiceWatch() override;
    ServiceWatch(const ServiceWatch&) = delete;
    ServiceWatch& operator=(const ServiceWatch&) = delete;

    // The reason once given up, else "".
    std::string GivenUp() override;
    bool HasGivenUp() { return !GivenUp().empty(); }
    // Why the last exchange (or the light request) went unanswered; "" when
    // none did.
    std::string LastTrouble();
    // The work was stopped (or ended): every request of it ends within
    // moments, whatever it waits for, the light request too; nothing is
    // told and nothing judged any more.
    void Stop();
    bool Stopped() override { return stopped_.load(); }
    // Whether a light request is under way (its outcome not yet taken).
    bool Probing();

    void RequestBegan(uint64_t request) override;
    void RequestEnded(uint64_t request, bool failed) override;
    void ExchangeBegan(uint64_t request, const std::string& url) override;
    void ExchangeHeard(uint64_t request) override;
    void ExchangeAnswered(uint64_t request) override;
    void ExchangeUnanswered(uint64_t request, const std::string& url,
                            const std::string& reason) override;

private:
    // What one look at the service has to tell, told outside the lock.
    struct Tells {
        std::string unreachable;
        bool reachable = false;
        std::string slow;
        std::string gaveUp;
        std::string service;
    };
    enum class Probe { None, Running, Answered, Failed };

    // The silence so far, in clock ms; mutex_ held.
    int64_t SilenceMs() const;
    // The service was heard from: the silence starts again; mutex_ held.
    void HeardLocked(Tells& tells);
    // Sends the light request, gives up, or tells what changed; mutex_ held.
    void JudgeLocked(Tells& tells);
    void StartProbeLocked();
    // Whether both deadlines of the light request under way passed.
    bool ProbeOverLocked() const;
    void Tell(Tells tells);

    const ServiceWatchLimits limits_;
    const Events events_;
    const ServiceProbe probe_;

    std::mutex mutex_;
    int waiting_ = 0; // requests begun and not ended
    // The silence since the last byte heard: counted while requests waited,
    // up to silenceTick_, where the count goes on from.
    int64_t silenceMs_ = 0;
    uint64_t silenceTick_ = 0;
    uint64_t silences_ = 0;    // silences begun: the last byte heard counts them
    bool troubleTold_ = false; // told unreachable, and nothing heard since
    bool slowTold_ = false;
    std::string service_;    // host of the last exchange
    std::string lastReason_; // why the last exchange went unanswered
    std::string givenUp_;
    // The light request of the present silence.
    Probe probeState_ = Probe::None;
    std::string probeReason_;
    bool probeBusy_ = false; // its thread has not set its outcome yet
    uint64_t probeEndTick_ = 0;
    std::chrono::steady_clock::time_point probeEndReal_;
    std::atomic<bool> ending_{false};
    std::atomic<bool> stopped_{false};
    std::thread probeThread_;
};

// After a piece of work gave up on the service: asks it the light request
// again every ServiceRecoveryPauseMs (each with the light request's
// deadline) until it answers, then calls `back` once, on its own thread.
// Ends with its owner, at once, whatever it waits for.
inline constexpr int64_t ServiceRecoveryPauseMs = 10000;
class ServiceRecovery {
public:
    ServiceRecovery(std::string service, std::function<void()> back,
                    ServiceProbe probe = ProbeService);
    ~ServiceRecovery();
    ServiceRecovery(const ServiceRecovery&) = delete;
    ServiceRecovery& operator=(const ServiceRecovery&) = delete;

private:
    std::mutex mutex_;
    std::condition_variable wake_;
    std::atomic<bool> ending_{false};
    std::thread thread_;
};

// The trouble of Events::Unreachable told as the work goes on asking.
std::string RetryingNotice(const std::string& trouble);

// Forwards to the watch of its work and counts the requests of one thread
// that failed: the section a thread fetches is not shown as done while its
// requests failed.
//
// The thread's requests can be stopped alone (Stop: its work gave up on the
// thread): they end within moments, as a stop of the whole work ends them,
// and from then on the work hears nothing of them but their ends, so they
// neither tell of the service nor weigh in its judgement.
class RequestTally : public RequestWatch {
public:
    explicit RequestTally(std::shared_ptr<RequestWatch> work) : work_(std::move(work)) {}

    int FailedRequests() const { return failed_.load(); }

    void Stop() { stopped_ = true; }

    std::string GivenUp() override { return stopped_ ? std::string() : work_->GivenUp(); }
    bool Stopped() override { return stopped_ || work_->Stopped(); }
    int64_t RequestDeadlineMs(int64_t totalMs) override {
        return work_->RequestDeadlineMs(totalMs);
    }
    // Begun and ended requests are always passed on: the work counts those
    // that wait.
    void RequestBegan(uint64_t request) override { work_->RequestBegan(request); }
    void RequestEnded(uint64_t request, bool failed) override {
        if (failed)
            ++failed_;
        work_->RequestEnded(request, failed);
    }
    void ExchangeBegan(uint64_t request, const std::string& url) override {
        if (!stopped_)
            work_->ExchangeBegan(request, url);
    }
    void ExchangeHeard(uint64_t request) override {
        if (!stopped_)
            work_->ExchangeHeard(request);
    }
    void ExchangeAnswered(uint64_t request) override {
        if (!stopped_)
            work_->ExchangeAnswered(request);
    }
    void ExchangeUnanswered(uint64_t request, const std::string& url,
                            const std::string& reason) override {
        if (!stopped_)
            work_->ExchangeUnanswered(request, url, reason);
    }

private:
    const std::shared_ptr<RequestWatch> work_;
    std::atomic<int> failed_{0};
    std::atomic<bool> stopped_{false};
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
