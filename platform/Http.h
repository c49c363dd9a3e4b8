#pragma once
// HTTP client of the program: GET to bytes or to a file, form POST, redirects
// followed, idle read time-out and connect time-out, an overall budget of time
// with a stop flag, a reply size limit, an optional proxy with basic
// authentication, download progress events. Make one client per request;
// clients on different threads never share state.
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>

namespace korim {

// A failed exchange. StatusCode() is the HTTP status (400 and above) when the
// server answered with an error, 0 when the connection failed, timed out or
// broke before a complete reply.
class HttpError : public std::runtime_error {
public:
    HttpError(int statusCode, const std::string& message);
    int StatusCode() const { return statusCode_; }

private:
    int statusCode_;
};

// Why an exchange ended whose far end sent nothing for the read time-out.
inline constexpr const char* ReadTimedOutReason = "Read timed out.";
// How the reason begins for one whose far end did not take the connection in
// time.
inline constexpr const char* ConnectTimedOutReason = "Connect timed out: ";

// Asked again and again while a request runs; true ends it at once (the stop
// flag of a report run).
using StopPredicate = std::function<bool()>;

// Watches the requests of one piece of work as a whole (a report run, the
// start-up): it is told when each logical request (a budget and its copies)
// begins and ends and whether each exchange got a reply, may shorten the
// deadline of each request, and may give up on all of them at once. Called
// from any thread of the work.
class RequestWatch {
public:
    virtual ~RequestWatch() = default;
    // The deadline of a request that asks for totalMs (<= 0: none).
    virtual int64_t RequestDeadlineMs(int64_t totalMs) { return totalMs; }
    // "" while the work still asks; once it gave up, why: every request of it
    // ends at once with this reason and no exchange is begun.
    virtual std::string GivenUp() = 0;
    // True once the work was stopped (a report run's stop, or its end): every
    // request of it ends within moments as its own stop flag would end it,
    // whatever it waits for, and tells the watch nothing of the far end.
    virtual bool Stopped() { return false; }
    // Requests are numbered by the process, never 0.
    virtual void RequestBegan(uint64_t) {}
    // failed: its last exchange got no reply or an error status, the request
    // was ended before an exchange could be made, or its caller could not
    // use what came (RequestBudget::TellOutcome).
    virtual void RequestEnded(uint64_t, bool /*failed*/) {}
    // The far end replied (any status), or did not: the connection was
    // refused, broke before a reply, or the reply did not come in time.
    virtual void ExchangeAnswered(uint64_t) {}
    virtual void ExchangeUnanswered(uint64_t, const std::string& /*url*/,
                                    const std::string& /*reason*/) {}
    // An exchange of the request goes out to the url.
    virtual void ExchangeBegan(uint64_t, const std::string& /*url*/) {}
    // Bytes of a reply arrived while the exchange goes on: told at the first
    // and then at most about once a second of the program's clock, so a
    // watch can count the far end's silence from its last byte.
    virtual void ExchangeHeard(uint64_t) {}
};

// The watch of the calling thread's work, nullptr when none. Budgets made on
// the thread, and so every client made there, report to it.
std::shared_ptr<RequestWatch> CurrentRequestWatch();
// Makes a watch the calling thread's for the scope's life.
class ScopedRequestWatch {
public:
    explicit ScopedRequestWatch(std::shared_ptr<RequestWatch> watch);
    ~ScopedRequestWatch();
    ScopedRequestWatch(const ScopedRequestWatch&) = delete;
    ScopedRequestWatch& operator=(const ScopedRequestWatch&) = delete;

private:
    std::shared_ptr<RequestWatch> previous_;
};

// What one logical request may spend over all its attempts: a deadline and
// the caller's stop flag. Copies share the deadline. The deadline is real
// time, as every network time-out: the far end does not run on the
// program's clock, and tests keep it short instead.
class RequestBudget {
public:
    RequestBudget() = default; // no deadline, no stop, no watch
    // totalMs <= 0: no deadline. An empty predicate never stops. The calling
    // thread's watch (CurrentRequestWatch), when there is one, watches the
    // request and may shorten its deadline.
    RequestBudget(int64_t totalMs, StopPredicate stop);

