/*
 * Carries out HTTP GETs, POSTs and file downloads through libcurl's multi interface, with one easy
 * handle per request. Each public call reaches Impl::Perform, which builds the header list and
 * options, runs Transfer's polling loop and lets Conclude turn the outcome into a return or an
 * HttpError. libcurl's callbacks share one TransferState with that loop: they track the current
 * response, pass body bytes to a sink, enforce the size limit and note activity for the read
 * time-out. A RequestBudget bounds each request by a deadline and stop checks. When a RequestWatch
 * was installed on the thread where the budget was made, the budget reports each exchange to it.
 */
#include "platform/Http.h"

#include "platform/Clock.h"
#include "platform/Files.h"
#include "platform/Text.h"

#include <curl/curl.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <charconv>
#include <chrono>
#include <cstdio>
#include <exception>
#include <mutex>
#include <utility>
#include <vector>

namespace korim {

HttpError::HttpError(int statusCode, const std::string& message)
    : std::runtime_error(message), statusCode_(statusCode) {}

namespace {

// Each thread has its own watch; a RequestBudget takes the one current on the thread where it is
// constructed, not on the thread where it is used.
thread_local std::shared_ptr<RequestWatch> currentWatch;

// Shared by all threads and pre-incremented in Track, so the first request is number 1.
std::atomic<uint64_t> lastRequestNumber{0};

} // namespace

std::shared_ptr<RequestWatch> CurrentRequestWatch() {
    return currentWatch;
}

// Swaps the new watch in and keeps the old one, which the destructor puts back, so nested scopes
// restore in reverse order.
ScopedRequestWatch::ScopedRequestWatch(std::shared_ptr<RequestWatch> watch)
    : previous_(std::exchange(currentWatch, std::move(watch))) {}

ScopedRequestWatch::~ScopedRequestWatch() {
    currentWatch = std::move(previous_);
}

// One logical request as its watch sees it: begun when the budget is made,
// ended when its last copy goes, failed when its last exchange failed.
struct RequestBudget::Track {
    explicit Track(std::shared_ptr<RequestWatch> w) : watch(std::move(w)) {
        watch->RequestBegan(number);
    }
    ~Track() { watch->RequestEnded(number, failed.load()); }
    Track(const Track&) = delete;
    Track& operator=(const Track&) = delete;

    const std::shared_ptr<RequestWatch> watch;
    // Members are initialized before the constructor body runs, so RequestBegan already sees this
    // number.
    const uint64_t number = ++lastRequestNumber;
    std::atomic<bool> failed{false};
};

// The watch may rewrite the total before the deadline is fixed. A total of zero or less means no
// deadline, so RemainingMs reports -1 and Expired stays false. For example, 5000 gives a deadline
// five seconds from now.
RequestBudget::RequestBudget(int64_t totalMs, StopPredicate stop) : stop_(std::move(stop)) {
    if (std::shared_ptr<RequestWatch> watch = CurrentRequestWatch()) {
        totalMs = watch->RequestDeadlineMs(totalMs);
        track_ = std::make_shared<Track>(std::move(watch));
    }
    if (totalMs > 0) {
        hasDeadline_ = true;
        deadline_ = std::chrono::steady_clock::now() + std::chrono::milliseconds(totalMs);
    }
}

// Also counts the watch giving up, which the watch signals with a non-empty reason from GivenUp.
bool RequestBudget::Stopped() const {
    return StoppedByCaller() || (track_ && !track_->watch->GivenUp().empty());
}

bool RequestBudget::StoppedByCaller() const {
    return (stop_ && stop_()) || (track_ && track_->watch->Stopped());
}

void RequestBudget::TellExchange(bool replied, bool failed, const std::string& url,
                                 const std::string& reason) const {
    if (!track_)
        return;
    // The outcome is recorded before the stop check, so a stopped exchange that failed still ends
    // its request as failed.
    track_->failed = failed;
    // An exchange that a stop or the watch itself ended says nothing of the
    // far end.
    if (Stopped())
        return;
    if (replied)
        track_->watch->ExchangeAnswered(track_->number);
    else
        track_->watch->ExchangeUnanswered(track_->number, url, reason);
}

void RequestBudget::TellBegan(const std::string& url) const {
    if (track_)
        track_->watch->ExchangeBegan(track_->number, url);
}

void RequestBudget::TellHeard() const {
    if (track_)
        track_->watch->ExchangeHeard(track_->number);
}

void RequestBudget::TellNotBegun() const {
    TellOutcome(true);
}

void RequestBudget::TellOutcome(bool failed) const {
    if (track_)
        track_->failed = failed;
}

bool RequestBudget::Expired() const {
    return hasDeadline_ && std::chrono::steady_clock::now() >= deadline_;
}

// For example, a deadline 7.4 ms ahead gives 7, and a deadline already passed gives 0, never a
// negative value.
int64_t RequestBudget::RemainingMs() const {
    if (!hasDeadline_)
        return -1;
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline_ - std::chrono::steady_clock::now());
    return std::max<int64_t>(0, left.count());
}

