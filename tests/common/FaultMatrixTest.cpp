// Every entry point of the service client against every way a reply can go
// wrong: each ends within its budget, answers with a failure where the reply
// is bad, leaves no partial or emptied file and tells the status sink.
#include "common/files/Downloads.h"
#include "common/service/MyFunIISBase.h"
#include "common/service/SearchPaging.h"
#include "common/service/ServicePoster.h"
#include "common/settings/Settings.h"
#include "platform/Clock.h"
#include "platform/Files.h"
#include "platform/StatusSink.h"
#include "platform/StringList.h"
#include "platform/Text.h"
#include "tests/common/ServiceSettingsFixture.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

namespace korim {
namespace {

using test::ClusterPath;
using test::DataPath;
using Stopwatch = std::chrono::steady_clock;

constexpr const char* DownloadPath = "/ini3.0/korim.ini";
constexpr const char* OldFileContent = "[Ver]\r\nVer=5.0.0.1\r\n";
// The deadline that ends a stalled server's cell. The other cells get a
// roomy one: the stand-in's pages take a while to make under the sanitizers,
// and a good reply must not be cut.
constexpr int StallDeadlineMs = 300;
constexpr int RoomyDeadlineMs = 5000;
constexpr int TestReadTimeoutMs = 200;        // downloads; the service table's stay as they are
constexpr int TestMaxReplySize = 1024 * 1024; // room for a page of 200 records
// ThreadSanitizer slows the stand-in's making of two pages of records, and
// their reading, several times over: on a loaded machine a good search alone
// took 15 s there.
#if defined(__SANITIZE_THREAD__)
constexpr int SanitizerSlowdown = 4;
#else
constexpr int SanitizerSlowdown = 1;
#endif
// What a cell may take: the deadline, the quick attempts around it, and room
// for a loaded machine and the sanitizers. Under ThreadSanitizer it stays
// below the stalled server's 30 s, which a cell that waited it out would take.
constexpr auto CellBudget = std::chrono::milliseconds(6000) * SanitizerSlowdown;

std::string GoodDownload() {
    return "[Ver]\r\nVer=5.0.0.2\r\n";
}

class FaultMatrixFixture : public test::SearchServiceFixture {
protected:
    void SetUp() override {
        SearchServiceFixture::SetUp();
        MaxErrCount = 1;
        RequestDeadline = RoomyDeadlineMs;
        MaxReplySize = TestMaxReplySize;
        DownloadReadTimeout = TestReadTimeoutMs;
        service.serveBytes(DownloadPath, GoodDownload(), "text/plain");
        // Two pages of search records, so the paging walks its loop too.
        FixHits(2 * PageSize - 1);
        ASSERT_TRUE(WriteFileBytes(target(), OldFileContent));
    }

    bool FolderHoldsOnlyTheTarget() const {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(dir.path()))
            names.push_back(entry.path().filename().string());
        return names == std::vector<std::string>{"korim.ini"};
    }

