#include "common/files/Downloads.h"
#include "common/settings/Settings.h"
#include "platform/Clock.h"
#include "platform/Files.h"
#include "platform/StatusSink.h"
#include "tests/support/ScopedSettings.h"
#include "tests/support/ServiceFixture.h"
#include "tests/support/TestSupport.h"
#include "testservice/TestProxy.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <thread>
#include <vector>

namespace korim {
namespace {

using Stopwatch = std::chrono::steady_clock;

// A download that is meant to get through has time to spare, also in a slow
// (sanitizer) build on a busy machine; one that meets a stalled server is cut
// quickly.
constexpr int kWorkingReadTimeout = 10000;
constexpr int kStallReadTimeout = 200;
// Read time-outs run on real time. A stalled server stalls this long, and a
// download that a time-out, the deadline or the stop flag must end has to end
// well within kGiveUpMs: far from both the stall and a loaded machine's delays.
constexpr int kStallMs = 60000;
constexpr long long kGiveUpMs = 10000;

long long MillisecondsSince(Stopwatch::time_point start) {
    return std::chrono::duration_cast<std::chrono::milliseconds>(Stopwatch::now() - start).count();
}

// Every byte value and GBK text: the file must hold exactly what was served.
std::string SampleBytes() {
    std::string bytes;
    for (int i = 0; i < 256; ++i)
        bytes += static_cast<char>(i);
    return bytes + "[Ver]\r\nVer=5.0.0.2\r\n中文";
}

std::vector<std::string> FolderEntries(const std::string& folder) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    return names;
}

class DownloadsTest : public test::ServiceFixture {
protected:
    void SetUp() override {
        ServiceFixture::SetUp();
        MaxErrCount = 2;
        DownloadReadTimeout = kWorkingReadTimeout;
        MaxReplySize = 64 * 1024;
    }
    std::string target() const { return dir.path() + "korimlu.ini"; }

    test::ScopedSettings settings;
    test::TempDir dir;
};

TEST_F(DownloadsTest, DownloadReplacesTheFileWithTheServedBytes) {
    service.serveBytes("/ini3.0/korimlu.htm", SampleBytes());
    ASSERT_TRUE(WriteFileBytes(target(), "old content"));

    EXPECT_TRUE(DownloadToFile(url("/ini3.0/korimlu.htm"), target()));

    EXPECT_EQ(ReadFileBytes(target()), SampleBytes());
    EXPECT_EQ(service.requestsTo("/ini3.0/korimlu.htm").size(), 1u);
    EXPECT_EQ(FolderEntries(dir.path()), std::vector<std::string>{"korimlu.ini"});
}

TEST_F(DownloadsTest, DownloadFollowsRedirects) {
    service.serveBytes("/ini3.0/korim.ini", SampleBytes());
    service.handle("/ini3.0/korim.htm", [](const ServiceRequest&) {
        ServiceReply reply;
        reply.status = 302;
        reply.headers = {{"Location", "/ini3.0/korim.ini"}};
        return reply;
    });
    EXPECT_TRUE(DownloadToFile(url("/ini3.0/korim.htm"), target()));
    EXPECT_EQ(ReadFileBytes(target()), SampleBytes());
}

// Each failed attempt is repeated at once, MaxErrCount + 1 attempts in all and
// never fewer than one; a download that fails leaves the old file as it was
// and no partial file beside it.
TEST_F(DownloadsTest, FailedAttemptsAreRetriedAndNeverLeaveAPartialFile) {
    struct Case {
        const char* name;
        ServiceFault fault;
        int maxErrCount;
        size_t attempts;
        bool written;
    };
    const std::vector<Case> cases = {
        {"error status every time", ServiceFault::HttpStatus(404), 2, 3, false},
        {"two errors, then the file", ServiceFault::HttpStatus(500).times(2), 2, 3, true},
        {"one error, then the file", ServiceFault::HttpStatus(503).times(1), 10, 2, true},
        {"connection dropped every time", ServiceFault::DropConnection(), 3, 4, false},
        {"server stalls every time", ServiceFault::Delay(10000), 1, 2, false},
        {"stalls in the middle of the body", ServiceFault::StallMidBody("[Ver]\r\n", 3, 10000), 1,
         2, false},
        {"body cut short", ServiceFault::Truncated("[Ver]\r\nVer=5.0.0.2\r\n", 9), 1, 2, false},
        {"empty body where the file exists", ServiceFault::EmptyReply(), 1, 2, false},
        {"body above the size limit", ServiceFault::HugeBody(1 << 20), 1, 2, false},
        {"maxErrCount 0: one attempt", ServiceFault::HttpStatus(500), 0, 1, false},
        {"negative maxErrCount: one attempt", ServiceFault::HttpStatus(500), -5, 1, false},
    };
    const std::string path = "/ini3.0/filter.cab";
    service.serveBytes(path, SampleBytes());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(WriteFileBytes(target(), "old content"));
        service.clearRequests();
        service.setFault(path, c.fault);
        MaxErrCount = c.maxErrCount;
        const bool stalls = c.fault.delayMs > 0 || c.fault.kind == ServiceFault::Kind::StallMidBody;
        DownloadReadTimeout = stalls ? kStallReadTimeout : kWorkingReadTimeout;
        StatusCapture sink;

        EXPECT_EQ(DownloadToFile(url(path), target()), c.written);
        EXPECT_EQ(sink.Has(StatusKind::Failure, url(path)), !c.written);

        EXPECT_EQ(service.requestsTo(path).size(), c.attempts);
        EXPECT_EQ(ReadFileBytes(target()), c.written ? SampleBytes() : "old content");
        EXPECT_EQ(FolderEntries(dir.path()), std::vector<std::string>{"korimlu.ini"});
        service.clearFault(path);
    }
}

