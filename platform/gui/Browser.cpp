#include "platform/gui/Browser.h"

#include "platform/Clock.h"
#include "platform/Files.h"
#include "platform/StatusSink.h"
#include "platform/Text.h"
#include "platform/UserPrompts.h"
#include "platform/gui/ClockTimer.h"
#include "platform/gui/DesktopOpen.h"
#include "platform/gui/ExceptionSafe.h"
#include "platform/gui/QtText.h"

#include <QChildEvent>
#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QDateTime>
#include <QMenu>
#include <QNetworkCookie>
#include <QNetworkProxy>
#include <QSet>
#include <QUrl>
#include <QWebEngineContextMenuRequest>
#include <QWebEngineCookieStore>
#include <QWebEngineDownloadRequest>
#include <QWebEngineLoadingInfo>
#include <QWebEngineNewWindowRequest>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineScript>
#include <QWebEngineSettings>
#include <QWebEngineUrlRequestInfo>
#include <QWebEngineUrlRequestInterceptor>

#include <algorithm>
#include <optional>
#include <utility>

namespace korim {

namespace {

// No page starts a download.
void DownloadRequested(QWebEngineDownloadRequest* download) {
    download->cancel();
}

// What the profile's cookie store holds, kept from its change signals: the
// store itself answers only asynchronously. UI thread only.
std::vector<QNetworkCookie>& KnownCookies() {
    static std::vector<QNetworkCookie> cookies;
    return cookies;
}

void ForgetCookie(const QNetworkCookie& cookie) {
    std::erase_if(KnownCookies(),
                  [&](const QNetworkCookie& known) { return known.hasSameIdentifier(cookie); });
}

bool DomainMatches(const QString& host, QString domain) {
    if (domain.startsWith(QLatin1Char('.')))
        domain.remove(0, 1);
    return host.compare(domain, Qt::CaseInsensitive) == 0 ||
           host.endsWith(QLatin1Char('.') + domain, Qt::CaseInsensitive);
}

bool PathMatches(const QString& path, const QString& cookiePath) {
    if (cookiePath.isEmpty() || path == cookiePath)
        return true;
    return path.startsWith(cookiePath) && (cookiePath.endsWith(QLatin1Char('/')) ||
                                           path.at(cookiePath.size()) == QLatin1Char('/'));
}

// The cookies a request to the address carries, longest paths first.
std::vector<QNetworkCookie> CookiesFor(const std::string& address) {
    const QUrl url(ToQString(Trim(address)));
    const QString path = url.path().isEmpty() ? QStringLiteral("/") : url.path();
    const QDateTime now = QDateTime::currentDateTimeUtc();
    std::vector<QNetworkCookie> found;
    for (const QNetworkCookie& cookie : KnownCookies()) {
        if (DomainMatches(url.host(), cookie.domain()) && PathMatches(path, cookie.path()) &&
            (!cookie.isSecure() || url.scheme() == QLatin1String("https")) &&
            (cookie.isSessionCookie() || cookie.expirationDate() > now))
            found.push_back(cookie);
    }
    std::stable_sort(found.begin(), found.end(), [](const auto& a, const auto& b) {
        return a.path().size() > b.path().size();
    });
    return found;
}

bool IsAddress(const std::string& location) {
    for (const char* scheme : {"http://", "https://", "file:", "about:"}) {
        if (StartsText(scheme, location))
            return true;
    }
    return false;
}

// Pages the client writes are local files. They may show pictures from a
// remote host (the charts of the reports come from the chart host) and lead
// to remote pages by their links; nothing else of theirs reaches a remote
// host: no script, style sheet, frame, font or request made by a script.
// Local files stay out of their reach through the profile's settings.
class LocalPageRequests : public QWebEngineUrlRequestInterceptor {
public:
    using QWebEngineUrlRequestInterceptor::QWebEngineUrlRequestInterceptor;

