#pragma once
// The embedded browser. Pages the client writes are local files: they may show
// remote pictures but cannot read other local files, no page starts a download,
// and nothing is kept on disk between runs (one private profile per process).
// A page moves, or hands a web address to the desktop's browser (a link that
// asks for a new window), only where the person pressed a link.
#include "platform/StallLimit.h"

#include <QWebEngineView>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class QMenu;
class QWebEngineProfile;

namespace korim {

class TTimer;

// A page shown in a report browser is stopped when its load shows no sign of
// progress for PageStallLimitMs. A page that loads slowly but keeps going is
// not stopped, however long it takes. Why such a page was stopped, in the
// user's words:
inline constexpr const char* PageStallReason =
    "报告页面3分钟没有载入进展，已停止（页面的脚本可能没有结束）";
// A page read whole whose load waits only for what it takes from elsewhere
// (a picture whose host keeps it unanswered) is stopped after the same time,
// and stands without what it did not get: its load counts as ended well.
inline constexpr const char* PageResourcesStallReason =
    "报告页面的图片3分钟没有载入进展，已停止等待，页面保留";

// The profile every browser of the process uses.
QWebEngineProfile* BrowserProfile();

// The browsers follow the process's proxy: an empty host means direct access.
void ApplyBrowserProxy(const std::string& host, int port);

// The cookies the browsers hold that a request to the address would carry,
// "name=value" pairs joined by "; " (program text), longest paths first. The
// whole text, however long.
std::string BrowserCookies(const std::string& address);
// Removes every cookie of that name that a request to the address would carry.
void ClearBrowserCookie(const std::string& address, const std::string& name);

class WebBrowser : public QWebEngineView {
    Q_OBJECT
public:
    explicit WebBrowser(QWidget* parent = nullptr);

    // A local path (program text) or an "http:", "https:", "file:" or "about:"
    // address.
    void Navigate(const std::string& location);
    // Shows a page given as program text.
    void ShowHtml(const std::string& html);
    // Shows a page given as program text while the location's page is
    // awaited: the location is asked for once that page stands, since a load
    // begun at once would take its place before it was ever drawn; `standing`
    // is called then, just before. A Navigate or ShowHtml meanwhile comes
    // instead of both. The text comes on a new page of the browser: nothing
    // shown before, nor a load still under way, comes back in its place.
    void ShowWhileLoading(const std::string& html, const std::string& location,
                          std::function<void()> standing = {});
    // The address shown, program text; "" before the first navigation.
    std::string LocationURL() const;

    bool Loading() const { return loading_; }
    // Loads that ended so far, and how the last one ended.
    int LoadsEnded() const { return loadsEnded_; }
    bool LastLoadOk() const { return lastLoadOk_; }
    // Says now how many script dialogs of the page were answered without a
    // line of their own (the page says it by itself when a load ends or
    // starts).
    void TellRepeatedScriptDialogs();
    // Whether the page shown asked to move to the address and was refused:
    // the browser then tells the end of a load, aborted, under that address.
    bool RefusedMove(const QUrl& url) const;
    // Whether the load of the address was stopped with its page read whole,
    // waiting only for pictures their host held: the page stands, and the
    // browser tells the end of that load as stopped all the same.
    bool StoppedWithPageKept(const QUrl& url) const;
    // Runs fn once, when the load running now ends, or else the next one.
    void OnNextLoadEnd(std::function<void(bool ok)> fn);
    // The context menu, in Chinese, of what fits a page the client shows:
    // copying and selecting (cut and paste in a field of the page, the link's
    // address on a link). Nothing leaves the page shown (back, reload) or
    // saves or shows its source. The caller owns the menu.
    QMenu* CreatePageMenu();
    // From now on a load that makes no progress for ms of clock time is
    // stopped and told by LoadStalled (0: never). Progress is the load's own
    // progress or a page whose script answers and has more of itself
    // (elements, pictures, resources) than when last asked; a script that
    // never ends answers nothing.
    void SetStallLimit(int64_t ms);

protected:
    void contextMenuEvent(QContextMenuEvent* event) override;
    // The person's clicks and keys reach the page through a child of the
    // view: they are seen there, so that a link they follow is let through
    // where a page's own move is not.
    void childEvent(QChildEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

signals:
    void LoadEnded(bool ok);
    // The load running was stopped for want of progress; its end is told as
    // a failed one.
    void LoadStalled();

private:
    // Follows the ends of the loads of the page shown (set again with each
    // new page).
    void WatchPageEnds();
    void LoadFinished(bool ok);
    void LoadBegan();
    void WatchLoad();
    void Progressed();
    // Whether the load without progress waits only for what the page loads
    // from elsewhere: the page was read whole and answered the last look.
    bool OnlyResourcesHeld() const;

    bool loading_ = false;
    bool lastLoadOk_ = false;
    int loadsEnded_ = 0;
    std::vector<std::function<void(bool)>> onLoadEnd_;
    // Counts what the program asked to show, so that a location awaiting
    // its waiting page is left when something else was asked for since.
    uint64_t asked_ = 0;
    int64_t stallLimitMs_ = 0;
    TTimer* stallWatch_ = nullptr;
    // Counts loads, so that a late answer of an earlier page counts for none.
    uint64_t loadNumber_ = 0;
    uint64_t stalledLoad_ = UINT64_MAX;
    uint64_t lastProgress_ = 0;
    QString lastLook_;
    // When the last look was asked; when the page last answered one, for
    // which load, and whether its text was read whole then.
    uint64_t lookAskedAt_ = 0;
    // The address of the load StoppedWithPageKept names, while no other began.
    QUrl keptLoad_;
    uint64_t answeredAt_ = 0;
    uint64_t answeredLoad_ = UINT64_MAX;
    bool answeredParsed_ = false;
    // Gone with the browser's members, before its page: answers of the page
    // that come later touch nothing of it.
    std::shared_ptr<const bool> alive_ = std::make_shared<const bool>(true);
};

} // namespace korim
