#include "platform/Http.h"
#include "platform/Clock.h"
#include "platform/Files.h"
#include "platform/Text.h"
#include "tests/support/ServiceFixture.h"
#include "tests/support/TestSupport.h"
#include "testservice/TestProxy.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <iterator>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <thread>
#include <vector>

namespace korim {
namespace {

using test::ServiceFixture;
using Stopwatch = std::chrono::steady_clock;

long long MillisecondsSince(Stopwatch::time_point start) {
    return std::chrono::duration_cast<std::chrono::milliseconds>(Stopwatch::now() - start).count();
}

// Network time-outs run on real time. A stalled peer stalls this long, and an
// exchange that a time-out, the budget or the stop flag must end has to end
// well within GiveUpMs: far from both the stall and a loaded machine's delays.
constexpr int StallMs = 60000;
constexpr long long GiveUpMs = 10000;

const char* const kForm = "application/x-www-form-urlencoded";

ServiceReply EchoBody(const ServiceRequest& request) {
    ServiceReply reply;
    reply.body = request.body;
    reply.contentType = "application/octet-stream";
    return reply;
}

// Every byte value, CR LF, NUL and GBK text: nothing may be re-encoded on the way.
std::string AllBytes() {
    std::string bytes;
    for (int i = 0; i < 256; ++i)
        bytes += static_cast<char>(i);
    using namespace std::string_literals;
    return bytes + "\r\n\0 schStr=中文 ~^~ + %41"s; // the literal is GBK program text
}

// A loopback TCP listener of our own, for behaviour an HTTP server library
// will not show: a full accept queue, or a reply that trickles.
class RawListener {
public:
    explicit RawListener(int backlog) {
        fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        if (fd_ < 0 || ::bind(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
            ::listen(fd_, backlog) != 0 ||
            ::getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &length) != 0)
            throw std::runtime_error("cannot listen");
        port_ = ntohs(address.sin_port);
    }
    ~RawListener() {
        ::shutdown(fd_, SHUT_RDWR); // ends an accept that no client answered
        if (worker_.joinable())
            worker_.join();
        for (int fd : clients_)
            ::close(fd);
        ::close(fd_);
    }

    int port() const { return port_; }
    std::string url() const { return "http://127.0.0.1:" + std::to_string(port_) + "/"; }

    // Fills the accept queue: later connection attempts get no answer at all.
    void FillAcceptQueue() {
        const int fd = test::ConnectLoopback(port_);
        if (fd < 0)
            throw std::runtime_error("cannot connect");
        clients_.push_back(fd);
    }

    // Answers one request with a body sent in pieces, pauseMs apart.
    void ServeInPieces(std::vector<std::string> pieces, uint64_t pauseMs) {
        worker_ = std::thread([this, pieces = std::move(pieces), pauseMs] {
            const int fd = ::accept(fd_, nullptr, nullptr);
            if (fd < 0)
                return;
            std::string request;
            char buffer[4096];
            while (request.find("\r\n\r\n") == std::string::npos) {
                const ssize_t n = ::read(fd, buffer, sizeof buffer);
                if (n <= 0)
                    break;
                request.append(buffer, static_cast<size_t>(n));
            }
            size_t total = 0;
            for (const std::string& piece : pieces)
                total += piece.size();
            const std::string head = "HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(total) +
                                     "\r\nConnection: close\r\n\r\n";
            bool ok = ::send(fd, head.data(), head.size(), MSG_NOSIGNAL) >= 0;
            for (const std::string& piece : pieces) {
                Sleep(pauseMs);
                ok = ok && ::send(fd, piece.data(), piece.size(), MSG_NOSIGNAL) >= 0;
            }
            ::close(fd);
        });
    }

private:
    int fd_ = -1;
    int port_ = 0;
    std::vector<int> clients_;
    std::thread worker_;
};

class HttpClientTest : public ServiceFixture {
protected:
    void SetUp() override {
        ServiceFixture::SetUp();
        service.handle("/echo", EchoBody);
    }

