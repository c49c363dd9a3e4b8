#include "testservice/TestService.h"
#include "platform/Clock.h"
#include "platform/Http.h"
#include "platform/Text.h"
#include "tests/support/ServiceFixture.h"
#include "tests/support/TestSupport.h"
#include "testservice/EndpointRegistry.h"

#include <gtest/gtest.h>

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <thread>
#include <vector>

namespace korim {

// The skeleton's one endpoint set: answers the decoded field "echo" and the
// raw body, so tests see what the service read.
void RegisterEchoEndpoints(TestService& service) {
    service.handle("/es/Echo.ashx", [](const ServiceRequest& request) {
        ServiceReply reply;
        reply.body = request.field("echo");
        return reply;
    });
}
KORIM_SERVICE_ENDPOINTS(RegisterEchoEndpoints)

namespace {

using test::ServiceFixture;
const char* const kForm = "application/x-www-form-urlencoded";

class TestServiceTest : public ServiceFixture {
protected:
    // Sends a request line as it stands (a client library would tidy the
    // path) and answers every byte of the reply until the service closes.
    std::string RawReply(const std::string& target) {
        const int fd = test::ConnectLoopback(service.port());
        if (fd < 0)
            return "no connection";
        const std::string request =
            "GET " + target + " HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n";
        std::string reply;
        if (::send(fd, request.data(), request.size(), MSG_NOSIGNAL) ==
            static_cast<ssize_t>(request.size())) {
            char buffer[4096];
            for (ssize_t n; (n = ::read(fd, buffer, sizeof buffer)) > 0;)
                reply.append(buffer, static_cast<size_t>(n));
        }
        ::close(fd);
        return reply;
    }
    std::string RawStatusLine(const std::string& target) {
        const std::string reply = RawReply(target);
        return reply.substr(0, reply.find("\r\n"));
    }

    std::string Post(const std::string& path, const std::string& body) {
        HttpClient client;
        client.SetReadTimeout(5000);
        return client.Post(url(path), body, kForm);
    }