    void interceptRequest(QWebEngineUrlRequestInfo& info) override {
        if (!info.firstPartyUrl().isLocalFile())
            return;
        const QString scheme = info.requestUrl().scheme();
        for (const char* local : {"file", "data", "blob", "about"})
            if (scheme == QLatin1String(local))
                return;
        switch (info.resourceType()) {
        case QWebEngineUrlRequestInfo::ResourceTypeMainFrame:
        case QWebEngineUrlRequestInfo::ResourceTypeImage:
        case QWebEngineUrlRequestInfo::ResourceTypeFavicon:
            return;
        default:
            info.block(true);
        }
    }
};

// The longest part of a script's text said on the console.
constexpr qsizetype ScriptDialogTextChars = 200;
// Different dialogs of one page said one by one; the rest only counted.
constexpr qsizetype ToldScriptDialogs = 5;

// Report pages show what the service sent, script included; a script's
// alert, confirm or prompt would open a modal box that holds the window (and
// a batch run, which nobody watches, until its time limit). The page answers
// them itself, as nobody there would: it says what was asked and takes the
// answer that changes nothing. A dialog it said before, or any beyond the
// first few different ones, is only counted (a script that asks in a loop
// would fill standard error), and the count is said once: when the page's
// load ends or another starts, when asked (TellRepeatedScriptDialogs) and
// when the page goes. No page opens a file dialog either.
class ReportPage : public QWebEnginePage {
public:
    ReportPage(QWebEngineProfile* profile, QObject* parent) : QWebEnginePage(profile, parent) {
        connect(this, &QWebEnginePage::loadStarted, this, [this] { TellRepeated(); });
        connect(this, &QWebEnginePage::loadFinished, this, [this] { TellRepeated(); });
        // The engine names the link under the mouse, or the one the keyboard
        // is on, as it changes; "" when there is none.
        connect(this, &QWebEnginePage::linkHovered, this,
                [this](const QString& link) { linkShown_ = link; });
        connect(this, &QWebEnginePage::newWindowRequested, this,
                [this](QWebEngineNewWindowRequest& request) {
                    RunGuarded("new window", [&] { NewWindowAsked(request); });
                });
    }
    ~ReportPage() override { TellRepeated(); }

    // A press or a key of the person on the page: the link it was on is the
    // one the person follows, if any.
    void UserActed() {
        pressedLink_ = linkShown_.isEmpty() ? QUrl() : QUrl(linkShown_);
        userActedAt_ = GetTickCount();
    }
    bool Refused(const QUrl& url) const { return refused_.contains(url); }

    void TellRepeated() {
        told_.clear();
        if (const long long repeated = std::exchange(repeated_, 0); repeated > 0)
            RunGuarded("script dialog", [&] {
                SayScriptDialog("网页脚本又打开了" + IntToStr(repeated) +
                                "个对话框，均已由程序应答，不再逐一列出");
            });
    }

protected:
    void javaScriptAlert(const QUrl&, const QString& msg) override { Say("alert", msg, "确定"); }
    bool javaScriptConfirm(const QUrl&, const QString& msg) override {
        Say("confirm", msg, "取消");
        return false;
    }
    bool javaScriptPrompt(const QUrl&, const QString& msg, const QString&, QString*) override {
        Say("prompt", msg, "取消");
        return false;
    }
    QStringList chooseFiles(FileSelectionMode, const QStringList&, const QStringList&) override {
        SayScriptDialog("网页的文件选择框未打开");
        return {};
    }

    // A page the program wrote (a report, a waiting page) stays where the
    // program put it: what its content asks of the top frame (a script
    // setting the location, a meta refresh, a form sent, a step back in the
    // history) is refused before anything is fetched, and said once. The
    // program's own loads go on, and so does a link the person
    // clicked; a remote page shown later is the web's and goes where it
    // leads.
    bool acceptNavigationRequest(const QUrl& url, NavigationType type, bool isMainFrame) override {
        if (!isMainFrame)
            return true;
        if (type == NavigationTypeTyped) {
            // The program's own load: what the person did before is spent.
            userActedAt_.reset();
            return NewPageLoad();
        }
        if (type == NavigationTypeReload || !ProgramPage(this->url()))
            return NewPageLoad();
        if (type == NavigationTypeLinkClicked && PersonFollows(url))
            return NewPageLoad();
        refused_.insert(url);
        if (!std::exchange(moveTold_, true))
            TellRefused("网页内容要求离开报告页面，转到", url, "，已拒绝，报告页面保持不变");
        return false;
    }

private:
    // A page loads in place of this one: what the one before asked is told
    // again when this one asks it.
    bool NewPageLoad() {
        moveTold_ = false;
        windowTold_ = false;
        return true;
    }

