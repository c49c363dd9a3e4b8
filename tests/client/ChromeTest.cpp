/*
 * Checks the window-chrome helpers against fixed tables: how a dragged window rectangle is
 * clamped, which layout rule and highlighted button each main page gets, and how tip pages and
 * service addresses are built from the host settings. Each table row goes through the helper and
 * is compared whole, with the row's inputs streamed into the failure message.
 */
#include "client/Chrome.h"
#include "common/settings/Settings.h"
#include "tests/support/ScopedSettings.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace korim {
namespace {

TEST(Chrome, DraggingKeepsTheHeightAndAMinimumWidth) {
    // The starting window is 1100 wide and 614 high, and every expected result keeps top 50 and
    // bottom 664, whichever edge moved.
    const WindowRect current{100, 50, 100 + 1100, 50 + 614};
    struct Case {
        DragEdge edge;
        WindowRect dragged;
        WindowRect result;
    };
    // With this limit the narrowest result is 1024 wide. A left drag to 300..1200 is only 900
    // wide, so the left side goes to 1200 - 1024 = 176. A right drag keeps the left side and puts
    // the right one at 100 + 1024.
    const std::vector<Case> cases = {
        // The right edge to a width of 900: the right side moves out to 1024.
        {DragEdge::Right, {100, 50, 1000, 664}, {100, 50, 1124, 664}},
        {DragEdge::BottomRight, {100, 50, 1000, 700}, {100, 50, 1124, 664}},
        // A left edge moves the left side.
        {DragEdge::Left, {300, 50, 1200, 664}, {176, 50, 1200, 664}},
        {DragEdge::TopLeft, {300, 10, 1200, 664}, {176, 50, 1200, 664}},
        // Wide enough: only the height is kept.
        {DragEdge::Right, {100, 50, 1300, 700}, {100, 50, 1300, 664}},
        // Top and bottom edges change nothing.
        {DragEdge::Bottom, {100, 50, 1200, 800}, {100, 50, 1200, 664}},
        {DragEdge::Top, {100, 10, 1200, 664}, {100, 50, 1200, 664}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ClampDraggedRect(c.dragged, c.edge, current, DragWidthLimit), c.result)
            << static_cast<int>(c.edge) << " " << c.dragged.left << "-" << c.dragged.right;

    // A window that started narrower on a small screen may stay that narrow.
    EXPECT_EQ(DragMinWidth(1000), 1000);
    EXPECT_EQ(DragMinWidth(600), 600);
    EXPECT_EQ(DragMinWidth(1280), 1024);
    // Here the limit is 600, so a right drag to 500 is widened back to the 600 the window had.
    EXPECT_EQ(ClampDraggedRect({0, 0, 500, 360}, DragEdge::Right, {0, 0, 600, 360}, 600).Width(),
              600);
}

TEST(Chrome, PageSwitchRules) {
    struct Case {
        int page;
        int banner;
        LowerPaneRule lower;
        int selectedButtonPage;
        const char* button;
    };
    // Only the reports page has the taller banner (128) and a hint height of its own. The novelty
    // start page has no button of its own and highlights the novelty report page's button.
    const std::vector<Case> cases = {
        {PageHome, 110, LowerPaneRule::Close, PageHome, "HomeTBtn"},
        {PageReports, 128, LowerPaneRule::Keep, PageReports, "ChuangxinTBtn"},
        {PageSimilarPapers, 110, LowerPaneRule::CloseWhenShown, PageSimilarPapers, "lunwenTBtn"},
        {PageNews, 110, LowerPaneRule::CloseWhenShown, PageNews, "NewsTBtn"},
        {PageNoveltyStart, 110, LowerPaneRule::CloseWhenShown, PageNoveltyReport, nullptr},
        {PageNoveltyReport, 110, LowerPaneRule::KeepMarkShown, PageNoveltyReport, "ChaxinTBtn"},
        {PageAcademic, 110, LowerPaneRule::PagesOnly, PageAcademic, "SouSuoTBtn"},
        {PageWatch, 110, LowerPaneRule::PagesOnly, PageWatch, "GuanZhuTbtn"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(PageSwitchRuleFor(c.page).bannerHeight, c.banner) << c.page;
        EXPECT_EQ(PageSwitchRuleFor(c.page).lowerPane, c.lower) << c.page;
        EXPECT_EQ(SelectedButtonPage(c.page), c.selectedButtonPage) << c.page;
        EXPECT_STREQ(MainPageAt(c.page).button, c.button) << c.page;
    }
    EXPECT_EQ(PageSwitchRuleFor(PageReports).hintHeight, 45);
}

TEST(Chrome, TipPagesAndAddresses) {
    const std::vector<std::string> tips = {"tip/jigou.html", "tip/renwu.html", "tip/zhuti.html",
                                           "tip/jijin.html", "tip/xueke.html", "tip/zonghe.html"};
    for (int kind = 0; kind < 6; ++kind)
        EXPECT_EQ(KindTipPage(kind), tips[static_cast<size_t>(kind)]);
    // Kinds outside 0..5 give no page at all rather than an empty name.
    EXPECT_EQ(KindTipPage(-1), nullptr);
    EXPECT_EQ(KindTipPage(6), nullptr);

    test::ScopedSettings settings;
    SiteHost.Set("site.example:8080");
    NewsHost.Set("news.example:91");
    EXPECT_EQ(SiteAddress("/help/"), "http://site.example:8080/help/");
    // A path without a leading slash gets one between the host and the path.
    EXPECT_EQ(SiteAddress("tip/jijin.html"), "http://site.example:8080/tip/jijin.html");
    EXPECT_EQ(NewsAddress(), "http://news.example:91/");
    // With no academic host set, the address takes the site host's name with port 804 and the page
    // /index2.aspx.
    EXPECT_EQ(AcademicAddress(), "http://site.example:804/index2.aspx");
    // The setting, where one is given, like every other host.
    AcademicHost.Set("127.0.0.1:8741");
    EXPECT_EQ(AcademicAddress(), "http://127.0.0.1:8741/index2.aspx");
}

} // namespace
} // namespace korim
