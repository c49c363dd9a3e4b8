#pragma once
// The main window's chrome as data and plain functions: the main pages and
// their banner buttons, what a page switch does to the banner and the lower
// pane, the kind tip pages, the drag-size rule and the service's addresses.
#include <string>
#include <string_view>

namespace korim {

enum MainPage {
    PageHome = 0,
    PageReports = 1,
    PageSimilarPapers = 2,
    PageNews = 3,
    PageNoveltyStart = 4,
    PageNoveltyReport = 5,
    PageAcademic = 6,
    PageWatch = 7,
    MainPageCount = 8
};

struct MainPageInfo {
    const char* caption;
    const char* button; // its banner button; nullptr for none
};
const MainPageInfo& MainPageAt(int page);
// The page whose banner button shows selected while the page is shown (the
// novelty start page has none and selects the novelty button).
int SelectedButtonPage(int page);

// What a page switch does to the lower pane below the pages.
enum class LowerPaneRule {
    Close,          // closed
    Keep,           // as it is
    CloseWhenShown, // closed when it has any room
    KeepMarkShown,  // as it is, and counted as shown
    PagesOnly,      // the pages get all the room
};
struct PageSwitchRule {
    int bannerHeight;
    int hintHeight; // 0: as it is
    LowerPaneRule lowerPane;
};
PageSwitchRule PageSwitchRuleFor(int page);

// The tip page of a report-kind tab ("tip/jigou.html" ...); nullptr outside 0..5.
const char* KindTipPage(int kindTab);

// Dragging an edge never changes the height, and the width never goes below
// minWidth: a left edge then moves the left side, a right edge the right side.
enum class DragEdge { Left, Right, Top, Bottom, TopLeft, TopRight, BottomLeft, BottomRight };
struct WindowRect {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
    int Width() const { return right - left; }
    bool operator==(const WindowRect&) const = default;
};
inline constexpr int DragWidthLimit = 1024;
WindowRect ClampDraggedRect(WindowRect dragged, DragEdge edge, const WindowRect& current,
                            int minWidth);
// The drag limit 1024, or the start width when the window starts narrower.
int DragMinWidth(int startWidth);

// The restored window's place and size after "向下还原".
inline constexpr WindowRect RestoredBounds{180, 100, 180 + 1024, 100 + 614};

// Addresses of the service's site (SiteHost), of the news server (NewsHost:
// the home page's news list and the mini portal) and of the academic search
// server (AcademicHost; without one, the site's host on port 804).
std::string SiteAddress(std::string_view path);
std::string NewsAddress();
std::string AcademicAddress();

} // namespace korim