    // The status of a POST: 200 or the HttpError's status (0: no reply).
    int StatusOfPost(const std::string& path, std::string* reply = nullptr) {
        try {
            std::string body = Post(path, "echo=ok");
            if (reply)
                *reply = body;
            return 200;
        } catch (const HttpError& e) {
            return e.StatusCode();
        }
    }
};

TEST_F(TestServiceTest, RegisteredEndpointSetsAreInstalled) {
    const auto sets = RegisteredEndpointSets();
    EXPECT_NE(std::find(sets.begin(), sets.end(), "RegisterEchoEndpoints"), sets.end());
    EXPECT_EQ(Post("/es/Echo.ashx", "echo=hello"), "hello");
}

TEST_F(TestServiceTest, PathsWithRepeatedSlashesReachTheirEndpoint) {
    EXPECT_EQ(Post("/es//Echo.ashx", "echo=double"), "double");
    EXPECT_EQ(Post("//es///Echo.ashx", "echo=more"), "more");
    const auto received = service.requestsTo("/es/Echo.ashx");
    ASSERT_EQ(received.size(), 2u);
    EXPECT_EQ(received[0].path, "/es//Echo.ashx");
    EXPECT_EQ(received[0].route, "/es/Echo.ashx");
}

TEST_F(TestServiceTest, FormBodiesAreDecodedAndTildeCaretTildeIsPlus) {
    struct Case {
        const char* body;
        const char* echo; // the decoded value of the field "echo"
    };
    const std::vector<Case> cases = {
        {"echo=a+b", "a b"},
        {"echo=a~^~b", "a+b"},
        {"echo=C~^~~^~+x", "C++ x"},
        {"echo=%2B%26%3D", "+&="},
        {"echo=%E4%B8%AD", "\xE4\xB8\xAD"}, // UTF-8 bytes stay UTF-8
        {"echo=%7E%5E%7E", "+"},
        {"echo=50%25+%zz", "50% %zz"}, // a broken escape stays as written
        {"x=1&echo=b=c&y", "b=c"},
        {"echo=", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.body);
        EXPECT_EQ(Post("/es/Echo.ashx", c.body), c.echo);
    }
    const auto last = service.requests();
    ASSERT_EQ(last.size(), cases.size());
    EXPECT_EQ(last[7].fields, (FieldList{{"x", "1"}, {"echo", "b=c"}, {"y", ""}}));
    EXPECT_EQ(last[7].body, "x=1&echo=b=c&y");
}

TEST_F(TestServiceTest, LongFormBodiesArriveWhole) {
    // Chart data runs to many kilobytes; a megabyte of it must still arrive.
    std::string value;
    for (int i = 0; value.size() < (size_t{1} << 20); ++i)
        value += "<set value=\"" + std::to_string(i) + "\"/>";
    std::string encoded;
    for (unsigned char c : value)
        encoded += std::isalnum(c) ? std::string(1, static_cast<char>(c)) : "%" + HexByte(c);
    EXPECT_EQ(Post("/es/Echo.ashx", "echo=" + encoded + "&tail=1"), value);
    const auto received = service.requestsTo("/es/Echo.ashx");
    ASSERT_EQ(received.size(), 1u);
    EXPECT_EQ(received[0].field("tail"), "1");
    EXPECT_EQ(received[0].body.size(), encoded.size() + 12);
}

TEST_F(TestServiceTest, RequestsAreRecordedUntilCleared) {
    service.serveBytes("/admin/info_Insert.aspx", "");
    HttpClient client;
    client.SetRequestHeader("User-Agent", "probe");
    client.Get(url("/admin/info_Insert.aspx?sv=speed_1_2&st=0&v=441.60"));
    EXPECT_EQ(StatusOfPost("/nowhere"), 404); // unknown paths are recorded as well

    auto received = service.requests();
    ASSERT_EQ(received.size(), 2u);
    EXPECT_EQ(received[0].method, "GET");
    EXPECT_EQ(received[0].path, "/admin/info_Insert.aspx");
    EXPECT_EQ(received[0].query, "sv=speed_1_2&st=0&v=441.60");
    EXPECT_EQ(received[0].queryField("v"), "441.60");
    EXPECT_EQ(received[0].header("user-agent"), "probe");
    EXPECT_EQ(received[1].route, "/nowhere");
    EXPECT_EQ(received[1].field("echo"), "ok");

    service.clearRequests();
    EXPECT_TRUE(service.requests().empty());
}

TEST_F(TestServiceTest, FaultsChangeTheAnswerOfTheirEndpointOnly) {
    struct Case {
        const char* name;
        ServiceFault fault;
        int status;
        const char* reply;
    };
    const std::vector<Case> cases = {
        {"empty reply", ServiceFault::EmptyReply(), 200, ""},
        {"HTTP 500", ServiceFault::HttpStatus(), 500, ""},
        {"HTTP 503", ServiceFault::HttpStatus(503), 503, ""},
        {"dropped connection", ServiceFault::DropConnection(), 0, ""},
        {"raw reply", ServiceFault::RawReply("<?xml \xFF\xFE broken"), 200,
         "<?xml \xFF\xFE broken"},
        {"short delay", ServiceFault::Delay(50), 200, "ok"},
    };
    service.serveBytes("/other", "fine");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        service.setFault("/es/Echo.ashx", c.fault);
        std::string reply = "unset";
        EXPECT_EQ(StatusOfPost("/es//Echo.ashx", &reply), c.status);
        if (c.status == 200) {
            EXPECT_EQ(reply, c.reply);
        }
        EXPECT_EQ(HttpClient().Get(url("/other")), "fine");
    }
    service.clearFaults();
    EXPECT_EQ(StatusOfPost("/es/Echo.ashx"), 200);
}

// Faults in how a body is sent, seen on the wire: what the head announces,
// which bytes come, and how long until the service closes.
TEST_F(TestServiceTest, BodyFaultsShowOnTheWire) {
    const std::string body = "<meta name=\"TotalHitRec\" content=\"12\">";
    struct Case {
        const char* name;
        ServiceFault fault;
        const char* headMark; // a header the head must hold
        size_t bodyBytes;     // bytes after the head
        long long minMs;      // the close comes no earlier
    };
    const std::vector<Case> cases = {
        {"truncated", ServiceFault::Truncated(body, 10), "Content-Length: 38", 10, 0},
        {"stalled mid-body", ServiceFault::StallMidBody(body, 7, 300), "Content-Length: 38", 7,
         280},
        {"huge, announced", ServiceFault::HugeBody(300000), "Content-Length: 300000", 300000, 0},
    };
    ASSERT_EQ(body.size(), 38u);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        service.setFault("/es/Echo.ashx", c.fault);
        const auto start = std::chrono::steady_clock::now();
        const std::string reply = RawReply("/es/Echo.ashx");
        const auto elapsed = std::chrono::steady_clock::now() - start;
        const size_t headEnd = reply.find("\r\n\r\n");
        ASSERT_NE(headEnd, std::string::npos) << reply;
        EXPECT_NE(reply.substr(0, headEnd).find(c.headMark), std::string::npos) << reply;
        const std::string received = reply.substr(headEnd + 4);
        EXPECT_EQ(received.size(), c.bodyBytes);
        if (c.fault.kind != ServiceFault::Kind::HugeBody) {
            EXPECT_EQ(received, body.substr(0, c.bodyBytes));
        }
        EXPECT_GE(elapsed, std::chrono::milliseconds(c.minMs));
    }
    // Without a length the huge body comes in chunks.
    service.setFault("/es/Echo.ashx", ServiceFault::HugeBody(200000, false));
    HttpClient client;
    EXPECT_EQ(client.Get(url("/es/Echo.ashx")), std::string(200000, 'x'));
    EXPECT_NE(RawReply("/es/Echo.ashx").find("Transfer-Encoding: chunked"), std::string::npos);
}