    test::TempDir dir;
    std::string target() const { return dir.path() + "korim.ini"; }
};

// What an entry point gave: whether its result says it failed, and its text.
struct Result {
    bool failed = false;
    std::string text;
};

// Where a download goes.
struct Download {
    std::string url;
    std::string target;
};

// One entry point: where it asks, a reply it accepts (UTF-8, as the service
// sends it), and the call itself with the caller's stop flag.
struct EntryPoint {
    const char* name;
    const char* path;
    std::function<std::string()> goodReply;
    std::function<Result(const Download&, StopPredicate)> run;
    // Faults that are no fault for this entry point.
    std::vector<std::string> takes = {};
};

std::string GoodSearchReply() {
    return standin::SearchAnswer("(ORG:a)", "204", 5, 0, PageSize);
}

std::string GoodClusterReply() {
    ServiceRequest request;
    request.fields = {
        {"rmsName", "101"}, {"cName", "300"}, {"schStr", "q"}, {"resultNum", "5"}, {"cType", "1"}};
    return standin::ClusterFactoryReply(request).body;
}

const std::vector<EntryPoint>& EntryPoints() {
    static const std::vector<EntryPoint> entries = {
        {"PostToService",
         DataPath,
         GoodSearchReply,
         [](const Download&, StopPredicate stop) {
             TStringList lines;
             lines.Add("type=2");
             lines.Add("qstr=q");
             const PostOutcome outcome =
                 PostToServiceOutcome(1, lines, ServiceRequestBudget(std::move(stop)));
             return Result{!outcome.Succeeded, ReportedAnswer(outcome)};
         },
         // Service 1 takes an empty answer; the callers that need content
         // refuse it themselves, and those that read records judge them.
         {"empty200", "notWellFormed"}},
        {"SearchData",
         DataPath,
         GoodSearchReply,
         [](const Download&, StopPredicate stop) {
             TMyFunIISBase run(std::move(stop));
             const std::string answer = run.SearchData("2", "204", "2", "q", 0, 1, false);
             return Result{answer.empty(), answer};
         },
         // The records of a search come in the format asked for (a display
         // format is no XML at all): the readers of the records judge them.
         {"notWellFormed"}},
        {"ClusterData", ClusterPath, GoodClusterReply,
         [](const Download&, StopPredicate stop) {
             TMyFunIISBase run(std::move(stop));
             const std::string answer = run.ClusterData("101", "300", "q", "1", "5", "1");
             return Result{answer.empty(), answer};
         }},
        {"FetchAllPages",
         DataPath,
         GoodSearchReply,
         [](const Download&, StopPredicate stop) {
             const FetchedPages pages = FetchAllPages("mds_qikan", "q", "@-xml", false, stop);
             return Result{!pages.Complete, pages.Records};
         },
         {"notWellFormed"}},
        {"DownloadToFile",
         DownloadPath,
         GoodDownload,
         [](const Download& d, StopPredicate stop) {
             const bool written = DownloadToFile(d.url, d.target, std::move(stop));
             return Result{!written, ReadFileBytes(d.target).value_or("(no file)")};
         },
         // A file's bytes are taken as they are.
         {"invalidUtf8", "notWellFormed"}},
    };
    return entries;
}

struct Fault {
    const char* name;
    std::function<ServiceFault(const std::string& goodReply)> make;
    bool bad; // the reply is unusable; false: the entry point must succeed
};

const std::vector<Fault>& Faults() {
    static const std::vector<Fault> faults = {
        {"none", [](const std::string&) { return ServiceFault(); }, false},
        {"http500", [](const std::string&) { return ServiceFault::HttpStatus(500); }, true},
        {"empty200", [](const std::string&) { return ServiceFault::EmptyReply(); }, true},
        {"dropped", [](const std::string&) { return ServiceFault::DropConnection(); }, true},
        {"stall",
         [](const std::string& good) {
             return ServiceFault::StallMidBody(good, good.size() / 2, 30000);
         },
         true},
        {"truncated",
         [](const std::string& good) { return ServiceFault::Truncated(good, good.size() / 2); },
         true},
        {"invalidUtf8",
         [](const std::string& good) { return ServiceFault::RawReply(good + "\xFF\xFE"); }, true},
        {"oversize",
         [](const std::string&) { return ServiceFault::HugeBody(4 * TestMaxReplySize); }, true},
        {"notWellFormed", [](const std::string&) { return ServiceFault::BrokenCData(); }, true},
    };
    return faults;
}

class FaultMatrixTest : public FaultMatrixFixture,
                        public ::testing::WithParamInterface<std::tuple<size_t, size_t>> {};

TEST_P(FaultMatrixTest, EndsInTimeWithTheTruthAndNoDamage) {
    const EntryPoint& entry = EntryPoints()[std::get<0>(GetParam())];
    const Fault& fault = Faults()[std::get<1>(GetParam())];
    const std::string good = entry.goodReply();
    const ServiceFault served = fault.make(good);
    if (fault.bad)
        service.setFault(entry.path, served);
    if (served.kind == ServiceFault::Kind::StallMidBody)
        RequestDeadline = StallDeadlineMs;
    const bool failureExpected = fault.bad && std::find(entry.takes.begin(), entry.takes.end(),
                                                        fault.name) == entry.takes.end();

    StatusCapture sink;
    const auto start = Stopwatch::now();
    const Result result = entry.run({url(DownloadPath), target()}, {});
    const auto elapsed = Stopwatch::now() - start;

    EXPECT_LT(elapsed, CellBudget);
    EXPECT_EQ(result.failed, failureExpected) << result.text.substr(0, 200);
    EXPECT_EQ(sink.Texts(StatusKind::Failure).empty(), !failureExpected)
        << (sink.Texts(StatusKind::Failure).empty() ? "" : sink.Texts(StatusKind::Failure)[0]);
    // Nothing of a bad reply is taken: no text, and the old file unchanged.
    if (std::string(entry.name) == "DownloadToFile") {
        const std::string written =
            served.kind == ServiceFault::Kind::RawReply ? served.body : good;
        EXPECT_EQ(result.text, failureExpected ? OldFileContent : written);
        EXPECT_TRUE(FolderHoldsOnlyTheTarget());
    } else if (failureExpected) {
        EXPECT_EQ(result.text, "");
    } else if (!fault.bad) {
        EXPECT_NE(result.text, "") << "no answer from a good reply";
    }
}

std::string CellName(const ::testing::TestParamInfo<std::tuple<size_t, size_t>>& info) {
    return std::string(EntryPoints()[std::get<0>(info.param)].name) + "_" +
           Faults()[std::get<1>(info.param)].name;
}

INSTANTIATE_TEST_SUITE_P(EntryPointsByFaults, FaultMatrixTest,
                         ::testing::Combine(::testing::Range<size_t>(0, EntryPoints().size()),
                                            ::testing::Range<size_t>(0, Faults().size())),
                         CellName);

// A stalled server and no deadline to speak of: the caller's stop flag ends
// each entry point at once, with a failure result but nothing in the sink,
// since the user asked for it.
class StopFlagTest : public FaultMatrixFixture, public ::testing::WithParamInterface<size_t> {};

TEST_P(StopFlagTest, EndsTheRequestAtOnceAndQuietly) {
    const EntryPoint& entry = EntryPoints()[GetParam()];
    const std::string good = entry.goodReply();
    service.setFault(entry.path, ServiceFault::StallMidBody(good, good.size() / 2, 30000));
    RequestDeadline = DefaultRequestDeadlineMs;
    DownloadReadTimeout = 60000;

    std::atomic<bool> stop{false};
    std::thread stopper([&] {
        while (service.requestsTo(entry.path).empty())
            Sleep(5);
        Sleep(100);
        stop = true;
    });
    StatusCapture sink;
    const auto start = Stopwatch::now();
    const Result result = entry.run({url(DownloadPath), target()}, [&] { return stop.load(); });
    const auto elapsed = Stopwatch::now() - start;
    stopper.join();

    EXPECT_LT(elapsed, std::chrono::milliseconds(1500));
    EXPECT_TRUE(result.failed);
    EXPECT_TRUE(sink.Texts(StatusKind::Failure).empty()) << sink.Texts(StatusKind::Failure)[0];
    EXPECT_EQ(service.requestsTo(entry.path).size(), 1u); // nothing more after the stop
    if (std::string(entry.name) == "DownloadToFile") {
        EXPECT_EQ(ReadFileBytes(target()), OldFileContent);
        EXPECT_TRUE(FolderHoldsOnlyTheTarget());
    }
}

INSTANTIATE_TEST_SUITE_P(EntryPoints, StopFlagTest,
                         ::testing::Range<size_t>(0, EntryPoints().size()),
                         [](const ::testing::TestParamInfo<size_t>& entry) {
                             return std::string(EntryPoints()[entry.param].name);
                         });

} // namespace
} // namespace korim
