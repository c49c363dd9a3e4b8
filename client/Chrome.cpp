/*
 * Holds the main window's fixed tables (page captions and banner buttons, page-switch rules, kind
 * tip pages) and answers lookups on them; page lookups clamp an out-of-range number to the nearest
 * page instead of failing. It also keeps a dragged window at its current height and minimum width.
 * It builds the service's http addresses from the host settings, which are read again at each
 * call.
 */
#include "client/Chrome.h"

#include "common/settings/Settings.h"
#include "platform/Text.h"

#include <algorithm>
#include <array>

namespace korim {

namespace {

// One entry per MainPage value, in enum order. The novelty start page has no banner button, which
// is why SelectedButtonPage maps it to the novelty report page.
constexpr std::array<MainPageInfo, MainPageCount> MainPages = {{
    {"首页", "HomeTBtn"},
    {"创新报告", "ChuangxinTBtn"},
    {"相似论文", "lunwenTBtn"},
    {"科技动态", "NewsTBtn"},
    {"辅助查新", nullptr},
    {"查新报告", "ChaxinTBtn"},
    {"学术搜索", "SouSuoTBtn"},
    {"我的关注", "GuanZhuTbtn"},
}};

// Indexed by MainPage like MainPages. Only the reports page gets a taller banner (128) and a hint
// height of 45; every other page leaves the hint as it is.
constexpr std::array<PageSwitchRule, MainPageCount> SwitchRules = {{
    {110, 0, LowerPaneRule::Close},
    {128, 45, LowerPaneRule::Keep},
    {110, 0, LowerPaneRule::CloseWhenShown},
    {110, 0, LowerPaneRule::CloseWhenShown},
    {110, 0, LowerPaneRule::CloseWhenShown},
    {110, 0, LowerPaneRule::KeepMarkShown},
    {110, 0, LowerPaneRule::PagesOnly},
    {110, 0, LowerPaneRule::PagesOnly},
}};

// Indexed by report-kind tab 0..5. KindTipPage returns nullptr outside that range rather than
// clamping.
constexpr std::array<const char*, 6> TipPages = {
    "tip/jigou.html", "tip/renwu.html", "tip/zhuti.html",
    "tip/jijin.html", "tip/xueke.html", "tip/zonghe.html",
};

// The host part of "host:port".
std::string HostOf(const std::string& hostAndPort) {
    // rfind takes the last colon, so "site:8080" gives "site"; a text without a colon comes back
    // whole.
    const size_t colon = hostAndPort.rfind(':');
    return colon == std::string::npos ? hostAndPort : hostAndPort.substr(0, colon);
}

bool MovesLeftSide(DragEdge edge) {
    return edge == DragEdge::Left || edge == DragEdge::TopLeft || edge == DragEdge::BottomLeft;
}

bool MovesRightSide(DragEdge edge) {
    return edge == DragEdge::Right || edge == DragEdge::TopRight || edge == DragEdge::BottomRight;
}

} // namespace

const MainPageInfo& MainPageAt(int page) {
    // The clamp makes -1 give the home page and 99 give PageWatch, so at never throws.
    return MainPages.at(static_cast<size_t>(std::clamp(page, 0, MainPageCount - 1)));
}

int SelectedButtonPage(int page) {
    return page == PageNoveltyStart ? PageNoveltyReport : page;
}

PageSwitchRule PageSwitchRuleFor(int page) {
    return SwitchRules.at(static_cast<size_t>(std::clamp(page, 0, MainPageCount - 1)));
}

const char* KindTipPage(int kindTab) {
    if (kindTab < 0 || kindTab >= static_cast<int>(TipPages.size()))
        return nullptr;
    return TipPages[static_cast<size_t>(kindTab)];
}

WindowRect ClampDraggedRect(WindowRect dragged, DragEdge edge, const WindowRect& current,
                            int minWidth) {
    // Copying the current top and bottom is what keeps any drag from changing the height.
    dragged.top = current.top;
    dragged.bottom = current.bottom;
    // Example: with minWidth 800, a Left drag to left 500 and right 1200 is 700 wide, so left
    // becomes 400 and the right side stays put.
    if (dragged.Width() < minWidth) {
        if (MovesLeftSide(edge))
            dragged.left = dragged.right - minWidth;
        else if (MovesRightSide(edge))
            dragged.right = dragged.left + minWidth;
    }
    return dragged;
}

int DragMinWidth(int startWidth) {
    // A window starting 900 wide keeps 900 as its minimum; one starting 1280 wide gets 1024.
    return std::min(DragWidthLimit, startWidth);
}

std::string SiteAddress(std::string_view path) {
    std::string address = "http://" + SiteHost.Get();
    if (path.empty() || path.front() != '/')
        address += '/';
    return address + std::string(path);
}

std::string NewsAddress() {
    return "http://" + NewsHost.Get() + "/";
}

std::string AcademicAddress() {
    std::string host = AcademicHost.Get();
    // Without an academic host, the site's host is reused with its port replaced: "site:8080"
    // gives "site:804".
    if (host.empty())
        host = HostOf(SiteHost.Get()) + ":804";
    return "http://" + host + "/index2.aspx";
}

} // namespace korim
