#include "common/service/SearchPaging.h"

#include "common/service/Replies.h"
#include "platform/StatusSink.h"
#include "platform/Text.h"
#include "platform/Xml.h"
#include "tests/common/ServiceSettingsFixture.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <map>
#include <string>
#include <vector>

namespace korim {
namespace {

using test::DataPath;

// An OR group of Chinese terms, so every page request has to carry both the "+" and non-ASCII
// text.
const std::string Query = "(ORG:清华大学)+(ORG:北京大学)";

// Turns a wrapped result and a list of expected positions into the same id-to-count map shape, so
// one EXPECT_EQ compares them.
class SearchPagingTest : public test::SearchServiceFixture {
protected:
    // How often each record ID occurs in a wrapped result.
    static std::map<std::string, int> RecordIds(const std::string& wrapped) {
        // Counting rather than collecting makes a record that arrives twice show as 2, which then
        // differs from ExpectedIds.
        std::map<std::string, int> ids;
        XmlDocument doc;
        // A result that does not parse fails the test here, and the map stays empty so the
        // caller's comparison fails as well.
        EXPECT_TRUE(doc.LoadXml(wrapped)) << doc.ErrorText();
        for (const XmlNode& rec : doc.SelectNodes(RecPagePath))
            ++ids[rec.Child(0).Text()];
        return ids;
    }
    // Every position maps to 1, the shape RecordIds gives when each record arrives exactly once.
    static std::map<std::string, int> ExpectedIds(const std::vector<int>& positions) {
        std::map<std::string, int> ids;
        for (int position : positions)
            ids[standin::SearchRecordId(position)] = 1;
        return ids;
    }
    static std::vector<int> Range(int from, int to) {
        std::vector<int> positions;
        for (int i = from; i < to; ++i)
            positions.push_back(i);
        return positions;
    }
};

TEST_F(SearchPagingTest, FetchesEveryPageAndEveryRecordOnce) {
    struct Case {
        int hits;
        std::vector<std::string> pagenos;
    };
    // At 200 records per page, 200 hits fit one page, 201 need two and 401 need three; the pages
    // after the first are asked as 2, 3 and so on, never as 1.
    const std::vector<Case> cases = {
        {1, {"0"}},
        {200, {"0"}},
        {201, {"0", "2"}},
        {401, {"0", "2", "3"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.hits);
        // Cleared per case, so FieldOf sees only this case's page requests.
        service.clearRequests();
        FixHits(c.hits);
        StatusCapture sink;
        const FetchedPages fetched = FetchAllPages("mds_org", Query, "@-JG", false);
        const std::string& wrapped = fetched.Records;
        EXPECT_TRUE(fetched.Complete);
        EXPECT_EQ(fetched.PagesWanted, static_cast<int>(c.pagenos.size()));
        EXPECT_EQ(fetched.Failure, "");
        EXPECT_TRUE(sink.Texts(StatusKind::Failure).empty());
        EXPECT_EQ(FieldOf(DataPath, "pageno"), c.pagenos);
        for (const std::string& size : FieldOf(DataPath, "pagerecno"))
            EXPECT_EQ(size, "200");
        for (const std::string& kind : FieldOf(DataPath, "type"))
            EXPECT_EQ(kind, "2");
        for (const std::string& db : FieldOf(DataPath, "dbType"))
            EXPECT_EQ(db, "10");
        for (const std::string& format : FieldOf(DataPath, "fmtType"))
            EXPECT_EQ(format, "3");
        // Every position below hits must appear exactly once, so a page that is skipped or fetched
        // twice fails here.
        EXPECT_EQ(RecordIds(wrapped), ExpectedIds(Range(0, c.hits)));
        EXPECT_TRUE(wrapped.starts_with("<?xml version=\"1.0\" encoding=\"gb2312\"?>"));
    }
}

TEST_F(SearchPagingTest, RecordsKeepTheirFieldsAsProgramText) {
    FixHits(3);
    // The last argument true shows up as showup=true in the single request checked below.
    const std::string wrapped = FetchAllPages("MDS_QIKAN", Query, "@-xml", true).Records;
    XmlDocument doc;
    ASSERT_TRUE(doc.LoadXml(wrapped));
    const std::vector<XmlNode> recs = doc.SelectNodes(RecPagePath);
    ASSERT_EQ(recs.size(), 3u);
    for (const XmlNode& rec : recs) {
        // Each record keeps the full field count, so readers can address fields by position.
        EXPECT_EQ(rec.ChildCount(), static_cast<size_t>(standin::RecFieldCount));
        // Every position a reader addresses holds something.
        for (size_t position : {3u, 4u, 5u, 7u, 12u, 17u, 18u, 21u, 23u, 24u, 57u})
            EXPECT_FALSE(Trim(rec.Child(position).Text()).empty()) << position;
    }
    // Field 1 of a record must still hold Chinese text after wrapping.
    EXPECT_TRUE(HasDoubleByteChars(recs[0].Child(1).Text()));
    EXPECT_EQ(FieldOf(DataPath, "showup"), std::vector<std::string>{"true"});
}

TEST_F(SearchPagingTest, NothingFoundIsCompleteAndAFailedFirstPageIsNot) {
    StatusCapture sink;
    // With zero hits only the first page is asked, and the empty result still counts as complete
    // and reports no failure.
    FixHits(0);
    FetchedPages fetched = FetchAllPages("mds_qikan", Query, "@-xml", false);
    EXPECT_EQ(fetched.Records, "");
    EXPECT_TRUE(fetched.Complete);
    EXPECT_EQ(service.requestsTo(DataPath).size(), 1u);
    EXPECT_TRUE(sink.Texts(StatusKind::Failure).empty());

    // Nothing listens on port 1 of the loopback address, and MaxErrCount 0 keeps the failed first
    // page to a single try.
    ServiceHost.Set("127.0.0.1:1");
    MaxErrCount = 0;
    fetched = FetchAllPages("mds_qikan", Query, "@-xml", false);
    EXPECT_EQ(fetched.Records, "");
    EXPECT_FALSE(fetched.Complete);
    EXPECT_EQ(fetched.PagesFailed, 1);
    EXPECT_TRUE(sink.Has(StatusKind::Failure, "数据获取不完整"));
}

TEST_F(SearchPagingTest, AFailedPageMakesTheResultSaySo) {
    // The second page is an error page; the first and the third still count.
    service.handle(DataPath, [](const ServiceRequest& request) {
        // With 401 hits, page 2 holds positions 200..399, so losing it leaves 0..199 from page 0
        // and 400 from page 3.
        if (request.field("pageno") == "2") {
            ServiceReply reply;
            reply.body = "<html><body>Server busy</body></html>";
            return reply;
        }
        return standin::DataFactoryReplyWithHits(request, 401);
    });
    StatusCapture sink;
    FetchedPages fetched = FetchAllPages("mds_qikan", Query, "@-xml", false);
    std::vector<int> expected = Range(0, 200);
    expected.push_back(400);
    EXPECT_EQ(RecordIds(fetched.Records), ExpectedIds(expected));
    EXPECT_FALSE(fetched.Complete);
    EXPECT_EQ(fetched.PagesWanted, 3);
    EXPECT_EQ(fetched.PagesFetched, 2);
    EXPECT_EQ(fetched.PagesFailed, 1);
    EXPECT_NE(fetched.Failure, "");
    // The failure reaches the sink once, with the same text the result carries.
    EXPECT_EQ(sink.Texts(StatusKind::Failure), std::vector<std::string>{fetched.Failure});

    // A first page without its hit count: only that page is used.
    service.handle(DataPath, [](const ServiceRequest& request) {
        ServiceReply reply = standin::DataFactoryReplyWithHits(request, 401);
        // Renaming the meta hides the hit count, so the fetch cannot know that more pages exist.
        reply.body = ReplaceFirst(reply.body, "TotalHitRec", "Hits");
        return reply;
    });
    service.clearRequests();
    fetched = FetchAllPages("mds_qikan", Query, "@-xml", false);
    EXPECT_EQ(RecordIds(fetched.Records), ExpectedIds(Range(0, 200)));
    EXPECT_EQ(FieldOf(DataPath, "pageno"), std::vector<std::string>{"0"});

    // An answer that is no search answer at all gives nothing, and says so.
    AnswerAlways(DataPath, "<html><body>Server busy</body></html>");
    fetched = FetchAllPages("mds_qikan", Query, "@-xml", false);
    EXPECT_EQ(fetched.Records, "");
    EXPECT_FALSE(fetched.Complete);
}

// A first page claiming two thousand million hits: the fetch asks for the
// pages of MaxFetchedRecords only, and says that the result is cut.
TEST_F(SearchPagingTest, AnAbsurdHitCountIsCapped) {
    // Each reply holds a single record named after its page number, which keeps the huge fetch
    // cheap.
    service.handle(DataPath, [](const ServiceRequest& request) {
        ServiceReply reply;
        reply.body = standin::SearchHead("mds_qikan", 2000000000, 10000000) + "<REC><ID>R" +
                     request.field("pageno") + "</ID></REC>";
        return reply;
    });
    StatusCapture sink;
    const auto start = std::chrono::steady_clock::now();
    const FetchedPages fetched = FetchAllPages("mds_qikan", Query, "@-xml", false);
    // The time bound shows that the fetch stops at the cap and does not walk millions of pages.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(20));
    EXPECT_EQ(fetched.Hits, 2000000000);
    EXPECT_EQ(fetched.PagesWanted, MaxFetchedRecords / PageSize);
    EXPECT_EQ(service.requestsTo(DataPath).size(), static_cast<size_t>(fetched.PagesWanted));
    EXPECT_EQ(fetched.PagesFetched, fetched.PagesWanted);
    EXPECT_FALSE(fetched.Complete);
    EXPECT_TRUE(sink.Has(StatusKind::Failure, "只取前"));
}

TEST_F(SearchPagingTest, FailedPagesInARowEndTheFetch) {
    // Ten pages; from page 3 on the service fails every request.
    service.handle(DataPath, [](const ServiceRequest& request) {
        // 2000 hits make ten pages; every page from 3 on answers HTTP 500.
        if (StrToIntDef(request.field("pageno"), 0) >= 3) {
            ServiceReply reply;
            reply.status = 500;
            return reply;
        }
        return standin::DataFactoryReplyWithHits(request, 2000);
    });
    MaxErrCount = 0;
    StatusCapture sink;
    const FetchedPages fetched = FetchAllPages("mds_qikan", Query, "@-xml", false);
    std::vector<std::string> asked;
    // Retries of one page appear as adjacent repeated pageno values; collapsing them leaves the
    // order of distinct pages.
    for (const std::string& page : FieldOf(DataPath, "pageno"))
        if (asked.empty() || asked.back() != page)
            asked.push_back(page);
    // Pages 3, 4 and 5 fail in a row and page 6 is never asked, so these three failures equal
    // MaxConsecutiveFailedPages.
    EXPECT_EQ(asked, (std::vector<std::string>{"0", "2", "3", "4", "5"}));
    // Only pages 0 and 2 deliver, which gives positions 0..399.
    EXPECT_EQ(RecordIds(fetched.Records), ExpectedIds(Range(0, 400)));
    EXPECT_EQ(fetched.PagesWanted, 10);
    EXPECT_EQ(fetched.PagesFetched, 2);
    EXPECT_EQ(fetched.PagesFailed, MaxConsecutiveFailedPages);
    EXPECT_FALSE(fetched.Complete);
    EXPECT_TRUE(sink.Has(StatusKind::Failure, "取到2页"));
}

TEST_F(SearchPagingTest, TheStopFlagEndsTheFetchWithoutAFailure) {
    FixHits(2000);
    std::atomic<bool> stop{false};
    service.handle(DataPath, [&](const ServiceRequest& request) {
        // The flag is raised while page 3 is being served, before the fetch has read that page's
        // answer.
        if (request.field("pageno") == "3")
            stop = true; // the user stops while the third page is on its way
        return standin::DataFactoryReplyWithHits(request, 2000);
    });
    StatusCapture sink;
    const FetchedPages fetched =
        FetchAllPages("mds_qikan", Query, "@-xml", false, [&] { return stop.load(); });
    EXPECT_TRUE(fetched.Stopped);
    EXPECT_FALSE(fetched.Complete);
    // Pages 0, 2 and 3 are asked, and the bound allows at most one request after the one that
    // raised the flag.
    EXPECT_LE(service.requestsTo(DataPath).size(), 4u);
    EXPECT_TRUE(sink.Texts(StatusKind::Failure).empty());
}

} // namespace
} // namespace korim