    // The caller's stop flag, the watch's work was stopped, or the watch gave
    // up on the work: either way nothing more is asked, and the request
    // itself has nothing to tell.
    bool Stopped() const;
    bool Expired() const;
    bool Spent() const { return Stopped() || Expired(); }
    // Milliseconds left before the deadline (0 once passed); -1 without one.
    int64_t RemainingMs() const;
    bool CanStop() const { return static_cast<bool>(stop_) || static_cast<bool>(track_); }
    // Why the budget is spent, for failure lines; "" while it is not.
    std::string SpentReason() const;

    // What an exchange under this budget came to, for its watch: whether the
    // far end replied at all, and whether the exchange failed (why).
    void TellExchange(bool replied, bool failed, const std::string& url,
                      const std::string& reason) const;
    // No exchange was begun: the budget was spent before it.
    void TellNotBegun() const;
    // An exchange to the url begins; bytes of its reply arrived.
    void TellBegan(const std::string& url) const;
    void TellHeard() const;
    // How the request came out for its caller, whatever its exchanges were:
    // a reply it could not use fails it too.
    void TellOutcome(bool failed) const;

private:
    struct Track;
    // The caller's stop flag, or the stop of the watch's work.
    bool StoppedByCaller() const;
    bool hasDeadline_ = false;
    std::chrono::steady_clock::time_point deadline_;
    StopPredicate stop_;
    // Shared by the copies; the request ends for the watch with the last one.
    std::shared_ptr<Track> track_;
};

class HttpClient {
public:
    // Progress of the reply body being read: begin (expected size, 0 when the
    // server did not announce it), bytes read so far, end. End follows every
    // begin, also when the transfer fails.
    using WorkBeginHandler = std::function<void(int64_t expectedSize)>;
    using WorkHandler = std::function<void(int64_t bytesRead)>;
    using WorkEndHandler = std::function<void()>;

    HttpClient();
    ~HttpClient();
    HttpClient(const HttpClient&) = delete;
    HttpClient& operator=(const HttpClient&) = delete;

    // Each throws HttpError on an error status, a failed connection, a spent
    // budget or a reply above the size limit.
    std::string Get(const std::string& url);
    // Writes the reply body to fileName (program text). The file is replaced
    // only after a complete download; a failure leaves it untouched. An empty
    // body never replaces an existing file (a configuration file is never
    // emptied by a server's hiccup): that is a failure too.
    void GetToFile(const std::string& url, const std::string& fileName);
    std::string Post(const std::string& url, std::string_view body, const std::string& contentType);

    // Longest wait without any byte moving once connected, in ms; 0: no limit.
    void SetReadTimeout(int ms);
    // Longest wait for the connection to be made, in ms; every client has one
    // (DefaultConnectTimeoutMs unless set; a value <= 0 sets the default).
    static constexpr int DefaultConnectTimeoutMs = 30000;
    void SetConnectTimeout(int ms);
    int ConnectTimeout() const;
    // The budget the exchange runs under; it ends the exchange once spent,
    // and an exchange on a spent budget is not even begun. Until one is set,
    // a budget without deadline or stop under the watch of the thread that
    // made the client.
    void SetBudget(RequestBudget budget);
    // Largest reply body taken, in bytes (0: no limit). A larger one, announced
    // or arriving, ends the exchange as a failure before more is read.
    void SetMaxReplySize(int64_t bytes);

    // Sends every request through this HTTP proxy. Without it the client goes
    // direct, whatever the environment's proxy variables say.
    void SetProxy(const std::string& host, int port);
    // Basic authentication towards the proxy.
    void SetProxyBasicAuth(const std::string& user, const std::string& password);

    // Adds or replaces (name compared ignoring ASCII case) a request header.
    void SetRequestHeader(const std::string& name, const std::string& value);

    void OnWorkBegin(WorkBeginHandler handler);
    void OnWork(WorkHandler handler);
    void OnWorkEnd(WorkEndHandler handler);

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

} // namespace korim
