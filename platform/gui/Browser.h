#pragma once
// The embedded browser. Pages the client writes are local files: they may show
// remote pictures but cannot read other local files, no page starts a download
// or hands an address to another program, and nothing is kept on disk between
// runs (one private profile per process).
#include <QWebEngineView>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class QMenu;
class QWebEngineProfile;

namespace korim {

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
    // Runs fn once, when the load running now ends, or else the next one.
    void OnNextLoadEnd(std::function<void(bool ok)> fn);
    // The context menu, in Chinese, of what fits a page the client shows:
    // copying and selecting (cut and paste in a field of the page, the link's
    // address on a link). Nothing leaves the page shown (back, reload) or
    // saves or shows its source. The caller owns the menu.
    QMenu* CreatePageMenu();

protected:
    void contextMenuEvent(QContextMenuEvent* event) override;

signals:
    void LoadEnded(bool ok);

private:
    void LoadFinished(bool ok);

    bool loading_ = false;
    bool lastLoadOk_ = false;
    int loadsEnded_ = 0;
    std::vector<std::function<void(bool)>> onLoadEnd_;
};

} // namespace korim