TEST_F(DownloadsTest, AStalledServerIsCutByTheReadTimeOut) {
    const std::string path = "/ini3.0/czlys.htm";
    service.setFault(path, ServiceFault::Delay(kStallMs));
    MaxErrCount = 1;
    DownloadReadTimeout = 150;
    const auto start = Stopwatch::now();

    EXPECT_FALSE(DownloadToFile(url(path), target()));

    // Two attempts of 150 ms each, far from the server's minute.
    const long long elapsed = MillisecondsSince(start);
    EXPECT_GE(elapsed, 300);
    EXPECT_LT(elapsed, kGiveUpMs);
    EXPECT_FALSE(FileExists(target()));
}

TEST_F(DownloadsTest, AnEmptyBodyStillMakesAFileThatWasNotThere) {
    service.serveBytes("/ini3.0/empty.ini", "");
    EXPECT_TRUE(DownloadToFile(url("/ini3.0/empty.ini"), target()));
    EXPECT_EQ(ReadFileBytes(target()), "");
}

// With many attempts against a stalled server, the deadline over all of them
// ends the download, and the stop flag ends it at once and quietly.
TEST_F(DownloadsTest, TheDeadlineAndTheStopFlagEndAllAttempts) {
    const std::string path = "/ini3.0/czlys.htm";
    service.setFault(path, ServiceFault::StallMidBody("<html>", 2, kStallMs));
    MaxErrCount = 10;
    DownloadReadTimeout = 150; // eleven attempts would take 1650 ms
    RequestDeadline = 400;
    StatusCapture sink;
    auto start = Stopwatch::now();
    EXPECT_FALSE(DownloadToFile(url(path), target()));
    EXPECT_LT(MillisecondsSince(start), kGiveUpMs);
    // 400 ms leave room for three attempts of 150 ms, not for eleven.
    EXPECT_LE(service.requestsTo(path).size(), 3u);
    EXPECT_TRUE(sink.Has(StatusKind::Failure, "Request time limit reached."));

    RequestDeadline = DefaultRequestDeadlineMs;
    DownloadReadTimeout = 60000;
    std::atomic<bool> stop{false};
    std::thread stopper([&] {
        Sleep(150);
        stop = true;
    });
    const size_t failuresBefore = sink.Texts(StatusKind::Failure).size();
    start = Stopwatch::now();
    EXPECT_FALSE(DownloadToFile(url(path), target(), [&] { return stop.load(); }));
    stopper.join();
    EXPECT_LT(MillisecondsSince(start), kGiveUpMs);
    EXPECT_EQ(sink.Texts(StatusKind::Failure).size(), failuresBefore);
    EXPECT_FALSE(FileExists(target()));
}

