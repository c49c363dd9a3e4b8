#include "reportengine/sections/SearchThreads.h"

#include "common/text/TextHelpers.h"
#include "platform/Xml.h"
#include "tests/reportengine/SectionThreadFixture.h"
#include "testservice/SearchReplies.h"
#include "testservice/SectionReplies.h"
#include "testservice/SectionThreadReplies.h"

#include <algorithm>

namespace korim::test {
namespace {

const std::string Query = "(TI:锂离子电池)";

class SearchThreadsTest : public SectionThreadTest {
protected:
    // Defaults: page 0, five records per page, the shared query.
    std::shared_ptr<TThdRptSearchEh> Search(const std::shared_ptr<ReportRun>& run,
                                            const std::string& code, const std::string& dbType,
                                            const std::string& fmtType,
                                            const std::string& query = Query, int pageno = 0,
                                            int pagerecno = 5) {
        return TSectionThread::Launch<TThdRptSearchEh>(
            run, SearchLikeRow(code, "1", dbType, fmtType, pageno, pagerecno, false), query, "req");
    }
    // MetaLiveType in the type column, format type "0", and page 1 of one record: the section
    // needs only the total.
    std::shared_ptr<TThdRptSearchEh> Count(const std::shared_ptr<ReportRun>& run,
                                           const std::string& code, const std::string& dbType,
                                           const std::string& query = Query) {
        return TSectionThread::Launch<TThdRptSearchEh>(
            run, SearchLikeRow(code, MetaLiveType, dbType, "0", 1, 1, false), query, "req");
    }
};

TEST_F(SearchThreadsTest, SearchSectionStoresItsListAndItsDocumentsByFormat) {
    struct Case {
        const char* format;
        const char* fmtType;
        const char* separator; // in front of q= in the record links
        const char* extension; // of the section document; "" for none
    };
    const Case cases[] = {{FormatHtmlFlash, "1", "&q=", ".htm"},
                          {FormatWord, "11", "&amp;q=", ".doc"},
                          {FormatHtmlPictures, "1", "&q=", ""}};
    const std::string title = "完成专利_最新专利内容下载";
    // Each format runs in a fresh folder set as the window's temp path, so one case's documents
    // never count in another.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.format);
        TempDir folder;
        window_->WinTmpPath.Set(folder.path());
        const std::shared_ptr<ReportRun> run = Start(ReportKind::Topic, c.format);
        Search(run, "k4.1.5", "105", c.fmtType);
        WaitForEnds(*run, 1);

        const std::string content = run->State().Content("k4.1.5");
        // Word output escapes the ampersand before q= in record links; the other formats leave it
        // bare.
        EXPECT_NE(content.find(std::string("R.aspx?src=C77") + c.separator + "R1"),
                  std::string::npos)
            << content.substr(0, 400);
        // Records are reached only through the R.aspx?src= link form.
        EXPECT_EQ(content.find("aspx?q="), std::string::npos);
        EXPECT_EQ(run->State().Request("k4.1.5"),
                  "k4.1.5##105##" + std::string(c.fmtType) + "##" + Query + "##1##1##true");

        const std::vector<std::string> documents = Documents(folder, title);
        if (*c.extension) {
            ASSERT_EQ(documents.size(), 1u);
            EXPECT_TRUE(documents[0].ends_with(c.extension));
            EXPECT_TRUE(RowReady(*run, "k4.1.5"));
            // GridRow is one-based while the preview list is zero-based, hence the minus one.
            EXPECT_EQ(run->PreviewFileList.Get(GridRow(*run, "k4.1.5") - 1), documents[0]);
        } else {
            EXPECT_EQ(AllDocuments(folder), 0u);
        }
    }
    // The request as the section asked it.
    EXPECT_EQ(FieldOf(DataPath, "pagerecno").back(), "5");
    EXPECT_EQ(FieldOf(DataPath, "showup").back(), "false");
}

TEST_F(SearchThreadsTest, CountSectionsStoreTheTotalOfTheirDatabase) {
    const std::shared_ptr<ReportRun> run = Start(ReportKind::Topic, FormatHtmlFlash);
    const std::string utf8 = Utf8Encode(Query);
    const int theses = standin::SearchHitCount(utf8, "102");
    const int patents = standin::SearchHitCount(utf8, "105");
    // A nonzero total rules out a stored "0" matching by chance.
    ASSERT_GT(theses, 0);
    ASSERT_GT(patents, 0);
    Count(run, "k2.1.2", "102");
    Count(run, "k2.1.5", "105");
    // The third count gets a query of spaces only.
    Count(run, "k2.1.6", "106", "   ");
    WaitForEnds(*run, 3);

    EXPECT_EQ(run->State().Content("k2.1.2"), IntToStr(theses));
    // Patents are counted over "313", which asks the patent database "105".
    EXPECT_EQ(run->State().Content("k2.1.5"), IntToStr(patents));
    // The stored line names "313" although the endpoint was asked for "105", as the sorted list
    // below confirms.
    EXPECT_EQ(run->State().Request("k2.1.5"), "k2.1.5##313##0##" + Query + "##1##1##true");
    // A blank expression counts nothing and asks nothing.
    EXPECT_EQ(run->State().Content("k2.1.6"), "0");
    // The blank query is still recorded as given.
    EXPECT_EQ(run->State().Request("k2.1.6"), "k2.1.6##106##0##   ##1##1##true");
    // The two counts run side by side: their requests come in either order.
    std::vector<std::string> asked = FieldOf(DataPath, "dbType");
    std::sort(asked.begin(), asked.end());
    // Only two requests: the blank expression asked nothing.
    EXPECT_EQ(asked, (std::vector<std::string>{"102", "105"}));
    // Count searches go out with type "2".
    EXPECT_EQ(FieldOf(DataPath, "type"), (std::vector<std::string>{"2", "2"}));
    // The counts are no triggers: no documents.
    EXPECT_EQ(AllDocuments(folder_), 0u);
}

TEST_F(SearchThreadsTest, CountAnswersWithoutATotalStoreZero) {
    struct Case {
        const char* body;
        const char* stored;
    };
    // The total comes from TotalHitRec only when DbnameCount lists databases: "none" stores 0 even
    // with TotalHitRec 1, and an empty body stores 0.
    const Case cases[] = {
        {"<meta name=\"TotalHitRec\" content=\"12\">\n"
         "<meta name=\"DbnameCount\" content=\"MDS_A=7,MDS_B=5,\">",
         "12"},
        {"<meta name=\"TotalHitRec\" content=\"1\">\n<meta name=\"DbnameCount\" content=\"none\">",
         "0"},
        {"", "0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.body);
        // By value: the stand-in's threads must not read the test's stack.
        service.handle(DataPath, [body = std::string(c.body)](const ServiceRequest&) {
            ServiceReply reply;
            reply.body = body;
            return reply;
        });
        const std::shared_ptr<ReportRun> run = Start(ReportKind::Topic, FormatHtmlFlash);
        Count(run, "k2.1.1", "204");
        WaitForEnds(*run, 1);
        EXPECT_EQ(run->State().Content("k2.1.1"), c.stored);
    }
}

TEST_F(SearchThreadsTest, EmptyExpressionStoresAnEmptySearch) {
    const std::shared_ptr<ReportRun> run = Start(ReportKind::Topic, FormatHtmlFlash);
    // An empty query string for a list search.
    Search(run, "k5.1", "107", "1", "");
    WaitForEnds(*run, 1);
    // One empty line is stored, and no request reaches the endpoint.
    EXPECT_EQ(ContentLines(*run, "k5.1"), 1);
    EXPECT_EQ(run->State().Content("k5.1"), "");
    EXPECT_TRUE(service.requestsTo(DataPath).empty());
    // Its document shows the empty block.
    EXPECT_EQ(Documents("完成主题相关国家法律法规及标准_国家法律法规内容下载").size(), 1u);
}

TEST_F(SearchThreadsTest, AllPagesFetchStoresOneRecordList) {
    service.handle(DataPath, [](const ServiceRequest& request) {
        return standin::SectionThreadSearchReplyWith(request, 7, 3);
    });
    const std::shared_ptr<ReportRun> run = Start(ReportKind::Topic, FormatHtmlFlash);
    Search(run, "k3.1.6", "204", "0", Query, 0, AllPagesRecNo);
    WaitForEnds(*run, 1);

    EXPECT_EQ(FieldOf(DataPath, "pageno"), (std::vector<std::string>{"1", "2", "3"}));
    // AllPagesRecNo goes out as 4998 records per page on every request.
    EXPECT_EQ(FieldOf(DataPath, "pagerecno"), (std::vector<std::string>{"4998", "4998", "4998"}));
    const std::string content = run->State().Content("k3.1.6");
    // The three pages are merged under a single root element rather than concatenated.
    EXPECT_EQ(CountSubstr(content, "<Quillorbent>"), 1);
    EXPECT_EQ(CountSubstr(content, "</Quillorbent>"), 1);
    XmlDocument xml;
    // Stored content may carry text before the XML declaration, so parsing starts there.
    ASSERT_TRUE(xml.LoadXml(content.substr(content.find("<?xml")))) << xml.ErrorText();
    std::vector<std::string> ids;
    for (const XmlNode& rec : xml.SelectNodes("Quillorbent/Searchset/REC"))
        ids.push_back(rec.Child(0).Text());
    EXPECT_EQ(ids, (std::vector<std::string>{"R1", "R2", "R3", "R4", "R5", "R6", "R7"}));
}

TEST_F(SearchThreadsTest, HitCountThreadStoresTheTotalWithoutDocuments) {
    const std::shared_ptr<ReportRun> run = Start(ReportKind::Person, FormatWord);
    const int hits = standin::SearchHitCount(Utf8Encode(Query), "204");
    ASSERT_GT(hits, 0);
    // TThdRptSearch takes the code, database, format type and query directly instead of a grid
    // row.
    TSectionThread::Launch<TThdRptSearch>(run, "p3.1.1", "204", "0", Query, "req");
    WaitForEnds(*run, 1);
    EXPECT_EQ(run->State().Content("p3.1.1"), IntToStr(hits));
    EXPECT_EQ(run->State().Request("p3.1.1"), "p3.1.1##204##0##" + Query + "##1##1##true");
    // The hit count goes out with type "1", page 0, one record, and showup "true".
    EXPECT_EQ(FieldOf(DataPath, "type"), (std::vector<std::string>{"1"}));
    EXPECT_EQ(FieldOf(DataPath, "pageno"), (std::vector<std::string>{"0"}));
    EXPECT_EQ(FieldOf(DataPath, "pagerecno"), (std::vector<std::string>{"1"}));
    EXPECT_EQ(FieldOf(DataPath, "showup"), (std::vector<std::string>{"true"}));
    EXPECT_EQ(AllDocuments(folder_), 0u);
    // The row is not marked ready, just as no document is written.
    EXPECT_FALSE(RowReady(*run, "p3.1.1"));
}

} // namespace
} // namespace korim::test
