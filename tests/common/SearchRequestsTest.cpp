#include "common/service/MyFunIISBase.h"
#include "common/service/RequestFailures.h"

#include "common/service/Replies.h"
#include "common/service/ServiceWatch.h"
#include "common/settings/Settings.h"
#include "platform/StatusSink.h"
#include "platform/Text.h"
#include "tests/common/ServiceSettingsFixture.h"
#include "tests/support/HeldRequests.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace korim {
namespace {

using test::ClusterPath;
using test::DataPath;

// An OR group of the query language and Chinese text: "+" must survive the
// form, and the text must arrive as UTF-8.
const std::string Query = "(TI:机器学习)+(TI:数据挖掘)";
// The qstr and schStr fields of every request are expected to equal this single UTF-8 encoding.
const std::string QueryUtf8 = Utf8Encode(Query);
// The fixture installs a user with this id, and every data request is expected to carry it as uid.
const std::string Uid = IntToStr(test::TestUserId);

// Adds nothing to the shared fixture; the name only groups these tests.
class SearchRequestsTest : public test::SearchServiceFixture {};

TEST_F(SearchRequestsTest, EachRequestSendsItsFieldsInOrder) {
    struct Case {
        const char* name;
        std::function<std::string()> send;
        const char* path;
        FieldList fields;
        bool plusAsTilde; // "+" goes as "~^~" rather than "%2B"
    };
    // One instance serves every case; the lambdas capture it by reference.
    TMyFunIISBase iis;
    const std::vector<Case> cases = {
        {"SearchData",
         [&] { return iis.SearchData("1", "204", "0", Query, 0, 20, true); },
         DataPath,
         {{"type", "1"},
          {"dbType", "204"},
          {"fmtType", "0"},
          {"qstr", QueryUtf8},
          {"pageno", "0"},
          {"pagerecno", "20"},
          {"CacheState", "1"},
          {"showup", "true"},
          {"uid", Uid}},
         true},
        {"QueryCountSummary",
         [&] { return QueryCountSummary(Query); },
         DataPath,
         {{"type", "4"},
          {"dbType", "315"},
          {"fmtType", "0"},
          {"qstr", QueryUtf8},
          {"pageno", "0"},
          {"pagerecno", "0"},
          {"CacheState", "0"},
          {"showup", "true"},
          {"uid", Uid}},
         false},
        {"PostSearch",
         [&] { return PostSearch("2", "102", Query, "ignored", 3, 50, "3", false); },
         DataPath,
         {{"type", "2"},
          {"dbType", "102"},
          {"qstr", QueryUtf8},
          {"pagerecno", "50"},
          {"pageno", "3"},
          {"fmtType", "3"},
          {"showup", "false"},
          {"uid", Uid}},
         false},
        {"SearchType1",
         [&] { return SearchType1("204", Query, 0, 10, "@-kjcx", true); },
         DataPath,
         {{"type", "1"},
          {"dbType", "204"},
          {"qstr", QueryUtf8},
          {"pagerecno", "10"},
          {"pageno", "0"},
          {"fmtType", "5"},
          {"showup", "true"},
          {"uid", Uid}},
         false},
        {"SearchByKind PageRecXml",
         [&] {
             // A comma list of database names is accepted, and this one is expected to send dbType
             // 204 and fmtType 7.
             return SearchByKind("PageRecXml", "MDS_qikan,MDS_XueWei", Query, 2, 200, "@-JGEXT",
                                 false);
         },
         DataPath,
         {{"type", "2"},
          {"dbType", "204"},
          {"qstr", QueryUtf8},
          {"pagerecno", "200"},
          {"pageno", "2"},
          {"fmtType", "7"},
          {"showup", "false"},
          {"uid", Uid}},
         true},
        {"SearchByKind 11",
         [&] { return SearchByKind("11", "mds_org", Query, 0, 20, "@-JG", true); },
         DataPath,
         {{"type", "1"},
          {"dbType", "10"},
          {"qstr", QueryUtf8},
          {"pagerecno", "20"},
          {"pageno", "0"},
          {"fmtType", "3"},
          {"showup", "true"},
          {"uid", Uid}},
         true},
        {"SearchByKind flag 1",
         [&] { return SearchByKind("other", "MDS_ENPS_QIKAN", Query, 1, 5, "@-kypj", false, 1); },
         DataPath,
         {{"type", "1"},
          {"dbType", "110"},
          {"qstr", QueryUtf8},
          {"pagerecno", "5"},
          {"pageno", "1"},
          {"fmtType", "1"},
          {"showup", "false"},
          {"uid", Uid}},
         true},
        {"SearchByKind other",
         [&] { return SearchByKind("other", "mds_authinfo", Query, 0, 5, "0", false); },
         DataPath,
         {{"type", "2"},
          {"dbType", "19"},
          {"qstr", QueryUtf8},
          {"pagerecno", "5"},
          {"pageno", "0"},
          {"fmtType", "0"},
          {"showup", "false"},
          {"uid", Uid}},
         true},
        {"SearchType3",
         [&] { return SearchType3(Query); },
         DataPath,
         {{"type", "3"},
          {"dbType", ""},
          {"qstr", QueryUtf8},
          {"pagerecno", "1"},
          {"pageno", "0"},
          {"fmtType", ""},
          {"showup", "false"},
          {"uid", Uid}},
         true},
        {"ClusterData",
         [&] { return iis.ClusterData("301", "393,390", Query, "DESC", "200", "2"); },
         ClusterPath,
         {{"rmsName", "301"},
          {"cName", "393,390"},
          {"schStr", QueryUtf8},
          {"sortBool", "DESC"},
          {"resultNum", "200"},
          {"cType", "2"}},
         true},
        // A query that is UTF-8 already, even twice over, still arrives once encoded.
        {"ClusterData UTF-8",
         [&] { return iis.ClusterData("302", "303,380", Utf8Encode(QueryUtf8), "", "20", "3"); },
         ClusterPath,
         {{"rmsName", "302"},
          {"cName", "303,380"},
          {"schStr", QueryUtf8},
          {"sortBool", ""},
          {"resultNum", "20"},
          {"cType", "3"}},
         true},
    };
    // FieldList is compared in order, so a field sent in another position fails even if its value
    // is right.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        service.clearRequests();
        EXPECT_FALSE(c.send().empty());
        const std::vector<ServiceRequest> requests = service.requestsTo(c.path);
        ASSERT_EQ(requests.size(), 1u);
        EXPECT_EQ(requests[0].fields, c.fields);
        // One "+" encoding must be absent and the other present, so a body that drops the "+"
        // entirely also fails.
        EXPECT_EQ(requests[0].body.find(c.plusAsTilde ? "%2B" : "~^~"), std::string::npos)
            << requests[0].body;
        EXPECT_NE(requests[0].body.find(c.plusAsTilde ? "~^~" : "%2B"), std::string::npos)
            << requests[0].body;
    }
}