// The first reason found wins: the caller's stop, then the watch's reason, then the deadline. An
// empty result means the budget is not spent yet.
std::string RequestBudget::SpentReason() const {
    if (StoppedByCaller())
        return "Request stopped.";
    if (track_) {
        if (std::string reason = track_->watch->GivenUp(); !reason.empty())
            return reason;
    }
    if (Expired())
        return "Request time limit reached.";
    return {};
}

namespace {

// Network waits are real time on purpose: the far end does not run on the
// program's clock, and tests keep them short by setting short time-outs.
using SteadyClock = std::chrono::steady_clock;

// Receives reply body bytes; false stops the transfer.
using BodySink = std::function<bool(const char* data, size_t size)>;
// Told the announced size (0: none) when the body of the final reply begins.
using BodyBegin = std::function<void(int64_t expectedSize)>;

// How often a request with a stop flag looks at it while the network is quiet.
constexpr long StopPollMs = 20;
// How often a reply that keeps arriving is told to the request's watch, in
// clock ms: often enough to count a silence to the second.
constexpr uint64_t HeardTellMs = 1000;

void InitCurlOnce() {
    // Never cleaned up: a client on another thread may still run at exit.
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// These are the redirect codes; with a Location header present, OnHeaderLine treats such a reply
// as followed and skips its body.
bool IsRedirectStatus(long status) {
    return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

struct TransferState {
    const BodySink* sink = nullptr;
    const BodyBegin* onBodyBegin = nullptr;
    int64_t maxReplySize = 0;
    bool tooLarge = false;
    const HttpClient::WorkBeginHandler* onWorkBegin = nullptr;
    const HttpClient::WorkHandler* onWork = nullptr;

    // The response being read; a redirect or an interim 1xx comes before the last one.
    long status = 0;
    std::string statusLine;
    bool sawLocation = false;
    int64_t contentLength = 0;
    bool bodyWanted = false;
    bool began = false;
    int64_t bytesRead = 0;

    bool connected = false;
    // Set at construction, but the read time-out compares against it only once connected is set.
    SteadyClock::time_point lastActivity = SteadyClock::now();
    curl_off_t lastDownloaded = 0;
    curl_off_t lastUploaded = 0;

    bool sinkFailed = false;
    std::exception_ptr failure; // thrown by a caller's handler; rethrown after cleanup

    const RequestBudget* budget = nullptr;
    bool heard = false;
    uint64_t heardTick = 0; // clock tick of the last byte told to the watch

    void Touch() { lastActivity = SteadyClock::now(); }
    // Bytes of the reply arrived: activity, and news for the watch.
    bool Received() {
        // The first arrival always reaches the watch; later ones do only once HeardTellMs has
        // passed. For example, bytes at ticks 0, 400 and 1200 are told at 0 and 1200. A false
        // return means the watch threw, and the callback must then abort.
        Touch();
        const uint64_t now = GetTickCount();
        if (heard && now - heardTick < HeardTellMs)
            return true;
        heard = true;
        heardTick = now;
        return Guarded([&] { budget->TellHeard(); });
    }

    // Runs a caller's handler without letting an exception cross libcurl's C frames.
    template <class F> bool Guarded(F&& f) {
        try {
            f();
            return true;
        } catch (...) {
            // Only the first exception is kept; Conclude rethrows it once libcurl is done.
            if (!failure)
                failure = std::current_exception();
            return false;
        }
    }
};

// Every response of a redirect chain or an interim 1xx begins with a status line, so the
// per-response fields start over here. The three characters after the first space are the code:
// "HTTP/1.1 404 Not Found" gives 404, and an unreadable code leaves 0.
void ReadStatusLine(TransferState& t, std::string_view line) {
    t.statusLine = std::string(line);
    t.status = 0;
    t.sawLocation = false;
    t.contentLength = 0;
    t.bodyWanted = false;
    size_t space = line.find(' ');
    if (space != std::string_view::npos) {
        std::string_view code = line.substr(space + 1, 3);
        std::from_chars(code.data(), code.data() + code.size(), t.status);
    }
}

size_t OnHeaderLine(char* data, size_t size, size_t count, void* user) {
    auto& t = *static_cast<TransferState*>(user);
    const size_t n = size * count;
    // Returning anything but n makes libcurl abort the transfer; every refusal below relies on
    // that.
    if (!t.Received())
        return 0;
    std::string_view line(data, n);
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r'))
        line.remove_suffix(1);
    if (StartsText("HTTP/", line)) {
        ReadStatusLine(t, line);
    } else if (line.empty()) {
        // The blank line ends a header block. Only a final, unfollowed reply below 400 has its
        // body kept, and an announced Content-Length over the limit fails before any body byte
        // arrives.
        const bool interim = t.status < 200;
        const bool followed = t.sawLocation && IsRedirectStatus(t.status);
        // Bodies of redirects and of error replies are neither kept nor reported.
        if (!interim && !followed && t.status < 400) {
            if (t.maxReplySize > 0 && t.contentLength > t.maxReplySize) {
                t.tooLarge = true;
                return 0;
            }
            t.bodyWanted = true;
            t.began = true;
            // These pointers are set by Perform to its std::function objects, and each handler is
            // called only when non-empty.
            if (*t.onBodyBegin && !t.Guarded([&] { (*t.onBodyBegin)(t.contentLength); }))
                return 0;
            if (*t.onWorkBegin && !t.Guarded([&] { (*t.onWorkBegin)(t.contentLength); }))
                return 0;
        }
    } else if (StartsText("Location:", line)) {
        t.sawLocation = true;
    } else if (StartsText("Content-Length:", line)) {
        // Fifteen characters skip "Content-Length:"; a negative value becomes 0, which counts as
        // no announced size.
        t.contentLength = std::max<int64_t>(0, StrToInt64Def(Trim(line.substr(15)), 0));
    }
    return n;
}

size_t OnBodyData(char* data, size_t size, size_t count, void* user) {
    auto& t = *static_cast<TransferState*>(user);
    const size_t n = size * count;
    if (!t.Received())
        return 0;
    // Bytes of redirect and error bodies are accepted and dropped, so the transfer goes on without
    // storing them.
    if (!t.bodyWanted || n == 0)
        return n;
    // Counts the bytes actually stored, which also bounds replies with no Content-Length or a
    // wrong one. For example, with a limit of 1000 and 900 stored, a 200-byte chunk makes 1100 and
    // fails.
    if (t.maxReplySize > 0 && t.bytesRead + static_cast<int64_t>(n) > t.maxReplySize) {
        t.tooLarge = true;
        return 0;
    }
    bool written = false;
    if (!t.Guarded([&] { written = (*t.sink)(data, n); }))
        return 0;
    if (!written) {
        // A sink that returns false is kept apart from a sink that throws: it becomes the storage
        // failure reason in Conclude.
        t.sinkFailed = true;
        return 0;
    }
    t.bytesRead += static_cast<int64_t>(n);
    if (*t.onWork && !t.Guarded([&] { (*t.onWork)(t.bytesRead); }))
        return 0;
    return n;
}

int OnProgress(void* user, curl_off_t, curl_off_t downloaded, curl_off_t, curl_off_t uploaded) {
    auto& t = *static_cast<TransferState*>(user);
    // This callback also runs while nothing moves; only a change in the byte counts counts as
    // activity, so a quiet connection still reaches the read time-out.
    if (downloaded != t.lastDownloaded || uploaded != t.lastUploaded) {
        t.lastDownloaded = downloaded;
        t.lastUploaded = uploaded;
        t.Touch();
    }
    return 0;
}

int OnConnected(void* user, char*, char*, int, int) {
    auto& t = *static_cast<TransferState*>(user);
    // libcurl calls this once the connection is made and before the request is sent. From here on,
    // idle time counts toward the read time-out; the connect time-out covers what came before.
    t.connected = true;
    t.Touch();
    return CURL_PREREQFUNC_OK;
}

std::string DescribeCurlError(CURLcode code, const char* detail) {
    std::string text = detail && *detail ? detail : curl_easy_strerror(code);
    // Of the options set here, only the connect time-out is a libcurl time limit, so a libcurl
    // time-out is reported as a connect one.
    if (code == CURLE_OPERATION_TIMEDOUT)
        return ConnectTimedOutReason + text;
    return text;
}

// Frees a libcurl object when the scope ends; a null pointer is left alone.
template <class T, void (*Free)(T*)> struct CurlHandle {
    T* p;
    ~CurlHandle() {
        if (p)
            Free(p);
    }
};

void FreeEasy(CURL* p) {
    curl_easy_cleanup(p);
}
void FreeList(curl_slist* p) {
    curl_slist_free_all(p);
}
void FreeMulti(CURLM* p) {
    curl_multi_cleanup(p);
}

} // namespace

struct HttpClient::Impl {
    // Zero means no read time-out.
    int readTimeoutMs = 0;
    int connectTimeoutMs = DefaultConnectTimeoutMs;
    RequestBudget budget;
    // Zero means no size limit.
    int64_t maxReplySize = 0;
    std::string proxyHost;
    int proxyPort = 0;
    std::string proxyUser;
    std::string proxyPassword;
    bool proxyBasicAuth = false;
    std::vector<std::pair<std::string, std::string>> headers;
    WorkBeginHandler onWorkBegin;
    WorkHandler onWork;
    WorkEndHandler onWorkEnd;

    // What the transfer loop saw when it ended.
    struct TransferEnd {
        CURLMcode multiResult = CURLM_OK;
        CURLcode result = CURLE_OK;
        std::string budgetSpent;
        bool readTimedOut = false;
    };
    curl_slist* HeaderList(const std::string_view* postBody, const std::string& contentType) const;
    void SetProxy(CURL* e) const;
    void SetOptions(CURL* e, const std::string& url, const std::string_view* postBody,
                    curl_slist* headerList, TransferState& t, char* errorText) const;
    TransferEnd Transfer(CURLM* multi, CURL* e, const TransferState& t);
    // Tells the budget how the exchange went; throws when it failed.
    void Conclude(const std::string& url, TransferState& t, const TransferEnd& end,
                  const char* errorText);

    // postBody null: GET.
    void Perform(const std::string& url, const std::string_view* postBody,
                 const std::string& contentType, const BodySink& sink,
                 const BodyBegin& onBodyBegin = {});
    // The reply body in one string, its room taken once from the announced
    // size (which the size limit has bounded already).
    std::string ReadReply(const std::string& url, const std::string_view* postBody,
                          const std::string& contentType) {
        std::string reply;
        Perform(
            url, postBody, contentType,
            [&](const char* data, size_t size) {
                reply.append(data, size);
                return true;
            },
            [&](int64_t expectedSize) {
                if (expectedSize > 0)
                    reply.reserve(static_cast<size_t>(expectedSize));
            });
        return reply;
    }
};

curl_slist* HttpClient::Impl::HeaderList(const std::string_view* postBody,
                                         const std::string& contentType) const {
    // An empty "Expect:" stops libcurl from pausing larger POSTs for a 100 reply.
    CurlHandle<curl_slist, FreeList> list{curl_slist_append(nullptr, "Expect:")};
    for (const auto& [name, value] : headers) {
        // For a POST, a Content-Type among the stored headers gives way to the contentType
        // argument, so only one is sent.
        if (postBody && SameText(name, "Content-Type"))
            continue;
        list.p = curl_slist_append(list.p, (name + ": " + value).c_str());
    }
    if (postBody)
        list.p = curl_slist_append(list.p, ("Content-Type: " + contentType).c_str());
    // Ownership passes to the caller, which frees the list after the transfer.
    return std::exchange(list.p, nullptr);
}

void HttpClient::Impl::SetProxy(CURL* e) const {
    // An empty host or a port of zero or less means no proxy at all.
    if (proxyHost.empty() || proxyPort <= 0) {
        curl_easy_setopt(e, CURLOPT_PROXY, ""); // ignore http_proxy and friends
        return;
    }
    curl_easy_setopt(e, CURLOPT_PROXY, proxyHost.c_str());
    curl_easy_setopt(e, CURLOPT_PROXYPORT, static_cast<long>(proxyPort));
    curl_easy_setopt(e, CURLOPT_PROXYTYPE, static_cast<long>(CURLPROXY_HTTP));
    curl_easy_setopt(e, CURLOPT_NOPROXY, ""); // no host bypasses the chosen proxy
    // Keeps the proxy's reply to CONNECT away from OnHeaderLine, whose blank line would otherwise
    // look like the start of the final reply's body.
    curl_easy_setopt(e, CURLOPT_SUPPRESS_CONNECT_HEADERS, 1L);
    if (proxyBasicAuth) {
        curl_easy_setopt(e, CURLOPT_PROXYUSERNAME, proxyUser.c_str());
        curl_easy_setopt(e, CURLOPT_PROXYPASSWORD, proxyPassword.c_str());
        curl_easy_setopt(e, CURLOPT_PROXYAUTH, static_cast<long>(CURLAUTH_BASIC));
    }
}

void HttpClient::Impl::SetOptions(CURL* e, const std::string& url, const std::string_view* postBody,
                                  curl_slist* headerList, TransferState& t, char* errorText) const {
    curl_easy_setopt(e, CURLOPT_URL, url.c_str());
    // Turns off libcurl's use of signals, which requests running on several threads need.
    curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(e, CURLOPT_ERRORBUFFER, errorText);
    curl_easy_setopt(e, CURLOPT_HTTP_VERSION, static_cast<long>(CURL_HTTP_VERSION_1_1));
    curl_easy_setopt(e, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(e, CURLOPT_MAXREDIRS, 15L);
    // A redirect taken from a reply must not reach local files or other schemes.
    curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(e, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(e, CURLOPT_HTTPHEADER, headerList);
    // The budget is watched in the transfer loop, also while connecting.
    curl_easy_setopt(e, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(connectTimeoutMs));
    curl_easy_setopt(e, CURLOPT_HEADERFUNCTION, &OnHeaderLine);
    curl_easy_setopt(e, CURLOPT_HEADERDATA, &t);
    curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, &OnBodyData);
    curl_easy_setopt(e, CURLOPT_WRITEDATA, &t);
    curl_easy_setopt(e, CURLOPT_XFERINFOFUNCTION, &OnProgress);
    curl_easy_setopt(e, CURLOPT_XFERINFODATA, &t);
    curl_easy_setopt(e, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(e, CURLOPT_PREREQFUNCTION, &OnConnected);
    curl_easy_setopt(e, CURLOPT_PREREQDATA, &t);
    SetProxy(e);
    if (postBody) {
        curl_easy_setopt(e, CURLOPT_POST, 1L);
        curl_easy_setopt(e, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(postBody->size()));
        // libcurl reads the body in place without copying it, so the body must stay alive until
        // Perform returns; Post's argument does.
        curl_easy_setopt(e, CURLOPT_POSTFIELDS, postBody->data());
    } else {
        curl_easy_setopt(e, CURLOPT_HTTPGET, 1L);
    }
}

HttpClient::Impl::TransferEnd HttpClient::Impl::Transfer(CURLM* multi, CURL* e,
                                                         const TransferState& t) {
    // The multi loop lets the read time-out be measured as idle time to the
    // millisecond, and the budget end the exchange wherever it stands.
    TransferEnd end;
    curl_multi_add_handle(multi, e);
    // Each pass lets libcurl work, then checks the budget, then waits in curl_multi_poll until
    // there is network activity or the computed wait ends.
    for (int running = 1;;) {
        end.multiResult = curl_multi_perform(multi, &running);
        if (end.multiResult != CURLM_OK || !running)
            break;
        end.budgetSpent = budget.SpentReason();
        if (!end.budgetSpent.empty())
            break;
        // When budget.CanStop() holds, the wait is 20 ms, otherwise 1000 ms, cut to the time left
        // and never below 1. For example, 7 ms left with a stop gives 7; 0 left gives 1, and the
        // next pass finds the budget spent.
        long waitMs = budget.CanStop() ? StopPollMs : 1000;
        if (const int64_t left = budget.RemainingMs(); left >= 0)
            waitMs =
                std::clamp<long>(static_cast<long>(std::min<int64_t>(left, waitMs)), 1, waitMs);
        // Idle time counts only after connecting. For example, a 30000 ms read time-out with 29990
        // ms idle waits at most 10 ms more.
        if (readTimeoutMs > 0 && t.connected) {
            const long idleMs =
                static_cast<long>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                      SteadyClock::now() - t.lastActivity)
                                      .count());
            if (idleMs >= readTimeoutMs) {
                end.readTimedOut = true;
                break;
            }
            waitMs = std::min<long>(waitMs, readTimeoutMs - idleMs);
        }
        end.multiResult = curl_multi_poll(multi, nullptr, 0, static_cast<int>(waitMs), nullptr);
        if (end.multiResult != CURLM_OK)
            break;
    }
    // A loop that broke early finds no finished message, so result stays CURLE_OK and Conclude
    // relies on the other fields.
    int left = 0;
    while (CURLMsg* msg = curl_multi_info_read(multi, &left)) {
        if (msg->msg == CURLMSG_DONE)
            end.result = msg->data.result;
    }
    // The easy handle leaves the multi handle before Perform frees either.
    curl_multi_remove_handle(multi, e);
    return end;
}

void HttpClient::Impl::Conclude(const std::string& url, TransferState& t, const TransferEnd& end,
                                const char* errorText) {
    // Runs only when a reply body began, mirroring onWorkBegin; any exception it throws is kept in
    // failure and rethrown just below.
    if (t.began && onWorkEnd)
        t.Guarded([&] { onWorkEnd(); });
    // The watch learns whether the far end replied at all: a status line
    // came, whatever went wrong after it.
    const auto fail = [&](const std::string& reason) {
        budget.TellExchange(t.status > 0, true, url, reason);
    };
    // A handler's exception wins over every other outcome and reaches the caller as it was thrown.
    if (t.failure) {
        fail("handler failed");
        std::rethrow_exception(t.failure);
    }
    // Order matters. The budget and read time-out come first because they ended the loop
    // themselves, and too large comes before libcurl's result because refusing bytes also makes
    // libcurl report an error.
    std::string reason;
    if (!end.budgetSpent.empty())
        reason = end.budgetSpent;
    else if (end.readTimedOut)
        reason = ReadTimedOutReason;
    else if (t.tooLarge)
        reason = "Reply larger than " + std::to_string(maxReplySize) + " bytes.";
    else if (end.multiResult != CURLM_OK)
        reason = curl_multi_strerror(end.multiResult);
    else if (t.sinkFailed)
        reason = "Cannot store the downloaded data.";
    else if (end.result != CURLE_OK)
        reason = DescribeCurlError(end.result, errorText);
    if (!reason.empty()) {
        fail(reason);
        throw HttpError(0, reason);
    }
    // An HTTP error status carries its code; failures with no usable status use 0.
    if (t.status >= 400) {
        fail(t.statusLine);
        throw HttpError(static_cast<int>(t.status), t.statusLine);
    }
    budget.TellExchange(true, false, url, {});
}

void HttpClient::Impl::Perform(const std::string& url, const std::string_view* postBody,
                               const std::string& contentType, const BodySink& sink,
                               const BodyBegin& onBodyBegin) {
    // A budget already spent ends the request before any network use, and the request still counts
    // as failed.
    if (budget.Spent()) {
        budget.TellNotBegun();
        throw HttpError(0, budget.SpentReason());
    }
    InitCurlOnce();
    // Declared first: libcurl holds pointers to these until the handles are freed.
    TransferState t;
    t.sink = &sink;
    t.onBodyBegin = &onBodyBegin;
    t.maxReplySize = maxReplySize;
    t.onWorkBegin = &onWorkBegin;
    t.onWork = &onWork;
    t.budget = &budget;
    char errorText[CURL_ERROR_SIZE] = "";

    CurlHandle<CURL, FreeEasy> easy{curl_easy_init()};
    CurlHandle<CURLM, FreeMulti> multi{curl_multi_init()};
    if (!easy.p || !multi.p)
        throw HttpError(0, "Cannot create an HTTP session");
    CurlHandle<curl_slist, FreeList> headerList{HeaderList(postBody, contentType)};
    SetOptions(easy.p, url, postBody, headerList.p, t, errorText);
    budget.TellBegan(url);
    const TransferEnd end = Transfer(multi.p, easy.p, t);
    Conclude(url, t, end, errorText);
}

HttpClient::HttpClient() : impl_(std::make_unique<Impl>()) {
    // Made on the constructing thread, so it takes that thread's current watch, if any, and has no
    // deadline or stop.
    impl_->budget = RequestBudget(0, {});
}
HttpClient::~HttpClient() = default;

std::string HttpClient::Get(const std::string& url) {
    return impl_->ReadReply(url, nullptr, {});
}

namespace {

// A download's partial file beside the target, removed unless it replaced the target.
class PartFile {
public:
    // Names the part file after the target, the process id and a serial. O_EXCL makes a taken name
    // fail with EEXIST, which tries the next serial, up to 100 times; any other error stops at
    // once and leaves the file unopened.
    explicit PartFile(const std::string& target) {
        static std::atomic<unsigned> serial{0};
        for (int i = 0; i < 100 && fd_ < 0; ++i) {
            name_ = target + ".part" + std::to_string(getpid()) + "-" + std::to_string(serial++);
            fd_ = ::open(name_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
            if (fd_ < 0 && errno != EEXIST)
                break;
        }
    }
    ~PartFile() {
        if (fd_ >= 0)
            ::close(fd_);
        // Unless committed, the part file is removed on every way out, including a failed download
        // that threw.
        if (!committed_)
            ::unlink(name_.c_str());
    }
    PartFile(const PartFile&) = delete;
    PartFile& operator=(const PartFile&) = delete;

    bool IsOpen() const { return fd_ >= 0; }
    int64_t Written() const { return written_; }
    bool Write(const char* data, size_t size) {
        // Counts each chunk as it is handed over, before writing; GetToFile reads this total to
        // detect an empty reply.
        written_ += static_cast<int64_t>(size);
        // Loops over partial writes and retries writes interrupted by a signal; zero or an error
        // returns false, which stops the transfer.
        while (size > 0) {
            ssize_t n = ::write(fd_, data, size);
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                return false;
            data += n;
            size -= static_cast<size_t>(n);
        }
        return true;
    }
    bool CommitAs(const std::string& target) {
        const int fd = fd_;
        // fd_ is cleared first so the destructor never closes it a second time. A failed close or
        // rename leaves committed_ false, and the destructor then removes the part file.
        fd_ = -1;
        if (::close(fd) != 0 || ::rename(name_.c_str(), target.c_str()) != 0)
            return false;
        committed_ = true;
        return true;
    }

private:
    std::string name_;
    int fd_ = -1;
    bool committed_ = false;
    int64_t written_ = 0;
};

} // namespace

void HttpClient::GetToFile(const std::string& url, const std::string& fileName) {
    const std::string target = ToSystemPath(fileName);
    PartFile part(target);
    if (!part.IsOpen())
        throw HttpError(0, "Cannot create " + fileName);
    impl_->Perform(url, nullptr, {},
                   [&](const char* data, size_t size) { return part.Write(data, size); });
    // An empty reply never replaces an existing file; for a missing file it still creates an empty
    // one.
    if (part.Written() == 0 && FileExists(fileName))
        throw HttpError(0, "Empty reply; " + fileName + " kept as it was.");
    if (!part.CommitAs(target))
        throw HttpError(0, "Cannot write " + fileName);
}

std::string HttpClient::Post(const std::string& url, std::string_view body,
                             const std::string& contentType) {
    return impl_->ReadReply(url, &body, contentType);
}

void HttpClient::SetReadTimeout(int ms) {
    // A negative value turns the read time-out off, as zero does.
    impl_->readTimeoutMs = std::max(0, ms);
}
void HttpClient::SetConnectTimeout(int ms) {
    // Zero or less returns to the default.
    impl_->connectTimeoutMs = ms > 0 ? ms : DefaultConnectTimeoutMs;
}
int HttpClient::ConnectTimeout() const {
    return impl_->connectTimeoutMs;
}
void HttpClient::SetBudget(RequestBudget budget) {
    impl_->budget = std::move(budget);
}
void HttpClient::SetMaxReplySize(int64_t bytes) {
    // Zero or a negative value means no limit.
    impl_->maxReplySize = std::max<int64_t>(0, bytes);
}

// An empty host or a port of zero or less leaves the client without any proxy, including proxies
// named in the environment.
void HttpClient::SetProxy(const std::string& host, int port) {
    impl_->proxyHost = host;
    impl_->proxyPort = port;
}

void HttpClient::SetProxyBasicAuth(const std::string& user, const std::string& password) {
    impl_->proxyUser = user;
    impl_->proxyPassword = password;
    // Once set, basic authentication stays on for this client.
    impl_->proxyBasicAuth = true;
}

void HttpClient::SetRequestHeader(const std::string& name, const std::string& value) {
    // A header whose name SameText matches keeps its place and takes the new value; otherwise the
    // header is appended.
    for (auto& header : impl_->headers) {
        if (SameText(header.first, name)) {
            header.second = value;
            return;
        }
    }
    impl_->headers.emplace_back(name, value);
}

// These handlers run inside libcurl's callbacks during a transfer; anything they throw is held and
// rethrown from the request call.
void HttpClient::OnWorkBegin(WorkBeginHandler handler) {
    impl_->onWorkBegin = std::move(handler);
}
void HttpClient::OnWork(WorkHandler handler) {
    impl_->onWork = std::move(handler);
}
void HttpClient::OnWorkEnd(WorkEndHandler handler) {
    impl_->onWorkEnd = std::move(handler);
}

} // namespace korim
