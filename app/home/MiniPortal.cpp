/*
 * Shows the signed-in user's mini portal page in a stay-on-top dialog filled by a browser, and
 * answers a failed load with a local message page. Each showing clears answeredFailure_ and
 * navigates again. When a load ends, the LoadEnded handler either shows the local page, at most
 * once per showing, or runs a script that removes the body's border and margin.
 */
#include "app/home/MiniPortal.h"

#include "app/widgets/DialogWidgets.h"
#include "client/Chrome.h"
#include "common/settings/UserInfo.h"
#include "common/text/TextHelpers.h"
#include "platform/Text.h"
#include "platform/gui/Browser.h"
#include "platform/gui/QtText.h"

#include <QKeyEvent>
#include <QVBoxLayout>
#include <QWebEnginePage>
#include <QWebEngineSettings>

namespace korim {

namespace {

constexpr int ClientWidth = 643;
constexpr int ClientHeight = 500;

// The portal page fills the window without a frame of its own.
constexpr const char* PlainBodyScript =
    "if (document.body) { document.body.scroll = 'no'; document.body.style.border = 'none';"
    " document.body.style.margin = '0px'; }";

// The message is escaped before it goes into the HTML.
std::string UnavailablePage() {
    return "<html><head><meta charset=\"utf-8\"></head><body style=\"font-family:sans-serif;"
           "font-size:13px;color:#233;margin:40px;text-align:center\"><p>" +
           EscapeMarkup(MiniPortalUnavailable) + "</p></body></html>";
}

} // namespace

// The user name is encoded as UTF-8 and then URL-encoded.
std::string MiniPortalAddress(const std::string& userName) {
    return NewsAddress() + "mini.aspx?uname=" + UrlEncode(Utf8Encode(userName), false);
}

TFMINI::TFMINI(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("FMINI"));
    setWindowTitle(ToQString("迷你门户"));
    setWindowFlags(Qt::Dialog | Qt::WindowStaysOnTopHint);
    wb1 = FillWithBrowser(this, ClientWidth, ClientHeight);
    // A failed load is answered with our own page, never the engine's.
    wb1->settings()->setAttribute(QWebEngineSettings::ErrorPageEnabled, false);
    connect(wb1, &WebBrowser::LoadEnded, this, [this](bool ok) {
        // Once the local page has been shown, a later failed load, including that of the local
        // page itself, is not replaced again; the script runs instead.
        if (!ok && !answeredFailure_) {
            answeredFailure_ = true;
            wb1->ShowHtml(UnavailablePage());
            return;
        }
        wb1->page()->runJavaScript(QString::fromLatin1(PlainBodyScript));
    });
}

void TFMINI::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Here rather than before: the frame around the window is known now.
    if (!event->spontaneous())
        PlaceAtScreenCentre(this);
    // Cleared on each showing, so a failure in a later showing is again answered with the local
    // page.
    answeredFailure_ = false;
    wb1->Navigate(MiniPortalAddress(SysUserInfoRec.Get().userName));
}

void TFMINI::keyReleaseEvent(QKeyEvent* event) {
    // Escape is handled on key release and closes the dialog; other keys go to QDialog.
    if (event->key() == Qt::Key_Escape) {
        close();
        return;
    }
    QDialog::keyReleaseEvent(event);
}

} // namespace korim