TEST_F(SearchRequestsTest, SearchDataAcceptsOnlyAnswersWithBothMetas) {
    // Both metas are present with content; the cases below remove or blank one of them to show
    // rejection.
    const std::string good = "<meta name=\"TotalHitRec\" content=\"2\"><meta name=\"TotalPage\" "
                             "content=\"1\"><meta name=\"DbnameCount\" content=\"MDS_QIKAN=2,\">";
    struct Case {
        const char* name;
        std::vector<std::string> answers; // in turn; the last one repeats
        int maxErrCount;
        std::string expected;
        int searches;       // requests with CacheState=1
        bool uncachedAsked; // one more with CacheState=0 after the last failure
    };
    const std::vector<Case> cases = {
        {"good at once", {good}, 3, good, 1, false},
        {"good at the third try", {"", "<html>busy</html>", good}, 3, good, 3, false},
        {"no TotalHitRec",
         {"<meta name=\"DbnameCount\" content=\"MDS_QIKAN=2,\">"},
         3,
         "",
         3,
         true},
        {"blank DbnameCount",
         {"<meta name=\"TotalHitRec\" content=\"0\"><meta name=\"DbnameCount\" content=\" \">"},
         3,
         "",
         3,
         true},
        {"no DbnameCount", {"<meta name=\"TotalHitRec\" content=\"5\">"}, 3, "", 3, true},
        {"empty", {""}, 4, "", 4, true},
        {"good too late", {"", "", "", good}, 3, "", 3, true},
        // Retries end also with a setting below 1: one try.
        {"MaxErrCount 0", {""}, 0, "", 1, true},
        {"MaxErrCount -2", {""}, -2, "", 1, true},
        {"MaxErrCount 0, good", {good}, 0, good, 1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        service.clearRequests();
        MaxErrCount = c.maxErrCount;
        // The counter is shared and atomic because the handler is stored as a copy and runs on the
        // service's side.
        auto turn = std::make_shared<std::atomic<size_t>>(0);
        // Only cached requests (CacheState=1) take a turn; the final uncached request gets an
        // empty body. Index min(i, size-1) repeats the last answer once the list runs out.
        service.handle(DataPath, [answers = c.answers, turn](const ServiceRequest& request) {
            ServiceReply reply;
            if (request.field("CacheState") == "1") {
                const size_t i = turn->fetch_add(1);
                reply.body = answers[std::min(i, answers.size() - 1)];
            }
            return reply;
        });
        // A rejected answer gives "" rather than a partial body; the request counts come from the
        // CacheState fields sent.
        EXPECT_EQ(TMyFunIISBase().SearchData("2", "204", "2", "TI:x", 0, 1, false), c.expected);
        const std::vector<std::string> cache = FieldOf(DataPath, "CacheState");
        // MaxErrCount 3 gives three cached tries, and a value below 1 still gives one. Every
        // failure adds a single uncached request at the end.
        std::vector<std::string> expectedCache(c.searches, "1");
        if (c.uncachedAsked)
            expectedCache.push_back("0");
        EXPECT_EQ(cache, expectedCache);
    }
}

TEST_F(SearchRequestsTest, DbnameCountAsksPerCodeAndSumsTheDatabases) {
    struct Case {
        std::string code, type, dbType, fmtType, dbName;
    };
    const std::vector<Case> cases = {
        {"204", "2", "204", "2", "MDS_QIKAN"},
        {"313", "2", "105", "2", "MDS_ZHUANLI"},
        {"107", "1", "107", "0", "MDS_PESH"},
        {"110", "2", "110", "2", "MDS_ENPS_QIKAN"},
    };
    TMyFunIISBase iis;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        service.clearRequests();
        // The code picks type, dbType and fmtType; the count is reported under the database name
        // the code maps to.
        const std::string count = iis.GetDbnameCount(c.code, Query);
        const std::vector<ServiceRequest> requests = service.requestsTo(DataPath);
        ASSERT_EQ(requests.size(), 1u);
        EXPECT_EQ(requests[0].field("type"), c.type);
        EXPECT_EQ(requests[0].field("dbType"), c.dbType);
        EXPECT_EQ(requests[0].field("fmtType"), c.fmtType);
        EXPECT_EQ(requests[0].field("pageno"), "0");
        EXPECT_EQ(requests[0].field("pagerecno"), "1");
        EXPECT_EQ(requests[0].field("showup"), "false");
        // For code 313 the request carries dbType 105, yet the answer is named MDS_ZHUANLI,
        // because the name comes from the code.
        EXPECT_EQ(count, c.dbName + "=" + IntToStr(standin::SearchHitCount(QueryUtf8, c.dbType)));
    }

    // The per-database counts are summed: 12 + 3 gives 15, and it is reported as MDS_QIKAN=15
    // whatever names the reply used.
    AnswerAlways(DataPath, "<meta name=\"TotalHitRec\" content=\"15\"><meta name=\"DbnameCount\" "
                           "content=\"MDS_QIKAN=12,MDS_XUEWEI=3,\">");
    EXPECT_EQ(iis.GetDbnameCount("204", Query), "MDS_QIKAN=15");

    service.clearRequests();
    service.setFault(DataPath, ServiceFault::EmptyReply());
    // An empty reply fails every try, and the result is "" rather than a zero count.
    EXPECT_EQ(iis.GetDbnameCount("204", Query), "");
    EXPECT_EQ(service.requestsTo(DataPath).size(), 4u); // three tries and the uncached one
}

