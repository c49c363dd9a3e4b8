#include "platform/gui/Browser.h"

#include "platform/Clock.h"
#include "platform/Files.h"
#include "platform/Text.h"
#include "platform/Thread.h"
#include "platform/gui/ClockTimer.h"
#include "platform/gui/ExceptionSafe.h"
#include "platform/gui/QtText.h"

#include <QCoreApplication>
#include <QNetworkProxy>
#include <QPointer>
#include <QUrl>
#include <QWebEngineDownloadRequest>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineSettings>

#include <condition_variable>
#include <memory>
#include <mutex>

namespace korim {

namespace {

// A save the browser asked for; any other download is refused.
struct PendingSave {
    QPointer<QWebEnginePage> page;
    std::function<void(bool)> done;
    bool started = false;
};

std::vector<std::shared_ptr<PendingSave>>& PendingSaves() {
    static std::vector<std::shared_ptr<PendingSave>> saves;
    return saves;
}

// Ends a save once: the callback runs at most one time, whoever comes first.
void FinishSave(const std::shared_ptr<PendingSave>& save, bool ok) {
    auto& saves = PendingSaves();
    std::erase(saves, save);
    if (auto done = std::exchange(save->done, nullptr))
        RunGuarded("MHT save", [&] { done(ok); });
}

void DownloadRequested(QWebEngineDownloadRequest* download) {
    auto& saves = PendingSaves();
    for (const auto& save : saves) {
        // Saves of one page start their downloads in the order they were asked.
        if (!save->started && download->isSavePageDownload() && download->page() == save->page) {
            save->started = true;
            QObject::connect(download, &QWebEngineDownloadRequest::isFinishedChanged, download,
                             [download, weak = std::weak_ptr<PendingSave>(save)] {
                                 if (!download->isFinished())
                                     return;
                                 if (const auto s = weak.lock())
                                     FinishSave(s,
                                                download->state() ==
                                                    QWebEngineDownloadRequest::DownloadCompleted);
                             });
            if (download->state() == QWebEngineDownloadRequest::DownloadRequested)
                download->accept();
            return;
        }
    }
    download->cancel();
}

bool IsAddress(const std::string& location) {
    for (const char* scheme : {"http://", "https://", "file:", "about:"}) {
        if (StartsText(scheme, location))
            return true;
    }
    return false;
}

} // namespace

QWebEngineProfile* BrowserProfile() {
    static QWebEngineProfile* profile = [] {
        // No storage name: nothing of it is written to disk.
        auto* p = new QWebEngineProfile(QCoreApplication::instance());
        QWebEngineSettings* s = p->settings();
        s->setAttribute(QWebEngineSettings::LocalContentCanAccessFileUrls, false);
        s->setAttribute(QWebEngineSettings::LocalContentCanAccessRemoteUrls, false);
        s->setAttribute(QWebEngineSettings::PluginsEnabled, false);
        s->setAttribute(QWebEngineSettings::JavascriptCanOpenWindows, false);
        s->setAttribute(QWebEngineSettings::PdfViewerEnabled, false);
        s->setUnknownUrlSchemePolicy(QWebEngineSettings::DisallowUnknownUrlSchemes);
        QObject::connect(p, &QWebEngineProfile::downloadRequested, p,
                         SafeSlot("download", [](QWebEngineDownloadRequest* download) {
                             DownloadRequested(download);
                         }));
        return p;
    }();
    return profile;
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
    setPage(new QWebEnginePage(BrowserProfile(), this));
    connect(this, &QWebEngineView::loadStarted, this, [this] { loading_ = true; });
    connect(this, &QWebEngineView::loadFinished, this,
            SafeSlot("browser load end", [this](bool ok) { LoadFinished(ok); }));
}

void WebBrowser::Navigate(const std::string& location) {
    const std::string trimmed = Trim(location);
    if (IsAddress(trimmed))
        load(QUrl(ToQString(trimmed)));
    else
        load(QUrl::fromLocalFile(QString::fromStdString(ToSystemPath(trimmed))));
}

void WebBrowser::ShowHtml(const std::string& html) {
    setHtml(ToQString(html));
}

std::string WebBrowser::LocationURL() const {
    return FromQString(url().toString());
}

void WebBrowser::OnNextLoadEnd(std::function<void(bool)> fn) {
    onLoadEnd_.push_back(std::move(fn));
}

void WebBrowser::LoadFinished(bool ok) {
    loading_ = false;
    lastLoadOk_ = ok;
    ++loadsEnded_;
    for (auto& fn : std::exchange(onLoadEnd_, {}))
        RunGuarded("browser load end", [&] { fn(ok); });
    emit LoadEnded(ok);
}

void WebBrowser::SaveAsMht(const std::string& fileName, std::function<void(bool)> done,
                           int64_t saveLimitMs) {
    if (url().isEmpty() || url().scheme() == QLatin1String("about")) {
        RunGuarded("MHT save", [&] { done(false); });
        return;
    }
    auto save = std::make_shared<PendingSave>();
    save->page = page();
    save->done = std::move(done);
    PendingSaves().push_back(save);

    // A save whose download never shows up still ends.
    auto* limit = new TTimer("MHT save limit", saveLimitMs, this);
    limit->OnTimer = [limit, weak = std::weak_ptr<PendingSave>(save)](TTimer&) {
        limit->SetEnabled(false);
        limit->deleteLater();
        if (const auto s = weak.lock())
            FinishSave(s, false);
    };
    limit->SetEnabled(true);
    page()->save(QString::fromStdString(ToSystemPath(fileName)),
                 QWebEngineDownloadRequest::MimeHtmlSaveFormat);
}

bool SaveBrowserAsMhtAndWait(WebBrowser* browser, const std::string& fileName, int64_t limitMs) {
    if (IsUiThread())
        return false;
    struct Outcome {
        std::mutex mutex;
        std::condition_variable ended;
        bool done = false;
        bool ok = false;
    };
    auto outcome = std::make_shared<Outcome>();
    auto finish = [outcome](bool ok) {
        {
            std::lock_guard<std::mutex> lock(outcome->mutex);
            outcome->done = true;
            outcome->ok = ok;
        }
        outcome->ended.notify_all();
    };
    QPointer<WebBrowser> target(browser);
    const bool asked = UiSynchronize([&] {
        if (target)
            target->SaveAsMht(fileName, finish, limitMs);
        else
            finish(false);
    });
    if (!asked)
        return false;
    std::unique_lock<std::mutex> lock(outcome->mutex);
    WaitFor(outcome->ended, lock, limitMs, [&] { return outcome->done; });
    return outcome->done && outcome->ok;
}

} // namespace korim
