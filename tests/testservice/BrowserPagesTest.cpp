// The stand-in's pages that the client only shows in its browsers: the home
// page's help and news list, and the news server's mini portal page.
#include "platform/Http.h"
#include "platform/Text.h"
#include "tests/support/ServiceFixture.h"
#include "testservice/HomeEndpoints.h"

#include <gtest/gtest.h>

#include <string>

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

} // namespace
} // namespace korim