    // Whether the service got a request within GiveUpMs. The thread that
    // waits for one goes on either way, so a client that never asks fails
    // its test rather than hanging it.
    bool ARequestArrived() {
        const auto deadline = Stopwatch::now() + std::chrono::milliseconds(GiveUpMs);
        while (service.requests().empty()) {
            if (Stopwatch::now() > deadline)
                return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return true;
    }

    // Runs the call, expecting HttpError; returns it.
    static HttpError Failure(const std::function<void()>& call) {
        try {
            call();
        } catch (const HttpError& e) {
            return e;
        }
        ADD_FAILURE() << "no HttpError";
        return HttpError(-1, "none");
    }
};

TEST_F(HttpClientTest, PostBodyAndReplyBytesArriveUnchanged) {
    const std::string body = AllBytes();
    HttpClient client;
    EXPECT_EQ(client.Post(url("/echo"), body, kForm), body);

    const auto received = service.requestsTo("/echo");
    ASSERT_EQ(received.size(), 1u);
    EXPECT_EQ(received[0].method, "POST");
    EXPECT_EQ(received[0].body, body);
    EXPECT_EQ(received[0].header("Content-Type"), kForm);
}

TEST_F(HttpClientTest, GetFollowsRedirects) {
    service.serveBytes("/new/file.bin", AllBytes());
    service.handle("/old", [&](const ServiceRequest&) {
        ServiceReply reply;
        reply.status = 302;
        reply.headers = {{"Location", url("/new/file.bin")}};
        reply.body = "moved";
        return reply;
    });
    HttpClient client;
    EXPECT_EQ(client.Get(url("/old")), AllBytes());
}

TEST_F(HttpClientTest, ErrorStatusAndBrokenConnectionThrow) {
    struct Case {
        const char* name;
        ServiceFault fault;
        int status;
    };
    const std::vector<Case> cases = {
        {"HTTP 500", ServiceFault::HttpStatus(500), 500},
        {"HTTP 404", ServiceFault::HttpStatus(404), 404},
        {"dropped before a reply", ServiceFault::DropConnection(), 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        service.setFault("/echo", c.fault);
        HttpClient client;
        const HttpError error = Failure([&] { client.Post(url("/echo"), "a=1", kForm); });
        EXPECT_EQ(error.StatusCode(), c.status);
        if (c.status > 0) {
            EXPECT_NE(std::string(error.what()).find(std::to_string(c.status)), std::string::npos)
                << error.what();
        }
    }
    EXPECT_EQ(service.requestsTo("/echo").size(), cases.size());
}

TEST_F(HttpClientTest, ClosedPortThrowsAtOnce) {
    const std::string address = url("/echo");
    service.stop();
    HttpClient client;
    const auto start = Stopwatch::now();
    EXPECT_EQ(Failure([&] { client.Get(address); }).StatusCode(), 0);
    EXPECT_LT(MillisecondsSince(start), GiveUpMs); // the connect time-out is 30 s
}

// What a watch of the work heard of its requests, in order.
class RecordingWatch : public RequestWatch {
public:
    std::string GivenUp() override {
        std::lock_guard lock(mutex_);
        return givenUp_;
    }
    void GiveUp(std::string reason) {
        std::lock_guard lock(mutex_);
        givenUp_ = std::move(reason);
    }
    int64_t RequestDeadlineMs(int64_t totalMs) override {
        const int64_t cap = capMs.load();
        return cap > 0 && (totalMs <= 0 || totalMs > cap) ? cap : totalMs;
    }
    void RequestBegan(uint64_t) override { Hear("began"); }
    void RequestEnded(uint64_t, bool failed) override { Hear(failed ? "failed" : "ended"); }
    void ExchangeAnswered(uint64_t) override { Hear("answered"); }
    void ExchangeUnanswered(uint64_t, const std::string& url, const std::string&) override {
        Hear("unanswered " + url);
    }
    void ExchangeBegan(uint64_t, const std::string& url) override { Hear("exchange " + url); }
    void ExchangeHeard(uint64_t) override { Hear("heard"); }
    std::vector<std::string> Heard() {
        std::lock_guard lock(mutex_);
        return heard_;
    }

    bool Stopped() override { return stopped.load(); }

    std::atomic<int64_t> capMs{0};
    std::atomic<bool> stopped{false};

private:
    void Hear(std::string what) {
        std::lock_guard lock(mutex_);
        heard_.push_back(std::move(what));
    }
    std::mutex mutex_;
    std::string givenUp_;
    std::vector<std::string> heard_;
};

// A watch of the work hears of each exchange where it goes, when bytes of
// its reply arrive, whether the far end replied (any status) or not, and of
// each request whether it failed; a client made under it reports to it
// without being told.
TEST_F(HttpClientTest, AWatchHearsWhetherEachExchangeWasAnswered) {
    TestService closed;
    closed.start();
    const std::string nobody = closed.baseUrl() + "/echo";
    closed.stop();
    struct Case {
        const char* name;
        std::optional<ServiceFault> fault;
        std::string address; // "" : the service's
        std::vector<std::string> heard;
    };
    const std::vector<Case> cases = {
        {"answered", std::nullopt, "", {"began", "exchange *", "heard", "answered", "ended"}},
        {"error status",
         ServiceFault::HttpStatus(503),
         "",
         {"began", "exchange *", "heard", "answered", "failed"}},
        {"dropped",
         ServiceFault::DropConnection(),
         "",
         {"began", "exchange *", "unanswered *", "failed"}},
        {"refused", std::nullopt, nobody, {"began", "exchange *", "unanswered *", "failed"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        service.clearFaults();
        if (c.fault)
            service.setFault("/echo", *c.fault);
        const std::string address = c.address.empty() ? url("/echo") : c.address;
        const auto watch = std::make_shared<RecordingWatch>();
        {
            const ScopedRequestWatch scope(watch);
            HttpClient client;
            try {
                client.Post(address, "a=1", kForm);
            } catch (const HttpError&) {
            }
        }
        std::vector<std::string> expected = c.heard;
        for (std::string& line : expected)
            if (line.size() > 2 && line.compare(line.size() - 2, 2, " *") == 0)
                line = line.substr(0, line.size() - 1) + address;
        EXPECT_EQ(watch->Heard(), expected);
    }
    // Outside the scope nothing is heard.
    const auto watch = std::make_shared<RecordingWatch>();
    { const ScopedRequestWatch scope(watch); }
    HttpClient later;
    later.Post(url("/echo"), "a=1", kForm);
    EXPECT_TRUE(watch->Heard().empty());
}

// Once the watch gave up, or its work was stopped, a request under it ends
// at once without reaching the far end, with the watch's reason or as
// stopped; one already waiting ends within a moment, whatever its read
// time-out, and one a stop ended tells the watch nothing of the far end. The
// watch may also shorten every request's deadline.
TEST_F(HttpClientTest, AWatchThatGaveUpOrWasStoppedEndsItsRequestsAtOnce) {
    struct Case {
        const char* name;
        bool stop; // the work was stopped; else the watch gave up
        const char* reason;
    };
    for (const Case& c :
         {Case{"given up", false, "无法连接服务器"}, Case{"stopped", true, "Request stopped."}}) {
        SCOPED_TRACE(c.name);
        const auto watch = std::make_shared<RecordingWatch>();
        const ScopedRequestWatch scope(watch);
        service.clearRequests();
        service.setFault("/echo", ServiceFault::Delay(StallMs));
        std::thread end([&] {
            EXPECT_TRUE(ARequestArrived());
            if (c.stop)
                watch->stopped = true;
            else
                watch->GiveUp(c.reason);
        });
        HttpClient waiting;
        waiting.SetReadTimeout(StallMs);
        const auto start = Stopwatch::now();
        const HttpError ended = Failure([&] { waiting.Post(url("/echo"), "a=1", kForm); });
        end.join();
        EXPECT_LT(MillisecondsSince(start), GiveUpMs);
        EXPECT_EQ(ended.StatusCode(), 0);
        EXPECT_EQ(std::string(ended.what()), c.reason);
        if (c.stop) {
            EXPECT_EQ(watch->Heard(),
                      (std::vector<std::string>{"began", "exchange " + url("/echo")}))
                << "a stopped exchange says nothing of the far end";
        }

        service.clearFaults();
        service.clearRequests();
        HttpClient later;
        EXPECT_EQ(std::string(Failure([&] { later.Get(url("/echo")); }).what()), c.reason);
        EXPECT_TRUE(service.requestsTo("/echo").empty());
        const RequestBudget budget(0, {});
        EXPECT_TRUE(budget.Stopped());
        EXPECT_EQ(budget.SpentReason(), c.reason);
    }

    const auto watch = std::make_shared<RecordingWatch>();
    const ScopedRequestWatch scope(watch);
    watch->capMs = 300;
    EXPECT_LE(RequestBudget(600000, {}).RemainingMs(), 300);
    EXPECT_LE(RequestBudget(0, {}).RemainingMs(), 300);
    EXPECT_EQ(RequestBudget().RemainingMs(), -1) << "a budget made as none has no watch";
}

TEST_F(HttpClientTest, ReadTimeoutEndsAStalledRequest) {
    service.setFault("/echo", ServiceFault::Delay(StallMs));
    HttpClient client;
    client.SetReadTimeout(200);
    const auto start = Stopwatch::now();
    const HttpError error = Failure([&] { client.Post(url("/echo"), "a=1", kForm); });
    const long long elapsed = MillisecondsSince(start);
    EXPECT_EQ(error.StatusCode(), 0);
    EXPECT_STREQ(error.what(), "Read timed out.");
    EXPECT_GE(elapsed, 190);
    EXPECT_LT(elapsed, GiveUpMs);
}

TEST_F(HttpClientTest, ReadTimeoutCountsIdleTimeOnly) {
    // Five pauses of 150 ms: longer in total than the time-out, never idle that long.
    RawListener trickle(4);
    trickle.ServeInPieces({"a", "b", "c", "d", "e"}, 150);
    HttpClient client;
    client.SetReadTimeout(400);
    const auto start = Stopwatch::now();
    EXPECT_EQ(client.Get(trickle.url()), "abcde");
    // Without this the pauses could have shrunk below the time-out and proven nothing.
    EXPECT_GT(MillisecondsSince(start), 400);
}

TEST_F(HttpClientTest, ConnectTimeoutEndsAnUnansweredConnect) {
    RawListener silent(0);
    silent.FillAcceptQueue();
    HttpClient client;
    client.SetConnectTimeout(200);
    const auto start = Stopwatch::now();
    const HttpError error = Failure([&] { client.Get(silent.url()); });
    EXPECT_EQ(error.StatusCode(), 0);
    EXPECT_NE(std::string(error.what()).find("Connect timed out"), std::string::npos)
        << error.what();
    EXPECT_LT(MillisecondsSince(start), GiveUpMs);
}

TEST_F(HttpClientTest, ProxySettingsReachTheProxy) {
    TestProxy proxy;
    proxy.requireBasicAuth("proxyuser", "secret");
    proxy.start();
    struct Case {
        const char* name;
        const char* password; // nullptr: no authentication set
        int failure;          // 0: the request goes through
    };
    const std::vector<Case> cases = {
        {"right credentials", "secret", 0},
        {"wrong password", "wrong", 407},
        {"no credentials", nullptr, 407},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        service.clearRequests();
        HttpClient client;
        client.SetProxy("127.0.0.1", proxy.port());
        if (c.password)
            client.SetProxyBasicAuth("proxyuser", c.password);
        if (c.failure == 0) {
            EXPECT_EQ(client.Post(url("/echo"), "q=1", kForm), "q=1");
            EXPECT_EQ(service.requestsTo("/echo").size(), 1u);
        } else {
            EXPECT_EQ(Failure([&] { client.Post(url("/echo"), "q=1", kForm); }).StatusCode(),
                      c.failure);
            EXPECT_TRUE(service.requestsTo("/echo").empty());
        }
    }
    const auto seen = proxy.requests();
    ASSERT_FALSE(seen.empty());
    EXPECT_EQ(seen[0].method, "POST");
    EXPECT_EQ(seen[0].target, url("/echo"));
    EXPECT_EQ(seen[0].proxyAuthorization, "Basic cHJveHl1c2VyOnNlY3JldA==");
}

TEST_F(HttpClientTest, WithoutProxyTheEnvironmentsProxyIsIgnored) {
    TestProxy proxy;
    proxy.start();
    const std::string proxyUrl = "http://127.0.0.1:" + std::to_string(proxy.port());
    setenv("http_proxy", proxyUrl.c_str(), 1);
    setenv("HTTP_PROXY", proxyUrl.c_str(), 1);
    HttpClient client;
    const std::string reply = client.Post(url("/echo"), "q=1", kForm);
    unsetenv("http_proxy");
    unsetenv("HTTP_PROXY");
    EXPECT_EQ(reply, "q=1");
    EXPECT_TRUE(proxy.requests().empty());
}

TEST_F(HttpClientTest, GetToFileReportsProgressAndWritesTheFile) {
    std::string bytes(300 * 1024, '\0');
    for (size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<char>(i * 7);
    service.serveBytes("/update/korim.pkg", bytes);

    std::vector<std::string> events;
    int64_t lastCount = 0;
    bool countsGrow = true;
    HttpClient client;
    client.OnWorkBegin(
        [&](int64_t expected) { events.push_back("begin " + std::to_string(expected)); });
    client.OnWork([&](int64_t count) {
        countsGrow = countsGrow && count > lastCount;
        lastCount = count;
    });
    client.OnWorkEnd([&] { events.push_back("end " + std::to_string(lastCount)); });

    test::TempDir dir;
    const std::string target = dir.path() + "korim.pkg";
    client.GetToFile(url("/update/korim.pkg"), target);

    const std::string size = std::to_string(bytes.size());
    EXPECT_EQ(events, (std::vector<std::string>{"begin " + size, "end " + size}));
    EXPECT_TRUE(countsGrow);
    EXPECT_EQ(ReadFileBytes(target), bytes);
}

TEST_F(HttpClientTest, FailedDownloadLeavesTheFileUntouched) {
    test::TempDir dir;
    const std::string target = dir.path() + "korimlu.ini";
    ASSERT_TRUE(WriteFileBytes(target, "old"));
    service.serveBytes("/ini3.0/korimlu.htm", "new");
    const std::vector<ServiceFault> faults = {
        ServiceFault::HttpStatus(500),
        ServiceFault::DropConnection(),
        ServiceFault::EmptyReply(), // never empties a file that is there
        ServiceFault::Truncated("[Ver]\r\nVer=5.0.0.9\r\n", 8),
        ServiceFault::StallMidBody("[Ver]\r\nVer=5.0.0.9\r\n", 8, 5000),
        ServiceFault::HugeBody(1 << 20),
        ServiceFault::HugeBody(1 << 20, false),
    };
    for (const ServiceFault& fault : faults) {
        SCOPED_TRACE(static_cast<int>(fault.kind));
        service.setFault("/ini3.0/korimlu.htm", fault);
        HttpClient client;
        client.SetReadTimeout(200);
        client.SetMaxReplySize(64 * 1024);
        Failure([&] { client.GetToFile(url("/ini3.0/korimlu.htm"), target); });
        EXPECT_EQ(ReadFileBytes(target), "old");
    }
    // No partial files stay behind.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()),
                            std::filesystem::directory_iterator()),
              1);
}

TEST_F(HttpClientTest, AnEmptyBodyMakesANewFileOnly) {
    test::TempDir dir;
    service.serveBytes("/empty", "");
    HttpClient client;
    client.GetToFile(url("/empty"), dir.path() + "new.txt");
    EXPECT_EQ(ReadFileBytes(dir.path() + "new.txt"), "");
    const HttpError error =
        Failure([&] { client.GetToFile(url("/empty"), dir.path() + "new.txt"); });
    EXPECT_EQ(error.StatusCode(), 0);
}

TEST_F(HttpClientTest, RepliesAboveTheSizeLimitFailBeforeTheyAreRead) {
    struct Case {
        const char* name;
        ServiceFault fault;
        int64_t limit;
        bool fails;
    };
    const std::vector<Case> cases = {
        {"announced, too large", ServiceFault::HugeBody(50 << 20), 64 * 1024, true},
        {"chunked, too large", ServiceFault::HugeBody(50 << 20, false), 64 * 1024, true},
        {"announced, exactly the limit", ServiceFault::HugeBody(64 * 1024), 64 * 1024, false},
        {"chunked, exactly the limit", ServiceFault::HugeBody(64 * 1024, false), 64 * 1024, false},
        {"no limit", ServiceFault::HugeBody(1 << 20), 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        service.setFault("/echo", c.fault);
        HttpClient client;
        client.SetMaxReplySize(c.limit);
        const auto start = Stopwatch::now();
        if (c.fails) {
            const HttpError error = Failure([&] { client.Post(url("/echo"), "a=1", kForm); });
            EXPECT_EQ(error.StatusCode(), 0);
            EXPECT_STREQ(error.what(), "Reply larger than 65536 bytes.");
            // 50 MB were never read.
            EXPECT_LT(MillisecondsSince(start), 2000);
        } else {
            EXPECT_EQ(client.Post(url("/echo"), "a=1", kForm).size(), c.fault.hugeBytes);
        }
    }
}

TEST_F(HttpClientTest, EveryClientHasAConnectTimeout) {
    HttpClient client;
    EXPECT_EQ(client.ConnectTimeout(), HttpClient::DefaultConnectTimeoutMs);
    client.SetConnectTimeout(0);
    EXPECT_EQ(client.ConnectTimeout(), HttpClient::DefaultConnectTimeoutMs);
    client.SetConnectTimeout(250);
    EXPECT_EQ(client.ConnectTimeout(), 250);
}

// The budget ends an exchange wherever it stands: before the connection is
// made, while the server says nothing, and in the middle of a body.
TEST_F(HttpClientTest, TheBudgetsDeadlineEndsTheExchange) {
    RawListener silent(0);
    silent.FillAcceptQueue();
    struct Case {
        const char* name;
        std::function<std::string()> url;
        std::function<void()> arrange;
    };
    const std::vector<Case> cases = {
        {"connect never answered", [&] { return silent.url(); }, [] {}},
        {"no reply", [&] { return url("/echo"); },
         [&] { service.setFault("/echo", ServiceFault::Delay(StallMs)); }},
        {"stall mid-body", [&] { return url("/echo"); },
         [&] { service.setFault("/echo", ServiceFault::StallMidBody("abcdef", 3, StallMs)); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.arrange();
        HttpClient client; // no read time-out: only the budget can end it
        client.SetBudget(RequestBudget(250, {}));
        const auto start = Stopwatch::now();
        const HttpError error = Failure([&] { client.Get(c.url()); });
        const long long elapsed = MillisecondsSince(start);
        EXPECT_STREQ(error.what(), "Request time limit reached.");
        EXPECT_GE(elapsed, 200);
        EXPECT_LT(elapsed, GiveUpMs);
    }
}

TEST_F(HttpClientTest, TheStopFlagEndsTheExchangeAtOnce) {
    service.setFault("/echo", ServiceFault::StallMidBody("abcdef", 3, StallMs));
    std::atomic<bool> stop{false};
    HttpClient client;
    client.SetBudget(RequestBudget(0, [&] { return stop.load(); }));
    std::thread stopper([&] {
        EXPECT_TRUE(ARequestArrived());
        Sleep(100);
        stop = true;
    });
    const auto start = Stopwatch::now();
    const HttpError error = Failure([&] { client.Get(url("/echo")); });
    stopper.join();
    EXPECT_STREQ(error.what(), "Request stopped.");
    EXPECT_LT(MillisecondsSince(start), GiveUpMs);

    // A spent budget sends nothing at all.
    service.clearRequests();
    Failure([&] { client.Get(url("/echo")); });
    EXPECT_TRUE(service.requests().empty());
}

TEST_F(HttpClientTest, RequestHeadersAreSentOnceWithTheLastValue) {
    HttpClient client;
    client.SetRequestHeader("User-Agent", "first");
    client.SetRequestHeader("user-agent", "korim-test");
    client.SetRequestHeader("X-Korim", "1");
    client.Get(url("/echo"));
    const auto received = service.requestsTo("/echo");
    ASSERT_EQ(received.size(), 1u);
    int userAgents = 0;
    for (const auto& [name, value] : received[0].headers)
        userAgents += SameText(name, "User-Agent") ? 1 : 0;
    EXPECT_EQ(userAgents, 1);
    EXPECT_EQ(received[0].header("User-Agent"), "korim-test");
    EXPECT_EQ(received[0].header("X-Korim"), "1");
}

TEST_F(HttpClientTest, ClientsOnManyThreadsWorkAtOnce) {
    constexpr int kThreads = 8;
    constexpr int kRequests = 5;
    std::vector<int> correct(kThreads, 0);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            for (int i = 0; i < kRequests; ++i) {
                const std::string body = "thread=" + std::to_string(t) + "&i=" + std::to_string(i);
                try {
                    HttpClient client;
                    client.SetReadTimeout(5000);
                    correct[t] += client.Post(url("/echo"), body, kForm) == body ? 1 : 0;
                } catch (const HttpError&) {
                }
            }
        });
    }
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(correct, std::vector<int>(kThreads, kRequests));
    EXPECT_EQ(service.requestsTo("/echo").size(), static_cast<size_t>(kThreads * kRequests));
}

} // namespace
} // namespace korim
