// The window's MHT save: it ends later on the UI thread, and a save whose
// page does not come within its limit ends as failed and leaves the earlier
// archive as it was.
#include "app/reports/PageArchive.h"
#include "platform/Files.h"
#include "platform/gui/Browser.h"
#include "tests/app/AppFixture.h"
#include "tests/support/gui/QtTestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <optional>
#include <string>
#include <utility>

namespace korim {
namespace {

using test::PumpQtFor;
using test::PumpQtUntil;

class PageArchiveTest : public test::AppFixture {
protected:
    bool Show(WebBrowser& browser, const std::string& location) {
        bool ended = false;
        browser.OnNextLoadEnd([&](bool) { ended = true; });
        browser.Navigate(location);
        return PumpQtUntil([&] { return ended; }) && browser.LastLoadOk();
    }

    test::TempDir dir;
    const std::string target = dir.path() + "报告.mht";
};

TEST_F(PageArchiveTest, TheSaveEndsLaterOnTheUiThreadWithTheArchiveWritten) {
    ASSERT_TRUE(WriteFileBytes(dir.path() + "page.htm", "<html><body>趋势 2024</body></html>"));
    WebBrowser browser;
    ASSERT_TRUE(Show(browser, dir.path() + "page.htm"));
    std::optional<bool> saved;
    SaveShownPageAsMht(
        browser, target, [&](const MhtSaveResult& result) { saved = result.saved; }, 60000);
    EXPECT_FALSE(saved.has_value()) << "the window is not held up by the save";
    ASSERT_TRUE(PumpQtUntil([&] { return saved.has_value(); }));
    EXPECT_TRUE(*saved);
    EXPECT_NE(ReadFileBytes(target).value_or("").find("MIME-Version"), std::string::npos);

    // Nothing shown: nothing saved, and the caller hears so at once.
    WebBrowser empty;
    std::optional<bool> emptySaved;
    SaveShownPageAsMht(
        empty, dir.path() + "empty.mht",
        [&](const MhtSaveResult& result) { emptySaved = result.saved; }, 60000);
    EXPECT_EQ(emptySaved, std::optional<bool>(false));
    EXPECT_FALSE(FileExists(dir.path() + "empty.mht"));
}

TEST_F(PageArchiveTest, ASaveWhosePageDoesNotComeInTimeFailsAndLeavesTheEarlierArchive) {
    // The page answers the browser at once, and the save only once let go.
    std::atomic<int> asked{0};
    std::promise<void> letGo;
    std::shared_future<void> released = letGo.get_future().share();
    // Let go however the test ends, so that the service can stop.
    struct Release {
        std::promise<void>& promise;
        bool done = false;
        void operator()() {
            if (!std::exchange(done, true))
                promise.set_value();
        }
        ~Release() { (*this)(); }
    } release{letGo};
    service.handle("/rpt/slow.htm", [&asked, released](const ServiceRequest&) {
        if (asked++ > 0)
            released.wait();
        ServiceReply reply;
        reply.body = "<html><body><img src=\"/rpt/chart.png\">slow</body></html>";
        reply.contentType = "text/html";
        return reply;
    });
    service.serveBytes("/rpt/chart.png", "\x89PNG\r\n\x1A\n", "image/png");
    WebBrowser browser;
    ASSERT_TRUE(Show(browser, url("/rpt/slow.htm")));
    ASSERT_TRUE(WriteFileBytes(target, "earlier archive"));
    const size_t chartsBefore = service.requestsTo("/rpt/chart.png").size();

    int ends = 0;
    std::optional<bool> saved;
    SaveShownPageAsMht(
        browser, target,
        [&](const MhtSaveResult& result) {
            ++ends;
            saved = result.saved;
        },
        200);
    ASSERT_TRUE(PumpQtUntil([&] { return saved.has_value(); }));
    EXPECT_FALSE(*saved);

    // The page arrives after all: the save, which gave up on it within its
    // limit, fetches nothing more, writes nothing and tells no one again.
    release();
    PumpQtFor(std::chrono::milliseconds(200));
    EXPECT_EQ(ends, 1);
    EXPECT_EQ(service.requestsTo("/rpt/chart.png").size(), chartsBefore);
    EXPECT_EQ(ReadFileBytes(target).value_or(""), "earlier archive");
}

// What an archive left out is told by what became of it: the pictures a host
// refused are no time-outs, and those never asked are neither.
TEST(MissingResourcesText, SaysWhatBecameOfWhatWasLeftOut) {
    const auto left = [](size_t missing, size_t refused, size_t overTime, size_t notAsked) {
        MhtSaveResult result;
        result.saved = true;
        result.missing.assign(missing, "http://host/chart.png");
        result.refused = refused;
        result.overTime = overTime;
        result.notAsked = notAsked;
        return MissingResourcesText(result);
    };
    EXPECT_EQ(left(0, 0, 0, 0), "");
    EXPECT_EQ(left(2, 0, 0, 0), "有2个图片或资源未能取得，未存入档案");
    EXPECT_EQ(left(17, 2, 0, 15),
              "有17个图片或资源未能取得，未存入档案"
              "（其中2个连接被拒绝或中断，15个因档案的取图时间已用完而未请求）");
    EXPECT_EQ(left(4, 1, 2, 0), "有4个图片或资源未能取得，未存入档案"
                                "（其中1个连接被拒绝或中断，2个在限定时间内未能取得）");
}

} // namespace
} // namespace korim