    // Whether a move or a new window to the address is the person's: it goes
    // where the link they pressed leads, soon after the press. A press on
    // anything else lets nothing through, and one press lets one through.
    bool PersonFollows(const QUrl& url) {
        if (!userActedAt_ || GetTickCount() - *userActedAt_ > UserActionMs ||
            pressedLink_.isEmpty() || url != pressedLink_)
            return false;
        userActedAt_.reset();
        return true;
    }

    // A link that asks for a new window (the reports' count links) opens in
    // the desktop's web browser when the person followed it; this browser
    // opens no window of its own. A window the page's script asks for on its
    // own is refused, and told once per page load.
    void NewWindowAsked(const QWebEngineNewWindowRequest& request) {
        const QUrl url = request.requestedUrl();
        if (!request.isUserInitiated() || !PersonFollows(url)) {
            if (!std::exchange(windowTold_, true))
                TellRefused("网页内容要求打开新窗口，转到", url, "，已拒绝");
            return;
        }
        if (url.scheme() != QLatin1String("http") && url.scheme() != QLatin1String("https")) {
            TellRefused("链接", url, "不是网页地址，未打开");
            return;
        }
        if (!OpenWebAddress(url.toString(QUrl::FullyEncoded).toStdString()))
            TellRefused("系统的网页浏览器未能打开链接", url, "");
    }

    // What the program shows of its own: a local file, a text it gave
    // (data), an empty page.
    static bool ProgramPage(const QUrl& shown) {
        const QString scheme = shown.scheme();
        return shown.isEmpty() || scheme.isEmpty() || shown.isLocalFile() ||
               scheme == QLatin1String("data") || scheme == QLatin1String("about");
    }

    static void TellRefused(const char* before, const QUrl& url, const char* after) {
        const QString target = OneLine(url.toString().left(ScriptDialogTextChars));
        RunGuarded("page navigation",
                   [&] { SayScriptDialog(before + FromQString(target) + after); });
    }

    static QString OneLine(QString text) {
        return text.replace(QLatin1Char('\r'), QLatin1Char(' '))
            .replace(QLatin1Char('\n'), QLatin1Char(' '));
    }

    void Say(const char* kind, const QString& msg, const char* answer) {
        const QString text = OneLine(msg.left(ScriptDialogTextChars));
        const QString key = QLatin1String(kind) + QLatin1Char(':') + text;
        if (told_.contains(key) || told_.size() >= ToldScriptDialogs) {
            ++repeated_;
            return;
        }
        told_.insert(key);
        RunGuarded("script dialog", [&] {
            SayScriptDialog(std::string("网页脚本的") + kind + "对话框已由程序应答（" + answer +
                            "）：" + FromQString(text));
        });
    }

