// The stand-in's pages that the client only shows in its browsers: the home
// page's help and news list, the news server's mini portal and start page,
// the academic search, the network pages, the search page of the reports'
// count links and the novelty result lists.
#include "platform/Http.h"
#include "platform/Text.h"
#include "tests/support/ServiceFixture.h"
#include "testservice/HomeEndpoints.h"
#include "testservice/NoveltyReplies.h"
#include "testservice/SearchReplies.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace korim {
namespace {

class BrowserPagesTest : public test::ServiceFixture {
protected:
    // The page as program text.
    std::string Page(const std::string& path) {
        HttpClient client;
        client.SetReadTimeout(5000);
        return Utf8Decode(client.Get(url(path)));
    }
};

TEST_F(BrowserPagesTest, HelpAndNewsListAreSmallPages) {
    EXPECT_NE(Page("/home_help.htm").find("<title>操作说明</title>"), std::string::npos);
    EXPECT_NE(Page("/home_newslist.aspx").find("<title>前沿科技</title>"), std::string::npos);
}

TEST_F(BrowserPagesTest, TheMiniPortalGreetsTheUserItWasAskedFor) {
    // The client sends the name in UTF-8, percent-encoded.
    const std::string page =
        Page(std::string(standin::MiniPortalPath) + "?uname=%E6%9D%8E%20%E6%98%8E");
    EXPECT_NE(page.find("<title>迷你门户</title>"), std::string::npos);
    EXPECT_NE(page.find("<h3>" + standin::MiniPortalGreeting("李 明") + "</h3>"), std::string::npos)
        << page;
    // A name is text on the page, never markup.
    const std::string marked = Page(std::string(standin::MiniPortalPath) + "?uname=%3Cb%3Ex");
    EXPECT_EQ(marked.find("<b>x"), std::string::npos);
    EXPECT_NE(marked.find("&lt;b&gt;x"), std::string::npos);
}

// The news server's start page ("科技动态") lists articles that open.
TEST_F(BrowserPagesTest, TheNewsStartPageListsArticlesThatOpen) {
    const std::string start = Page("/");
    EXPECT_NE(start.find("<title>科技动态</title>"), std::string::npos) << start;
    const size_t link = start.find("href=\"/news/item.aspx?id=1\">");
    ASSERT_NE(link, std::string::npos) << start;
    const size_t title = link + std::string("href=\"/news/item.aspx?id=1\">").size();
    const std::string first = start.substr(title, start.find("</a>", title) - title);
    EXPECT_NE(Page("/news/item.aspx?id=1").find("<h2>" + first + "</h2>"), std::string::npos);
    HttpClient client;
    EXPECT_THROW(client.Get(url("/news/item.aspx?id=99")), std::exception);
}

// The academic search: a form, and for words the hits a search of the
// journals gives, the words shown as text.
TEST_F(BrowserPagesTest, TheAcademicSearchAnswersItsForm) {
    const std::string empty = Page("/index2.aspx");
    EXPECT_NE(empty.find("<title>学术搜索</title>"), std::string::npos);
    EXPECT_NE(empty.find("<form action=\"/index2.aspx\""), std::string::npos);
    const std::string query = Utf8Encode("储能<b>");
    const std::string found = Page("/index2.aspx?q=%E5%82%A8%E8%83%BD%3Cb%3E");
    EXPECT_NE(
        found.find("找到 " + std::to_string(standin::SearchHitCount(query, "204")) + " 条结果"),
        std::string::npos)
        << found;
    EXPECT_NE(found.find("value=\"储能&lt;b&gt;\""), std::string::npos) << found;
    EXPECT_EQ(found.find("<b>"), std::string::npos);
}

// Where a report's count links lead: a page that names the query, as text.
TEST_F(BrowserPagesTest, TheSearchLinkPageNamesItsQuery) {
    // As the reports write it: the query in UTF-8, form-encoded.
    const std::string page = Page("/s/R.aspx?src=1001&c=101&q=K%3D%E5%82%A8%E8%83%BD+%3Cb%3E");
    EXPECT_NE(page.find("<title>检索结果</title>"), std::string::npos) << page;
    EXPECT_NE(page.find("检索式：K=储能 &lt;b&gt;"), std::string::npos) << page;
    EXPECT_NE(page.find("101"), std::string::npos) << page;
    EXPECT_EQ(page.find("<b>"), std::string::npos);
}

// The network pages a report's frames show: the organisation or person at
// the centre with eight partners.
TEST_F(BrowserPagesTest, TheNetworkPagesDrawTheirCentreAndPartners) {
    struct Case {
        const char* name;
        std::string path;
        std::string centre;
    };
    const std::vector<Case> cases = {
        {"organisation", "/zz/FlashIndexOrg.aspx?peopleOrg=%E6%B8%85%E5%8D%8E%E5%A4%A7%E5%AD%A6",
         "清华大学"},
        {"person", "/zz/FlashIndexNew.aspx?peopleName=%E6%9D%8E%E6%98%8E&peopleOrg=%3Cx%3E",
         "李明"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string page = Page(c.path);
        EXPECT_NE(page.find("<svg"), std::string::npos) << page;
        EXPECT_NE(page.find(">" + c.centre + "</text>"), std::string::npos) << page;
        EXPECT_EQ(FindAll(page, "<circle").size(), 9u);
        EXPECT_EQ(page.find("<x>"), std::string::npos);
    }
}

// The novelty search's records: the title a result page lists for a record
// is the title the record fetch returns for its identifier, the report's.
TEST_F(BrowserPagesTest, TickedNoveltyRecordsKeepTheirListedTitles) {
    const std::string page = Page("/cx/chaxin.aspx?q=lithium&ac=204,102&n=3");
    int listed = 0;
    for (const char* code : {"204", "102"}) {
        for (int n = 1; n <= 3; ++n) {
            const std::string id =
                standin::NoveltyRecordId(code, standin::NoveltyStrategyKey("lithium"), n);
            const std::string title = Utf8Decode(standin::NoveltyRecordTitle(id));
            if (page.find("value=\"" + id + "\"> " + title + "</label>") == std::string::npos)
                continue;
            ++listed;
            const std::string record = Utf8Decode(standin::NoveltyRecordWordml(code, id));
            EXPECT_NE(record.find("<![CDATA[" + title), std::string::npos) << record;
            EXPECT_EQ(record.find(id), std::string::npos) << record;
        }
    }
    EXPECT_GT(listed, 2) << page;
    // The titles of one list differ.
    EXPECT_NE(standin::NoveltyRecordTitle(standin::NoveltyRecordId("204", "7", 1)),
              standin::NoveltyRecordTitle(standin::NoveltyRecordId("204", "7", 2)));
}

} // namespace
} // namespace korim