TEST_F(TestServiceTest, FaultForTheNextRequestsOnlyOrAfterSomeAnswers) {
    const struct {
        const char* name;
        ServiceFault fault;
        std::vector<int> statuses;
    } cases[] = {
        {"the next two", ServiceFault::HttpStatus(500).times(2), {500, 500, 200, 200, 200}},
        {"after two answers", ServiceFault::HttpStatus(500).after(2), {200, 200, 500, 500, 500}},
        {"after one, then once",
         ServiceFault::HttpStatus(500).after(1).times(1),
         {200, 500, 200, 200, 200}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        service.clearFaults();
        service.clearRequests();
        service.setFault("/es/Echo.ashx", c.fault);
        std::vector<int> statuses;
        for (size_t i = 0; i < c.statuses.size(); ++i)
            statuses.push_back(StatusOfPost("/es/Echo.ashx"));
        EXPECT_EQ(statuses, c.statuses);
        EXPECT_EQ(service.requestsTo("/es/Echo.ashx").size(), c.statuses.size());
    }
}

TEST_F(TestServiceTest, StopEndsAPendingDelayOrStall) {
    const ServiceFault faults[] = {ServiceFault::Delay(60000),
                                   ServiceFault::StallMidBody("abcdef", 3, 60000)};
    for (const ServiceFault& fault : faults) {
        SCOPED_TRACE(static_cast<int>(fault.kind));
        if (!service.running())
            service.start();
        service.clearRequests();
        service.setFault("/es/Echo.ashx", fault);
        // The address is read before the caller starts: the caller's thread
        // must not read the service while this one stops it.
        const std::string address = url("/es/Echo.ashx");
        std::thread caller([address] {
            try {
                HttpClient client;
                client.SetReadTimeout(5000);
                client.Post(address, "echo=ok", kForm);
            } catch (const HttpError&) {
                // the stop ends the request; how is not the question here
            }
        });
        while (service.requests().empty())
            Sleep(5);
        const auto start = std::chrono::steady_clock::now();
        service.stop();
        caller.join();
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(3));
    }
}

