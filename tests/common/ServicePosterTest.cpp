#include "common/service/ServicePoster.h"

#include "common/settings/Settings.h"
#include "common/settings/UserInfo.h"
#include "common/text/TextHelpers.h"
#include "platform/Clock.h"
#include "platform/Http.h"
#include "platform/StatusSink.h"
#include "platform/StringList.h"
#include "platform/Text.h"
#include "tests/common/ServiceSettingsFixture.h"
#include "tests/support/PlatformOverrides.h"
#include "tests/support/TestSupport.h"
#include "testservice/ChartPicture.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <optional>
#include <string>
#include <vector>

namespace korim {
namespace {

// Keeps the strings in the order given, one entry each, including blank and duplicate ones, so a
// case controls exactly what the poster gets.
TStringList Lines(std::initializer_list<std::string> lines) {
    TStringList list;
    for (const std::string& line : lines)
        list.Add(line);
    return list;
}

// The result is dereferenced unchecked, and every caller passes a number from 1 to 6, which the
// endpoint table holds.
std::string PathOf(int serviceNo) {
    return FindServiceEndpoint(serviceNo)->Path;
}

// Each test talks to a fresh stand-in configured as every host of the poster,
// with few attempts, and collects the poster's failure lines from the trace.
class ServicePosterTest : public test::ServiceSettingsFixture {
protected:
    // Only the trace texts are taken, from the capture now held, so lines from before the last
    // ForgetFailureLines are not counted.
    std::vector<std::string> FailureLines() const { return status_->Texts(StatusKind::Trace); }
    // emplace destroys the old capture and starts a fresh one, so counts in a looping test are per
    // case.
    void ForgetFailureLines() { status_.emplace(); }

private:
    // Constructed in place, so the capture runs from fixture construction and catches failures of
    // a test's first post.
    std::optional<StatusCapture> status_{std::in_place};
};

// Only the first "=" of a line splits name from value: in "d=e=f" the second one is encoded as
// %3D.
TEST(FormBody, EncodesWhatCouldBreakTheFormAndKeepsTheRest) {
    EXPECT_EQ(FormBody(Lines({"a=1", "b=x y", "c=", "d=e=f"})), "a=1&b=x%20y&c=&d=e%3Df");
    // The whole text is trimmed, so outer blanks of the first and last value go.
    EXPECT_EQ(FormBody(Lines({"", "  a= 1", "b=2 "})), "a=%201&b=2");
    // A line without "=" can never become a field of its own.
    EXPECT_EQ(FormBody(Lines({"a=1", "x&y"})), "a=1&x%26y");
    // Nor can a line break inside a value.
    EXPECT_EQ(FormBody(Lines({"a=1\r\nuid=0", "b=2"})), "a=1%0D%0Auid%3D0&b=2");
    // Blank lines and line ends around the text go as well, so a single field remains and no stray
    // "&" appears.
    EXPECT_EQ(FormBody(Lines({" \r\n", "a=1\r\n", ""})), "a=1");
    // These characters, including the byte 7F, go out as they are; only the others below are
    // escaped.
    EXPECT_EQ(EncodeFormValue("az-AZ_.09~!'()/:;,?@$^\x7F"), "az-AZ_.09~!'()/:;,?@$^\x7F");
    // Control characters and bytes above 7F become "%" and two upper-case hex digits.
    EXPECT_EQ(EncodeFormValue("\t\r\n\xFF"), "%09%0D%0A%FF");
}

TEST_F(ServicePosterTest, BodyBytesOnTheWire) {
    struct Case {
        std::string value;
        std::string encoded;
    };
    const std::vector<Case> cases = {
        {" ", "%20"},    {"#", "%23"},     {"%", "%25"},
        {"*", "%2A"},    {"<", "%3C"},     {">", "%3E"},
        {"[", "%5B"},    {"]", "%5D"},     {"&", "%26"},
        {"=", "%3D"},    {"+", "%2B"},     {"\x80", "%80"},
        {"\x81", "%81"}, {"R&D", "R%26D"}, {"x&uid=1", "x%26uid%3D1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.encoded);
        service.clearRequests();
        TStringList lines = Lines({"type=t", "v=" + c.value, "end=1"});
        PostToService(3, lines);
        const auto requests = service.requestsTo(PathOf(3));
        ASSERT_EQ(requests.size(), 1u);
        EXPECT_EQ(requests[0].body, "type=t&v=" + c.encoded + "&end=1");
        EXPECT_EQ(requests[0].header("Content-Type"), FormContentType);
        EXPECT_EQ(requests[0].field("v"), c.value);
        EXPECT_FALSE(requests[0].hasField("uid"));
    }
}

TEST_F(ServicePosterTest, QueryTextArrivesAsUtf8ExactlyOnce) {
    const std::string gbk = "科技文献";
    const std::string utf8 = Utf8Encode(gbk);
    const std::string twice = Utf8Encode(utf8);
    // Decoding the twice-encoded bytes once gives exactly the UTF-8 text, which makes the
    // twice-encoded case one that can arrive as utf8.
    ASSERT_EQ(Utf8Decode(twice), utf8); // the UTF-8 bytes read as GBK round-trip
    struct Case {
        const char* name;
        std::string sent;
        std::string arrives;
    };
    // The "%" cases show that a percent sign does not make program text pass as already encoded,
    // and that text is UTF-8 encoded only once in every case.
    const std::vector<Case> cases = {
        {"program text", gbk, utf8},
        {"UTF-8", utf8, utf8},
        {"UTF-8 encoded twice", twice, utf8},
        {"program text with %", "50%" + gbk, Utf8Encode("50%" + gbk)},
        {"Chinese query ending in %", gbk + "%", Utf8Encode(gbk + "%")},
        {"UTF-8 with %", Utf8Encode(gbk + "%"), Utf8Encode(gbk + "%")},
        {"ASCII with blanks around", "  abc  ", "abc"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        service.clearRequests();
        TStringList lines = Lines({"type=1", "qstr=" + c.sent});
        PostToService(1, lines);
        const auto requests = service.requestsTo(PathOf(1));
        ASSERT_EQ(requests.size(), 1u);
        EXPECT_EQ(requests[0].field("qstr"), c.arrives);
        EXPECT_EQ(lines.Values("qstr"), c.arrives); // the caller's list is rewritten
    }
}

// Each case fixes what arrives for every field named, to show which fields were rewritten and
// which were left as given.
TEST_F(ServicePosterTest, OnlyTheNamedFieldsAreNormalised) {
    const std::string gbk = "中文";
    const std::string utf8 = Utf8Encode(gbk);
    struct Case {
        const char* name;
        TStringList lines;
        std::vector<std::pair<std::string, std::string>> arrives;
    };
    // Only one of schStr and qstr is rewritten: schStr when it holds more than blanks, otherwise
    // qstr; a blank schStr arrives untrimmed.
    const std::vector<Case> cases = {
        {"schStr wins over qstr",
         Lines({"schStr=" + gbk, "qstr=" + gbk}),
         {{"schStr", utf8}, {"qstr", gbk}}},
        {"a blank schStr leaves it to qstr",
         Lines({"schStr=  ", "qstr=" + gbk}),
         {{"schStr", "  "}, {"qstr", utf8}}},
        {"cName and sconf as well, other fields untouched",
         Lines({"cName=" + gbk, "sconf=" + utf8, "dbName=" + gbk}),
         {{"cName", utf8}, {"sconf", utf8}, {"dbName", gbk}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        service.clearRequests();
        // A copy, since the poster rewrites the list it is given and the cases are const.
        TStringList lines = c.lines;
        PostToService(1, lines);
        const auto requests = service.requestsTo(PathOf(1));
        ASSERT_EQ(requests.size(), 1u);
        for (const auto& [field, value] : c.arrives)
            EXPECT_EQ(requests[0].field(field), value) << field;
    }
}

// Wraps result elements in the root element and name the cluster cases need; any text passed goes
// between them unchecked.
std::string Cluster(const std::string& results) {
    return "<RMSCluster><name>x</name>" + results + "</RMSCluster>";
}

// Each case sets the reply, MaxErrCount and service, then checks the result, the number of
// requests and the counter shown in each failure line.
TEST_F(ServicePosterTest, AttemptsAndAcceptancePerService) {
    struct Case {
        const char* name;
        int serviceNo;
        std::string reply;
        int maxErrCount;
        size_t attempts;
        std::string result;
        std::vector<int> failureCounts; // the counter in each failure line
    };
    const std::string notUtf8 = "\xFF\xFE\xFD";
    const std::string rising = Cluster("<result>3%0%5</result>");
    const std::string negative = Cluster("<result>3</result><result>-1</result><result>5</result>");
    const std::string endsInZero = Cluster("<result>3%5%0</result>");
    const std::string noValues = Cluster("");
    // The counter rises once per failed attempt, and posting stops once it passes MaxErrCount.
    // With MaxErrCount 3, service 6's empty answers give counters 1, 2, 3 and 4, so there are 4
    // requests. A cluster with a negative value adds two per attempt, 2 then 4, so there are only
    // 2 requests. A failed cluster still returns its last reply, unless the reply lacks the root
    // or is not well-formed.
    const std::vector<Case> cases = {
        {"service 1 takes an empty answer", 1, "", 3, 1, "", {}},
        {"service 2 takes any answer", 2, "x", 3, 1, "x", {}},
        {"service 5 takes an empty answer", 5, "", 3, 1, "", {}},
        {"service 6 retries an empty answer", 6, "", 3, 4, "", {1, 2, 3, 4}},
        {"service 6 takes a non-empty answer", 6, "live", 3, 1, "live", {}},
        {"service 6 with MaxErrCount 0", 6, "", 0, 1, "", {1}},
        {"service 6 with a negative MaxErrCount", 6, "", -5, 1, "", {1}},
        {"service 6: a reply that is not UTF-8 is empty", 6, notUtf8, 2, 3, "", {1, 2, 3}},
        {"service 1: a reply that is not UTF-8 is a failed attempt",
         1,
         notUtf8,
         2,
         3,
         "",
         {1, 2, 3}},
        {"cluster 3,0,5 succeeds", 4, rising, 3, 1, rising, {}},
        {"cluster 3,-1,5 fails, counted twice", 4, negative, 3, 2, negative, {2, 4}},
        {"cluster 3,5,0 fails once per attempt", 4, endsInZero, 3, 4, endsInZero, {1, 2, 3, 4}},
        {"cluster without values fails", 4, noValues, 1, 2, noValues, {1, 2}},
        {"cluster without <RMSCluster> is cleared", 4, "<result>5</result>", 2, 3, "", {1, 2, 3}},
        // A term ending in "]]>&<" breaks out of its CDATA: whatever its
        // values say, nothing of it can be read.
        {"cluster that is not well-formed XML is cleared",
         4,
         Cluster("<result>5</result><TermName><![CDATA[a]]>&<]]></TermName>"),
         2,
         3,
         "",
         {1, 2, 3}},
        {"cluster empty answer fails", 4, "", 1, 2, "", {1, 2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        service.clearRequests();
        ForgetFailureLines();
        // Set per case and restored after the test by the fixture's ScopedSettings.
        MaxErrCount = c.maxErrCount;
        // Replaces any earlier handler of the path, so each case's reply is the only one served.
        AnswerAlways(PathOf(c.serviceNo), c.reply);
        TStringList lines = Lines({"dbType=101", "schStr=q"});
        EXPECT_EQ(PostToService(c.serviceNo, lines), c.result);
        EXPECT_EQ(service.requestsTo(PathOf(c.serviceNo)).size(), c.attempts);
        const std::vector<std::string> failures = FailureLines();
        ASSERT_EQ(failures.size(), c.failureCounts.size());
        for (size_t i = 0; i < failures.size(); ++i) {
            // Pos gives 0 when the mark is absent, so each failure line must carry its own counter
            // value in the order of the case.
            const std::string mark = "第" + IntToStr(c.failureCounts[i]) + "次取数据异常";
            EXPECT_NE(Pos(mark, failures[i]), 0u) << failures[i];
        }
    }
}

// Each reply is served UTF-8 encoded and must come back as program text.
TEST_F(ServicePosterTest, RedFontMarksAreRemovedInAnyCase) {
    struct Case {
        std::string reply;
        std::string result;
    };
    // Tags are matched without regard to case; a red opening tag goes with its text kept, while a
    // closing tag goes even when its opening tag is of another colour and stays.
    const std::vector<Case> cases = {
        {"<FONT COLOR=RED>中文</FONT>检索", "中文检索"},
        {"<font color=red>a</font>b<font color=red>c</font>", "abc"},
        {"  <Font Color=Red> x </fOnT>  ", " x "}, // trimmed before the marks go
        {"<FONT COLOR=BLUE>a</FONT>", "<FONT COLOR=BLUE>a"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reply);
        AnswerAlways(PathOf(1), Utf8Encode(c.reply));
        TStringList lines = Lines({"schStr=q"});
        EXPECT_EQ(PostToService(1, lines), c.result);
    }
}

// A dropped connection or error status is posted once more at once; only when that repeat also
// fails does the attempt fail and write a failure line.
TEST_F(ServicePosterTest, AFailedPostIsRepeatedAtOnceWithinTheAttempt) {
    struct Case {
        const char* name;
        ServiceFault fault;
        size_t requests;
        std::string result;
        size_t failures;
    };
    // With MaxErrCount 3 from the fixture, always dropping gives 4 attempts of 2 posts each, so 8
    // requests and 4 failure lines. Dropping twice fails only the first attempt's two posts, and
    // the second attempt answers on its third request.
    const std::vector<Case> cases = {
        {"dropped once", ServiceFault::DropConnection().times(1), 2, "live", 0},
        {"error status once", ServiceFault::HttpStatus(500).times(1), 2, "live", 0},
        {"dropped twice: the next attempt answers", ServiceFault::DropConnection().times(2), 3,
         "live", 1},
        {"dropped always", ServiceFault::DropConnection(), 2 * 4, "", 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        service.clearRequests();
        ForgetFailureLines();
        AnswerAlways(PathOf(6), "live");
        service.setFault(PathOf(6), c.fault);
        TStringList lines = Lines({"schStr=q"});
        EXPECT_EQ(PostToService(6, lines), c.result);
        EXPECT_EQ(service.requestsTo(PathOf(6)).size(), c.requests);
        EXPECT_EQ(FailureLines().size(), c.failures);
        // Otherwise the fault would stay on the path and hit the next case.
        service.clearFaults();
    }
}

// The first attempt gets an unusable cluster, a single 0 value, and every later post gets status
// 500.
TEST_F(ServicePosterTest, AFailedAttemptKeepsTheEarlierAnswer) {
    const std::string unusable = Cluster("<result>0</result>");
    std::atomic<int> calls = 0;
    service.handle(PathOf(4), [&](const ServiceRequest&) {
        ServiceReply reply;
        if (++calls == 1)
            reply.body = unusable;
        else
            reply.status = 500;
        return reply;
    });
    MaxErrCount = 2;
    TStringList lines = Lines({"schStr=q"});
    EXPECT_EQ(PostToService(4, lines), unusable);
    // MaxErrCount 2 gives 3 attempts; the first one post, the next two a post and its repeat each:
    // 1 + 2 × 2 = 5.
    EXPECT_EQ(calls, 1 + 2 * 2);
}

TEST_F(ServicePosterTest, ADeadPortCostsEveryAttemptQuickly) {
    const std::string deadHost = service.hostAndPort();
    service.stop();
    ServiceHost.Set(deadHost);
    MaxErrCount = 2;
    TStringList lines = Lines({"schStr=q"});
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(PostToService(1, lines), "");
    // The fixture's clock scale keeps each pause after a refused connection to a few real
    // milliseconds, so three attempts fit well within 5 s.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
    // MaxErrCount 2 gives three attempts, each refused, and each writes one failure line.
    EXPECT_EQ(FailureLines().size(), 3u);
}

// Clock time a post took, on the manual clock moved on in steps of at most
// stepMs while the post pauses, never past a pause's end: the post's own work
// and its thread's wait to be scheduled cost no clock time, whatever the
// machine's load.
template <typename Post> uint64_t ClockTimeOf(Post post, int64_t stepMs = 100) {
    test::ScopedAdvancingClock clock(stepMs);
    post();
    // The clock time the pauses added, in ms; the post's own work adds none.
    return clock.Advanced();
}

TEST_F(ServicePosterTest, ConnectionFailuresArePausedAfterAndOtherFailuresAreNot) {
    // Port 1 on the local host is the address these tests use for a refused connection.
    const std::string deadHost = "127.0.0.1:1";
    struct Case {
        const char* name;
        std::function<void()> arrange;
        uint64_t pauses; // clock ms
    };
    // The clock stands still but for the pauses, and moves exactly to each
    // pause's end: a failure that is not paused is attempted again while it
    // stands still.
    const std::vector<Case> cases = {
        // Four attempts of two posts each: seven pauses of 1, 2, 4, then 8 s
        // (without the cap the last ones would be 16, 32 and 64 s).
        {"refused connection", [&] { ServiceHost.Set(deadHost); }, 1000 + 2000 + 4000 + 4 * 8000},
        {"dropped connection",
         [this] { service.setFault(PathOf(1), ServiceFault::DropConnection()); },
         1000 + 2000 + 4000 + 4 * 8000},
        {"error status: at once",
         [this] { service.setFault(PathOf(1), ServiceFault::HttpStatus(500)); }, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ServiceHost.Set(service.hostAndPort());
        c.arrange();
        TStringList lines = Lines({"schStr=q"});
        EXPECT_EQ(ClockTimeOf([&] { EXPECT_EQ(PostToService(1, lines), ""); }), c.pauses);
        service.clearFaults();
    }
}

TEST_F(ServicePosterTest, RetryPausesEndWithTheDeadlineAndAtOnceWithTheStopFlag) {
    const std::string deadHost = "127.0.0.1:1";
    ServiceHost.Set(deadHost);
    {
        // The deadline is real time, the pause clock time. The clock moves
        // by at most one millisecond per real millisecond, so only the
        // deadline can end the first pause (1 s) before its time.
        RequestDeadline = 200;
        TStringList lines = Lines({"schStr=q"});
        PostOutcome outcome;
        const uint64_t took = ClockTimeOf(
            [&] { outcome = PostToServiceOutcome(1, lines, ServiceRequestBudget()); }, 1);
        // The post ended inside its first pause, which only the deadline could do.
        EXPECT_LT(took, static_cast<uint64_t>(FirstRetryPauseMs));
        EXPECT_FALSE(outcome.Succeeded);
        // Whether the deadline or the last refused attempt is told depends on
        // how the attempts fall; that the post ended is what counts.
        EXPECT_FALSE(outcome.Failure.empty());
        // Put back at once, since the stop-flag half below runs in the same test and needs the
        // default deadline.
        RequestDeadline = DefaultRequestDeadlineMs;
    }
    // The stop flag rises in the second pause (2 s from 1 s on): the post
    // ends then, not when that pause would have ended.
    PostOutcome outcome;
    const uint64_t took = ClockTimeOf(
        [&] {
            // The stop predicate reads the same manual clock. The first pause ends at 1000 ms and
            // the second would end at 3000 ms, so 1500 ms falls inside the second pause.
            const uint64_t stopAt = GetTickCount() + 1500;
            TStringList lines = Lines({"schStr=q"});
            outcome = PostToServiceOutcome(
                1, lines, ServiceRequestBudget([stopAt] { return GetTickCount() >= stopAt; }));
        },
        10);
    EXPECT_TRUE(outcome.Stopped);
    EXPECT_GE(took, 1500u);
    // With 10 ms steps the post ends within a step or so of 1500 ms, well short of the 3000 ms end
    // of that pause.
    EXPECT_LT(took, 2500u);
}

TEST_F(ServicePosterTest, FailureLineNamesDatabaseServiceQueryAndRequest) {
    // MaxErrCount 0 still makes one attempt, so exactly one failure line is written.
    MaxErrCount = 0;
    AnswerAlways(PathOf(6), "");
    TStringList lines = Lines({"dbType=101", "schStr=中文", "page=1"});
    PostToService(6, lines);
    ASSERT_EQ(FailureLines().size(), 1u);
    // The line names the database from dbType 101, the service from its endpoint and the query in
    // program text. It also gives every submitted line, where schStr is already the UTF-8 form:
    // the line is written after the rewrite.
    EXPECT_EQ(FailureLines()[0], "中文期刊论文MetaLiveFactory服务失败，第1次取数据异常...\r\n"
                                 "检索条件为:中文\r\n全部提交Text为:dbType=101\r\nschStr=" +
                                     Utf8Encode("中文") + "\r\npage=1\r\n");
}

TEST_F(ServicePosterTest, EachServiceReachesItsEndpointAndHost) {
    const std::string deadHost = "127.0.0.1:1";
    struct Case {
        int serviceNo;
        const char* path;
        bool secondHost;
    };
    // Service 5 alone is posted to SecondServiceHost; all others go to ServiceHost.
    const std::vector<Case> cases = {
        {1, "/es/DataFactory.ashx", false},  {2, "/es/GuidanceFactory.ashx", false},
        {3, "/es/UserFactory.ashx", false},  {4, "/es/RMSClusterFactory.ashx", false},
        {5, "/zz/XmlFactoryOrg.ashx", true}, {6, "/es/MetaLiveFactory.ashx", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        service.clearRequests();
        ForgetFailureLines();
        // The other host is dead, so only the right one can answer; the
        // stand-in's own answers are accepted at the first attempt.
        ServiceHost.Set(c.secondHost ? deadHost : service.hostAndPort());
        SecondServiceHost.Set(c.secondHost ? service.hostAndPort() : deadHost);
        TStringList lines = Lines({"schStr=q"});
        PostToService(c.serviceNo, lines);
        EXPECT_EQ(service.requestsTo(c.path).size(), 1u);
        EXPECT_TRUE(FailureLines().empty());
    }
    service.clearRequests();
    TStringList lines = Lines({"schStr=q"});
    // An unknown service number returns empty and sends nothing at all, to any path.
    EXPECT_EQ(PostToService(7, lines), ""); // not in the table: nothing is sent
    EXPECT_TRUE(service.requests().empty());
}

class ChartRequestTest : public ServicePosterTest {
protected:
    // The plain and the UTF-8 chart request are both posted to this path.
    static constexpr const char* ChartPath = "/makepng/ChartTelerikXml.aspx";

    // Both chart requests take the same arguments and return the picture path; "600" and "300" are
    // the width and height the picture is drawn at.
    std::string Send(bool utf8, const std::string& type, const std::string& xml) {
        const auto request = utf8 ? RequestFlashChartUtf8 : RequestFlashChart;
        return request(url(ChartPath), type, "分类", "标题", "说明", xml, "600", "300", "10", "20",
                       "pic.png");
    }
};

// The stand-in's chart host draws what both chart requests ask for, at the
// size asked for, where the client fetches the picture.
TEST_F(ChartRequestTest, TheRequestedChartIsDrawnAtItsSize) {
    // The chart XML is form-encoded by the caller before either request is sent.
    const std::string xml = FormEncode(Utf8Encode(
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?> <itemxm><items>"
        "<item mySeries=\"1\"  myCategory=\"清华大学\" myData=\"9\"/>"
        "<item mySeries=\"1\"  myCategory=\"北京大学\" myData=\"4\"/></items></itemxm>"));
    for (const bool utf8 : {false, true}) {
        SCOPED_TRACE(utf8 ? "UTF-8 chart" : "chart");
        const std::string picture = Send(utf8, "3", xml);
        // rfind from position 0 tests only for the prefix, so the returned path must start with
        // the picture folder.
        ASSERT_EQ(picture.rfind("/makepng/KorimPng/", 0), 0u) << picture;
        HttpClient http;
        EXPECT_EQ(test::PngSize(http.Get(url(picture))), std::make_pair(600, 300));
        EXPECT_EQ(
            standin::ReadChartItems(service.requestsTo(ChartPath).back().field("fvXmlStr")).size(),
            2u);
    }
}

TEST_F(ChartRequestTest, LinesOfBothChartRequests) {
    // This uid appears both in the returned picture path and as fvKorimID.
    SysUserInfoRec.Update([](TSysUserInfoRec& user) { user.uid = 4711; });
    const std::string xml = "<chart>中文</chart>";
    struct Case {
        const char* name;
        bool utf8;
        std::string type;
        std::vector<std::string> tail; // the lines after fvKorimID
        std::string xmlArrives;
    };
    const std::vector<Case> cases = {
        {"chart, type 3", false, "3", {"fvLabelLen", "fvShowLegend"}, xml},
        {"chart, type 1", false, "1", {"fvLabelLen"}, xml},
        {"UTF-8 chart, type 3", true, "3", {}, Utf8Encode(xml)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        service.clearRequests();
        EXPECT_EQ(Send(c.utf8, c.type, xml), "/makepng/KorimPng/4711/pic.png");
        const auto requests = service.requestsTo(ChartPath);
        ASSERT_EQ(requests.size(), 1u);
        const ServiceRequest& r = requests[0];
        std::vector<std::string> names;
        for (const auto& field : r.fields)
            names.push_back(field.first);
        // Both requests send these fields in this order. After them the plain request adds
        // fvLabelLen, plus fvShowLegend for type 3, and the UTF-8 request adds nothing.
        std::vector<std::string> expected = {"fvType",         "fvCategory",   "fvTitle",
                                             "fvTitleCaption", "fvChartWidth", "fvChartHight",
                                             "fvPlotRight",    "fvPlotLeft",   "fvFileName",
                                             "fvXmlStr",       "fvKorimID"};
        expected.insert(expected.end(), c.tail.begin(), c.tail.end());
        EXPECT_EQ(names, expected);
        EXPECT_EQ(r.field("fvType"), c.type);
        EXPECT_EQ(r.field("fvTitle"), Utf8Encode("标题"));
        // The plain request sends the XML as given, while the UTF-8 one encodes it; the title is
        // UTF-8 in both.
        EXPECT_EQ(r.field("fvXmlStr"), c.xmlArrives);
        EXPECT_EQ(r.field("fvKorimID"), "4711");
        if (!c.utf8) {
            EXPECT_EQ(r.field("fvLabelLen"), "15");
            EXPECT_EQ(r.hasField("fvShowLegend"), c.type == "3");
            if (c.type == "3") {
                EXPECT_EQ(r.field("fvShowLegend"), "0");
            }
        }
    }
    // The stand-in drew the picture where reports fetch it.
    HttpClient client;
    // Bytes 1 to 3 of a PNG file are the letters "PNG" of its signature.
    EXPECT_EQ(client.Get(url("/makepng/KorimPng/4711/pic.png")).substr(1, 3), "PNG");
}

// Chart requests make MaxErrCount tries, not one more, and at least one. Only the UTF-8 request
// repeats a dropped POST at once; for the plain request a drop costs the try.
TEST_F(ChartRequestTest, TriesOfBothChartRequests) {
    struct Case {
        const char* name;
        bool utf8;
        ServiceFault fault;
        int maxErrCount;
        size_t requests;
        bool answered;
    };
    const std::vector<Case> cases = {
        {"empty answers end after MaxErrCount tries", false, ServiceFault::EmptyReply(), 3, 3,
         false},
        {"UTF-8: the same", true, ServiceFault::EmptyReply(), 3, 3, false},
        {"MaxErrCount 0 still makes one try", false, ServiceFault::EmptyReply(), 0, 1, false},
        {"UTF-8 with a negative MaxErrCount", true, ServiceFault::EmptyReply(), -2, 1, false},
        {"a dropped POST costs the try", false, ServiceFault::DropConnection().times(1), 1, 1,
         false},
        {"UTF-8: a dropped POST is repeated at once", true, ServiceFault::DropConnection().times(1),
         1, 2, true},
        {"a later try answers", false, ServiceFault::EmptyReply().times(2), 3, 3, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        service.clearRequests();
        service.setFault(ChartPath, c.fault);
        MaxErrCount = c.maxErrCount;
        EXPECT_EQ(Send(c.utf8, "1", "<chart/>").empty(), !c.answered);
        EXPECT_EQ(service.requestsTo(ChartPath).size(), c.requests);
        // Clears the fault so a limited fault left unused cannot reach the next case.
        service.clearFaults();
    }
}

} // namespace
} // namespace korim