TEST_F(SearchRequestsTest, CountSummaryFallsBackToZerosOnEveryFailure) {
    const std::string zeros = "0,0,0,0,0,0";
    // Taken as the reference answer for cases whose second POST succeeds.
    const std::string answer = QueryCountSummary(Query);
    // A healthy answer is six comma-separated items.
    EXPECT_EQ(Split(answer, ",").size(), 6u) << answer;
    EXPECT_EQ(answer, standin::DataFactoryReply([&] {
                          ServiceRequest r;
                          r.fields = {{"type", "4"}, {"qstr", QueryUtf8}};
                          return r;
                      }())
                          .body);

    struct Case {
        const char* name;
        ServiceFault fault;
        std::string expected;
        size_t posts; // a raising POST is made once more at once
    };
    const std::vector<Case> cases = {
        {"untrimmed answer", ServiceFault::RawReply(" 1,2,3,4,5,6\r\n"), " 1,2,3,4,5,6\r\n", 1},
        {"blanks around the counts", ServiceFault::RawReply("1 , 2,\t3,4 ,5, 6 ,7"),
         "1 , 2,\t3,4 ,5, 6 ,7", 1},
        // A reply that is not six counts is a failed attempt, asked once more.
        {"blank answer", ServiceFault::RawReply(" \r\n"), zeros, 2},
        {"empty answer", ServiceFault::EmptyReply(), zeros, 2},
        {"not UTF-8", ServiceFault::RawReply("1,2,\xC3"), zeros, 2},
        {"truncated reply", ServiceFault::RawReply("<meta name=\"TotalHitRec\" content=\"401\">"),
         zeros, 2},
        {"garbled reply", ServiceFault::RawReply("? <meta name=\"TotalHitRec\" content=\"4\">"),
         zeros, 2},
        {"five counts", ServiceFault::RawReply("1,2,3,4,5"), zeros, 2},
        {"a word among the counts", ServiceFault::RawReply("1,2,x,4,5,6"), zeros, 2},
        {"an empty item", ServiceFault::RawReply("1,2,,4,5,6"), zeros, 2},
        {"garbled once", ServiceFault::RawReply("1,2,3?").times(1), "", 2},
        {"HTTP error", ServiceFault::HttpStatus(500), zeros, 2},
        {"HTTP error once", ServiceFault::HttpStatus(503).times(1), "", 2},
        {"broken connection", ServiceFault::DropConnection(), zeros, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        service.clearRequests();
        service.setFault(DataPath, c.fault);
        StatusCapture capture;
        const std::string result = QueryCountSummary(Query);
        if (c.expected.empty())
            EXPECT_EQ(result, answer); // the repeated POST got the real answer
        else
            EXPECT_EQ(result, c.expected);
        EXPECT_EQ(service.requestsTo(DataPath).size(), c.posts);
        // Only a failure reaches the sink, so a real "0" is never mistaken for one.
        const std::vector<std::string> failures = capture.Texts(StatusKind::Failure);
        // The failure text must start with the fixed prefix and name the query, so the failing
        // search can be identified.
        if (c.expected == zeros) {
            ASSERT_EQ(failures.size(), 1u);
            EXPECT_EQ(failures[0].find("统计数请求失败"), 0u) << failures[0];
            EXPECT_NE(failures[0].find(Query), std::string::npos) << failures[0];
        } else {
            EXPECT_TRUE(failures.empty());
        }
        // Faults are cleared per case so a .times(1) fault left unused cannot leak into the next
        // case.
        service.clearFaults();
    }

    // With no listener, QueryCountSummary falls back to six zeros while RequestCountSummary
    // reports the failure as no value.
    ServiceHost.Set("127.0.0.1:1"); // nobody listens
    EXPECT_EQ(QueryCountSummary(Query), zeros);
    EXPECT_EQ(RequestCountSummary(Query), std::nullopt);
}

TEST_F(SearchRequestsTest, CountSummaryTellsAFailureFromZeroCounts) {
    AnswerAlways(DataPath, "0,0,0,0,0,0");
    StatusCapture capture;
    // Six real zeros come back as a value, unlike a failure, which gives nullopt and one failure
    // message.
    EXPECT_EQ(RequestCountSummary(Query), std::optional<std::string>("0,0,0,0,0,0"));
    service.setFault(DataPath, ServiceFault::EmptyReply());
    EXPECT_EQ(RequestCountSummary(Query), std::nullopt);
    EXPECT_EQ(capture.Texts(StatusKind::Failure).size(), 1u);
}

TEST_F(SearchRequestsTest, ClusterDataLeavesAcceptanceToTheClusterRule) {
    TMyFunIISBase iis;
    const std::string answer = iis.ClusterData("301", "393,390", Query, "DESC", "200", "2");
    EXPECT_NE(answer.find("<RMSCluster>"), std::string::npos);
    EXPECT_EQ(service.requestsTo(ClusterPath).size(), 1u);

    service.clearRequests();
    AnswerAlways(ClusterPath, "<html>no cluster</html>");
    // An answer without the cluster root is rejected each try, and the caller gets "".
    EXPECT_EQ(iis.ClusterData("301", "393,390", Query, "DESC", "200", "2"), "");
    EXPECT_EQ(service.requestsTo(ClusterPath).size(), 4u); // MaxErrCount + 1 attempts
}

// A cluster reply that found nothing is a result; one that cannot be read is
// a failure of its caller, told and counted, never taken for "no terms".
TEST_F(SearchRequestsTest, AnUnreadableClusterReplyIsAFailureAndAnEmptyOneIsNot) {
    struct Case {
        const char* name;
        std::string reply;
        bool failed;
    };
    const std::vector<Case> cases = {
        {"found nothing", "<RMSCluster><result>0</result></RMSCluster>", false},
        {"term breaks its CDATA",
         "<RMSCluster><result>3%0</result><Termset><TermName><![CDATA[x]]>&<]]></TermName>"
         "<TP><![CDATA[3]]></TP></Termset></RMSCluster>",
         true},
        {"cut short", "<RMSCluster><result>0</result><Termset>", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AnswerAlways(ClusterPath, c.reply);
        StatusCapture capture;
        // Counts request failures reported while it is alive, so it must be built before the
        // request.
        const RequestFailureTally tally;
        const std::string answer =
            TMyFunIISBase().ClusterData("301", "393,390", Query, "DESC", "200", "2");
        EXPECT_EQ(tally.Count(), c.failed ? 1u : 0u);
        EXPECT_EQ(capture.Texts(StatusKind::Failure).size(), c.failed ? 1u : 0u);
        // An empty cluster result is still non-empty text; only an unreadable reply becomes "".
        EXPECT_EQ(answer.empty(), c.failed) << "an unreadable reply is handed to no reader";
    }
}

// A question whose request a stop ends while the service holds it, the run's
// stop or its thread's (a wait gave up on its section): it asks nothing more
// and tells nothing more, neither a retry nor a give-up nor a failure.
TEST_F(SearchRequestsTest, AQuestionEndedByAStopTellsNothingMore) {
    struct Case {
        const char* name;
        const char* path;
        std::function<std::string(TMyFunIISBase&)> ask;
        bool threadGivenUp; // else the run's stop
    };
    const auto search = [](TMyFunIISBase& iis) {
        return iis.SearchData("1", "204", "0", Query, 1, 1, false);
    };
    const auto cluster = [](TMyFunIISBase& iis) {
        return iis.ClusterData("301", "393,390", Query, "DESC", "200", "2");
    };
    const Case cases[] = {
        {"search, run stopped", DataPath, search, false},
        {"search, thread given up on", DataPath, search, true},
        {"cluster, run stopped", ClusterPath, cluster, false},
        {"cluster, thread given up on", ClusterPath, cluster, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto held = std::make_shared<test::HeldRequests>();
        // Each request blocks in Hold until Release, and then would fail with 500, which would
        // start a retry if the stop had not ended the question.
        service.handle(c.path, [held](const ServiceRequest&) {
            held->Hold();
            ServiceReply failed;
            failed.status = 500;
            return failed;
        });
        // The work's judgement of the service plays no part here.
        ServiceWatchLimits limits;
        limits.SilenceMs = 0;
        // The tally that ScopedRequestWatch installs for the asking thread; Stop on it stands for
        // a wait that gave up on its section.
        const auto thread = std::make_shared<RequestTally>(std::make_shared<ServiceWatch>(limits));
        std::atomic<bool> runStopped{false};
        StatusCapture capture;
        std::string answer = "not yet";
        std::thread asking([&] {
            const ScopedRequestWatch watch(thread);
            // The instance reads the run's stop through this callback.
            TMyFunIISBase iis([&] { return runStopped.load(); });
            answer = c.ask(iis);
        });
        // Waits until the request is really held, so the stop lands while the service holds it and
        // not before it is sent.
        while (held->Held() == 0)
            std::this_thread::yield();
        if (c.threadGivenUp)
            thread->Stop();
        else
            runStopped = true;
        // Joined before Release, so the question must end while its request is still held;
        // releasing first would let the 500 arrive and be handled as a normal failure.
        asking.join();
        held->Release();
        EXPECT_EQ(answer, "");
        // A single held request means no retry was sent after the stop.
        EXPECT_EQ(held->Held(), 1) << "asked again";
        const std::vector<std::string> info = capture.Texts(StatusKind::Info);
        ASSERT_FALSE(info.empty());
        // Only the first progress message is allowed; a retry or give-up message would make a
        // second one.
        EXPECT_TRUE(info[0].starts_with("正在进行")) << info[0];
        EXPECT_EQ(info.size(), 1u) << info.back();
        EXPECT_EQ(capture.Texts(StatusKind::Failure), std::vector<std::string>{});
    }
}

TEST_F(SearchRequestsTest, PlainSearchesReturnWhateverTheServiceAnswered) {
    AnswerAlways(DataPath, "<anything/>");
    // These calls return the body unchecked, so even a non-search answer comes back as it was.
    EXPECT_EQ(PostSearch("1", "204", Query, "", 0, 1, "0", false), "<anything/>");
    EXPECT_EQ(SearchType1("204", Query, 0, 1, "@-xml", false), "<anything/>");
    EXPECT_EQ(SearchType3(Query), "<anything/>");
    EXPECT_EQ(SearchType3Short(Query), "<anything/>");

    ServiceHost.Set("127.0.0.1:1");
    // With MaxErrCount 0 and no listener, each call makes one failed try and returns "".
    MaxErrCount = 0;
    EXPECT_EQ(PostSearch("1", "204", Query, "", 0, 1, "0", false), "");
    EXPECT_EQ(SearchType1("204", Query, 0, 1, "@-xml", false), "");
    EXPECT_EQ(SearchByKind("PageRecXml", "mds_qikan", Query, 0, 200, "@-xml", false), "");
}

TEST(SearchRequestCaptions, CaptionTable) {
    // Codes 16 and 15 share one caption, and a code outside the table, such as 300, gives "".
    EXPECT_EQ(TMyFunIISBase::GetDbTypeCaption("16"), TMyFunIISBase::GetDbTypeCaption("15"));
    EXPECT_EQ(TMyFunIISBase::GetDbTypeCaption("204"), "中文期刊论文");
    EXPECT_EQ(TMyFunIISBase::GetDbTypeCaption("300"), "");
}

} // namespace
} // namespace korim