    QSet<QString> told_;
    long long repeated_ = 0;
    // A page that tries to leave, or to open windows, is told once per load,
    // with the first address it asked for: every record list of a report may
    // carry the same move, and a page may try several, or again and again.
    bool moveTold_ = false;
    bool windowTold_ = false;
    QSet<QUrl> refused_;
    QString linkShown_;
    // The link under the person's last press, read at the press.
    QUrl pressedLink_;
    std::optional<uint64_t> userActedAt_;
    // How long after the person's press a navigation to its link counts as
    // theirs (clock time).
    static constexpr uint64_t UserActionMs = 5000;
};

// What the watch of a load asks the page, in a world of its own that the
// page's scripts cannot reach: how much of it there is so far. A page whose
// script never ends never answers.
const QString PageLook = QStringLiteral(
    "(function(){var d=document;return location.href+'|'+d.readyState+'|'+"
    "d.getElementsByTagName('*').length+'|'+"
    "Array.prototype.filter.call(d.images,function(i){return i.complete;}).length+'|'+"
    "performance.getEntriesByType('resource').length;})()");
// Looks at the page this many times per stall limit.
constexpr int64_t LooksPerStallLimit = 12;

} // namespace

QWebEngineProfile* BrowserProfile() {
    static QWebEngineProfile* profile = [] {
        // No storage name: nothing of it is written to disk.
        auto* p = new QWebEngineProfile(QCoreApplication::instance());
        QWebEngineSettings* s = p->settings();
        s->setAttribute(QWebEngineSettings::LocalContentCanAccessFileUrls, false);
        // Remote pictures only: the request filter below refuses the rest.
        s->setAttribute(QWebEngineSettings::LocalContentCanAccessRemoteUrls, true);
        p->setUrlRequestInterceptor(new LocalPageRequests(p));
        s->setAttribute(QWebEngineSettings::PluginsEnabled, false);
        // The engine would drop a script's window without a word; the page
        // refuses it itself and tells so.
        s->setAttribute(QWebEngineSettings::JavascriptCanOpenWindows, true);
        s->setAttribute(QWebEngineSettings::PdfViewerEnabled, false);
        s->setUnknownUrlSchemePolicy(QWebEngineSettings::DisallowUnknownUrlSchemes);
        QWebEngineCookieStore* cookies = p->cookieStore();
        QObject::connect(cookies, &QWebEngineCookieStore::cookieAdded, p,
                         [](const QNetworkCookie& cookie) {
                             ForgetCookie(cookie);
                             KnownCookies().push_back(cookie);
                         });
        QObject::connect(cookies, &QWebEngineCookieStore::cookieRemoved, p,
                         [](const QNetworkCookie& cookie) { ForgetCookie(cookie); });
        QObject::connect(p, &QWebEngineProfile::downloadRequested, p,
                         SafeSlot("download", [](QWebEngineDownloadRequest* download) {
                             DownloadRequested(download);
                         }));
        return p;
    }();
    return profile;
}

std::string BrowserCookies(const std::string& address) {
    BrowserProfile();
    std::string text;
    for (const QNetworkCookie& cookie : CookiesFor(address)) {
        text += (text.empty() ? "" : "; ") + FromQString(QString::fromUtf8(cookie.name())) + "=" +
                FromQString(QString::fromUtf8(cookie.value()));
    }
    return text;
}

void ClearBrowserCookie(const std::string& address, const std::string& name) {
    QWebEngineCookieStore* store = BrowserProfile()->cookieStore();
    const QByteArray wanted = ToQString(name).toUtf8();
    for (const QNetworkCookie& cookie : CookiesFor(address)) {
        if (cookie.name() != wanted)
            continue;
        // Gone for readers at once; the store follows asynchronously.
        ForgetCookie(cookie);
        store->deleteCookie(cookie);
    }
}

void ApplyBrowserProxy(const std::string& host, int port) {
    if (Trim(host).empty() || port <= 0) {
        QNetworkProxy::setApplicationProxy(QNetworkProxy(QNetworkProxy::NoProxy));
        return;
    }
    QNetworkProxy::setApplicationProxy(
        QNetworkProxy(QNetworkProxy::HttpProxy, ToQString(Trim(host)), static_cast<quint16>(port)));
}

WebBrowser::WebBrowser(QWidget* parent) : QWebEngineView(parent) {
    setPage(new ReportPage(BrowserProfile(), this));
    connect(this, &QWebEngineView::loadStarted, this,
            SafeSlot("browser load start", [this] { LoadBegan(); }));
    connect(this, &QWebEngineView::loadProgress, this,
            SafeSlot("browser load progress", [this](int) { Progressed(); }));
    WatchPageEnds();
}

void WebBrowser::WatchPageEnds() {
    auto* shown = page();
    connect(shown, &QWebEnginePage::loadingChanged, this,
            SafeSlot("browser load end", [this, shown](const QWebEngineLoadingInfo& info) {
                if (shown != page() || info.status() == QWebEngineLoadingInfo::LoadStartedStatus)
                    return;
                // A move of the page that was refused ends as an aborted
                // load of that address; the page loaded stands all the same.
                const bool ok = info.status() == QWebEngineLoadingInfo::LoadSucceededStatus ||
                                RefusedMove(info.url());
                // A stopped load was told as ended when it was stopped.
                if (stalledLoad_ != loadNumber_)
                    LoadFinished(ok);
            }));
}

void WebBrowser::SetStallLimit(int64_t ms) {
    stallLimitMs_ = std::max<int64_t>(ms, 0);
    if (!stallWatch_) {
        stallWatch_ = new TTimer("pageStallWatch", 1000, this);
        stallWatch_->OnTimer = [this](TTimer&) { WatchLoad(); };
    }
    stallWatch_->SetInterval(std::max<int64_t>(stallLimitMs_ / LooksPerStallLimit, 1));
    stallWatch_->SetEnabled(stallLimitMs_ > 0 && loading_);
}

void WebBrowser::LoadBegan() {
    loading_ = true;
    keptLoad_.clear();
    ++loadNumber_;
    lastLook_.clear();
    Progressed();
    if (stallWatch_ && stallLimitMs_ > 0)
        stallWatch_->SetEnabled(true);
}

void WebBrowser::Progressed() {
    lastProgress_ = GetTickCount();
}

void WebBrowser::WatchLoad() {
    if (!loading_ || stallLimitMs_ <= 0) {
        stallWatch_->SetEnabled(false);
        return;
    }
    if (GetTickCount() - lastProgress_ < static_cast<uint64_t>(stallLimitMs_)) {
        lookAskedAt_ = GetTickCount();
        page()->runJavaScript(PageLook, QWebEngineScript::ApplicationWorld,
                              [this, alive = std::weak_ptr<const bool>(alive_),
                               load = loadNumber_](const QVariant& look) {
                                  // The page answers what is left unanswered when it goes,
                                  // which may be while this browser is being destroyed.
                                  if (!alive.lock() || load != loadNumber_ || !look.isValid())
                                      return;
                                  const QString seen = look.toString();
                                  answeredAt_ = GetTickCount();
                                  answeredLoad_ = load;
                                  answeredParsed_ = seen.section(QLatin1Char('|'), 1, 1) !=
                                                    QLatin1String("loading");
                                  if (seen == lastLook_)
                                      return;
                                  lastLook_ = seen;
                                  Progressed();
                              });
        return;
    }
    stallWatch_->SetEnabled(false);
    stalledLoad_ = loadNumber_;
    const bool pageKept = OnlyResourcesHeld();
    if (pageKept)
        keptLoad_ = page()->url();
    page()->triggerAction(QWebEnginePage::Stop);
    if (pageKept) {
        // The page has its whole text and its scripts still answer: only
        // what it loads from elsewhere holds it (a picture whose host keeps
        // the connection without an answer). The page stands without it.
        ReportStatus(StatusKind::Trace, PageResourcesStallReason);
        LoadFinished(true);
        return;
    }
    // A script that does not end keeps the renderer busy: the page is stopped
    // and, where nobody sees it, discarded, so it costs nothing more.
    if (!page()->isVisible())
        page()->setLifecycleState(QWebEnginePage::LifecycleState::Discarded);
    LoadFinished(false);
    emit LoadStalled();
}

bool WebBrowser::OnlyResourcesHeld() const {
    // The look asked last was answered: no script of the page holds it.
    return answeredLoad_ == loadNumber_ && answeredParsed_ && answeredAt_ >= lookAskedAt_;
}

void WebBrowser::Navigate(const std::string& location) {
    ++asked_;
    const std::string trimmed = Trim(location);
    if (IsAddress(trimmed))
        load(QUrl(ToQString(trimmed)));
    else
        load(QUrl::fromLocalFile(QString::fromStdString(ToSystemPath(trimmed))));
}

void WebBrowser::ShowHtml(const std::string& html) {
    ++asked_;
    setHtml(ToQString(html));
}

void WebBrowser::ShowWhileLoading(const std::string& html, const std::string& location,
                                  std::function<void()> standing) {
    // A browser out of sight keeps what it drew last and shows that again
    // when it comes back, until it has drawn what stands now: a waiting page
    // loaded out of sight came up under the drawing of the page before it.
    // On a page of its own nothing of the page before can be seen again, nor
    // can a load of it still under way end in its place.
    // (The page before goes once the call that asked has returned, which may
    // have come from one of its signals.)
    QWebEnginePage* last = page();
    setPage(new ReportPage(BrowserProfile(), this));
    WatchPageEnds();
    last->deleteLater();
    ShowHtml(html);
    OnNextLoadEnd([this, asked = asked_, location, standing = std::move(standing)](bool) {
        if (asked != asked_)
            return;
        if (standing)
            standing();
        // What standing did may have asked for another page.
        if (asked == asked_)
            Navigate(location);
    });
}

std::string WebBrowser::LocationURL() const {
    return FromQString(url().toString());
}

bool WebBrowser::RefusedMove(const QUrl& url) const {
    const auto* reportPage = dynamic_cast<const ReportPage*>(page());
    return reportPage && reportPage->Refused(url);
}

bool WebBrowser::StoppedWithPageKept(const QUrl& url) const {
    return !keptLoad_.isEmpty() && url == keptLoad_;
}

void WebBrowser::TellRepeatedScriptDialogs() {
    if (auto* reportPage = dynamic_cast<ReportPage*>(page()))
        reportPage->TellRepeated();
}

void WebBrowser::OnNextLoadEnd(std::function<void(bool)> fn) {
    onLoadEnd_.push_back(std::move(fn));
}

QMenu* WebBrowser::CreatePageMenu() {
    using Flag = QWebEngineContextMenuRequest::EditFlag;
    auto* menu = new QMenu(this);
    menu->setObjectName(QStringLiteral("BrowserMenu"));
    const QWebEngineContextMenuRequest* request = lastContextMenuRequest();
    const QWebEngineContextMenuRequest::EditFlags flags =
        request ? request->editFlags() : QWebEngineContextMenuRequest::EditFlags();
    const bool field = request && request->isContentEditable();
    const auto add = [&](const char* caption, QWebEnginePage::WebAction action, bool enabled) {
        QAction* item = menu->addAction(ToQString(caption));
        item->setEnabled(enabled);
        connect(item, &QAction::triggered, this,
                SafeSlot("browser menu", [this, action] { page()->triggerAction(action); }));
    };
    if (field)
        add("剪切", QWebEnginePage::Cut, flags.testFlag(Flag::CanCut));
    add("复制", QWebEnginePage::Copy, flags.testFlag(Flag::CanCopy));
    if (field)
        add("粘贴", QWebEnginePage::Paste, flags.testFlag(Flag::CanPaste));
    if (request && request->linkUrl().isValid())
        add("复制链接地址", QWebEnginePage::CopyLinkToClipboard, true);
    menu->addSeparator();
    add("全选", QWebEnginePage::SelectAll, !request || flags.testFlag(Flag::CanSelectAll));
    return menu;
}

void WebBrowser::contextMenuEvent(QContextMenuEvent* event) {
    QMenu* menu = CreatePageMenu();
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(event->globalPos());
}

void WebBrowser::childEvent(QChildEvent* event) {
    QWebEngineView::childEvent(event);
    if (event->added() && event->child()->isWidgetType())
        event->child()->installEventFilter(this);
}

bool WebBrowser::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::KeyPress:
        if (auto* reportPage = dynamic_cast<ReportPage*>(page()))
            reportPage->UserActed();
        break;
    default:
        break;
    }
    return QWebEngineView::eventFilter(watched, event);
}

void WebBrowser::LoadFinished(bool ok) {
    loading_ = false;
    if (stallWatch_)
        stallWatch_->SetEnabled(false);
    lastLoadOk_ = ok;
    ++loadsEnded_;
    for (auto& fn : std::exchange(onLoadEnd_, {}))
        RunGuarded("browser load end", [&] { fn(ok); });
    emit LoadEnded(ok);
}

} // namespace korim