// A report run keeps a score of connections open at once, each holding a
// server thread while it lasts; a request on one more connection (the
// client's light request that tells a slow service from a dead one) must be
// served beside them, never queued behind them.
TEST_F(TestServiceTest, ServesMoreConnectionsAtOnceThanAReportRunOpens) {
    constexpr int connections = 32;
    std::mutex mutex;
    std::condition_variable changed;
    int inside = 0;
    bool released = false;
    service.handle("/es/Hold.ashx", [&](const ServiceRequest&) {
        std::unique_lock lock(mutex);
        ++inside;
        changed.notify_all();
        changed.wait(lock, [&] { return released; });
        return ServiceReply();
    });
    const std::string address = url("/es/Hold.ashx");
    std::vector<std::thread> callers;
    for (int i = 0; i < connections; ++i)
        callers.emplace_back([address] {
            try {
                HttpClient client;
                client.Post(address, "echo=ok", kForm);
            } catch (const HttpError&) {
                // counted by the handler or not at all
            }
        });
    int reached = 0;
    {
        std::unique_lock lock(mutex);
        // A safety net only: every request is inside at once within moments.
        WaitFor(changed, lock, 60000, [&] { return inside == connections; });
        reached = inside;
        released = true;
    }
    changed.notify_all();
    for (std::thread& caller : callers)
        caller.join();
    EXPECT_EQ(reached, connections);
}

TEST_F(TestServiceTest, ServesBytesAndFolders) {
    test::TempDir dir;
    std::ofstream(dir.path() + "probe.htm", std::ios::binary) << "probe\r\n";
    service.serveFolder("/ini3.0", dir.path());
    service.serveBytes("/tip/ver.html", "<html>ver</html>", "text/html");

    HttpClient client;
    EXPECT_EQ(client.Get(url("/ini3.0/probe.htm")), "probe\r\n");
    EXPECT_EQ(client.Get(url("/tip//ver.html")), "<html>ver</html>");
    std::filesystem::create_directory(dir.path() + "sub");
    for (const char* path : {"/ini3.0/missing.htm", "/ini3.0/sub", "/ini3.0/"}) {
        SCOPED_TRACE(path);
        try {
            client.Get(url(path));
            ADD_FAILURE() << "served";
        } catch (const HttpError& e) {
            EXPECT_EQ(e.StatusCode(), 404);
        }
    }
}

TEST_F(TestServiceTest, FoldersNeverServeFilesOutsideThem) {
    test::TempDir dir;
    std::filesystem::create_directory(dir.path() + "pub");
    std::ofstream(dir.path() + "pub/open.txt", std::ios::binary) << "open";
    std::ofstream(dir.path() + "secret.txt", std::ios::binary) << "secret";
    service.serveFolder("/pub", dir.path() + "pub");

    EXPECT_EQ(RawStatusLine("/pub/open.txt"), "HTTP/1.1 200 OK");
    // "\\" separates path steps in program-text paths as "/" does.
    for (const char* target :
         {"/pub/../secret.txt", "/pub/..\\secret.txt", "/pub/.\\..\\secret.txt"}) {
        SCOPED_TRACE(target);
        EXPECT_EQ(RawStatusLine(target), "HTTP/1.1 404 Not Found");
    }
}

TEST_F(TestServiceTest, StartsOnAGivenPortAndRefusesATakenOne) {
    const int port = service.port();
    TestService second;
    EXPECT_THROW(second.start(port), std::runtime_error);
    EXPECT_FALSE(second.running());

    service.stop();
    second.handle("/here", [](const ServiceRequest&) {
        return ServiceReply{200, "second", "text/plain", {}};
    });
    second.start(port);
    EXPECT_EQ(second.hostAndPort(), "127.0.0.1:" + std::to_string(port));
    EXPECT_EQ(HttpClient().Get(second.baseUrl() + "/here"), "second");
}

// A stopped service is dead to the client, and its port stays its own: a
// program asking the system for a port gets another (binding it without
// sharing is what such a request is checked against), and the service
// starts on it again.
TEST_F(TestServiceTest, AStoppedServiceRefusesConnectionsAndKeepsItsPort) {
    TestService stopped;
    stopped.start();
    const int port = stopped.port();
    stopped.stop();
    try {
        HttpClient().Get("http://127.0.0.1:" + std::to_string(port) + "/");
        ADD_FAILURE() << "a stopped service answered";
    } catch (const HttpError& e) {
        EXPECT_EQ(e.StatusCode(), 0) << e.what();
    }

    const int other = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    ASSERT_GE(other, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(static_cast<uint16_t>(port));
    EXPECT_NE(::bind(other, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ::close(other);

    stopped.start(port);
    EXPECT_EQ(stopped.port(), port);
}

} // namespace
} // namespace korim