TEST_F(DownloadsTest, AnUnreachableServerFailsEveryAttempt) {
    const std::string address = url("/ini3.0/korim.ini");
    service.stop();
    MaxErrCount = 10;
    EXPECT_FALSE(DownloadToFile(address, target()));
    EXPECT_FALSE(FileExists(target()));
}

TEST_F(DownloadsTest, DownloadIntoAFolderThatDoesNotExistFails) {
    service.serveBytes("/korimt", "probe");
    EXPECT_FALSE(DownloadToFile(url("/korimt"), dir.path() + "missing/korimt"));
    EXPECT_TRUE(FolderEntries(dir.path()).empty());
}

TEST_F(DownloadsTest, DownloadsGoThroughTheConfiguredProxy) {
    TestProxy proxy;
    proxy.requireBasicAuth("proxyuser", "secret");
    proxy.start();
    service.serveBytes("/ini3.0/korim.ini", SampleBytes());
    service.serveBytes("/tip/ver.html", "5.0.0.2");
    ProxyEnabled = true;
    ProxyServer.Set("127.0.0.1");
    ProxyPort = proxy.port();
    ProxyBasicAuth = true;
    ProxyUser.Set("proxyuser");
    ProxyPassword.Set("secret");

    EXPECT_TRUE(DownloadToFile(url("/ini3.0/korim.ini"), target()));
    EXPECT_EQ(HttpGetText(url("/tip/ver.html")), "5.0.0.2");

    const auto seen = proxy.requests();
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[1].target, url("/tip/ver.html"));
    EXPECT_EQ(seen[0].target, url("/ini3.0/korim.ini"));
    EXPECT_EQ(seen[0].proxyAuthorization, "Basic cHJveHl1c2VyOnNlY3JldA==");

    // The switch off: straight to the server, the proxy sees nothing more.
    ProxyEnabled = false;
    EXPECT_TRUE(DownloadToFile(url("/ini3.0/korim.ini"), target()));
    EXPECT_EQ(proxy.requests().size(), 2u);
}

TEST_F(DownloadsTest, HttpGetTextDecodesUtf8AndAnswersEmptyOnFailure) {
    service.serveBytes("/tip/ver.html", "\xE7\x89\x88\xE6\x9C\xAC 5.0", "text/html; charset=utf-8");
    EXPECT_EQ(HttpGetText(url("/tip/ver.html")), "版本 5.0");

    service.setFault("/tip/ver.html", ServiceFault::HttpStatus(500));
    EXPECT_EQ(HttpGetText(url("/tip/ver.html")), "");
    // No retries.
    EXPECT_EQ(service.requestsTo("/tip/ver.html").size(), 2u);

    service.setFault("/tip/ver.html", ServiceFault::Delay(kStallMs));
    DownloadReadTimeout = kStallReadTimeout;
    const auto start = Stopwatch::now();
    EXPECT_EQ(HttpGetText(url("/tip/ver.html")), "");
    EXPECT_LT(MillisecondsSince(start), kGiveUpMs);

    StatusCapture sink;
    service.setFault("/tip/ver.html", ServiceFault::RawReply("5.0 \xFF\xFE"));
    EXPECT_EQ(HttpGetText(url("/tip/ver.html")), "");
    EXPECT_TRUE(sink.Has(StatusKind::Failure, "not valid UTF-8"));
}

} // namespace
} // namespace korim
