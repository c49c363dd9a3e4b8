/*
 * Shows a small start-up window while RunSplashSteps does the client's start-up work, then closes
 * it. The window is a banner with one status label; OnloadTimer is enabled in showEvent and its
 * first tick runs the steps. The private Window adapter gives the steps four things: step text on
 * the label, proxy editing, help and news loading on the home page, and starting the updater. In
 * batch mode Run calls the tick directly and never shows the dialog. Either way, the result of the
 * steps is kept in result_ and returned by Run.
 */
#include "app/startup/Splash.h"

#include "app/home/HomePanels.h"
#include "app/widgets/Artwork.h"
#include "common/files/FileVersion.h"
#include "common/settings/Settings.h"
#include "dialogs/ProxyDialog.h"
#include "platform/Files.h"
#include "platform/Text.h"
#include "platform/gui/ClockTimer.h"
#include "platform/gui/QtText.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QProcess>
#include <QVBoxLayout>

namespace korim {

namespace {

constexpr int ClientWidth = 334;
constexpr int ClientHeight = 149;

} // namespace

// What the steps ask of the window.
class TLoadForm::Window : public SplashWindow {
public:
    // The adapter lives only inside OnloadTimerTick, so the reference to the form stays valid for
    // as long as it is used.
    explicit Window(TLoadForm& form) : form_(form) {}

    void ShowStep(const std::string& text) override {
        form_.InfoRzLabel->setText(ToQString(text));
        // The steps run on the UI thread inside one tick; processing events here lets the label
        // repaint between steps.
        QCoreApplication::processEvents();
    }

    bool EditProxy(const std::string& host, int port) override {
        return EditProxyWithDesktopValues(&form_, host, port);
    }

    void ShowHelpPage() override {
        // home_ is nullptr in batch mode, and then the help and news requests do nothing.
        if (form_.home_)
            form_.home_->ShowHelpPage();
    }

    void ShowNewsPage() override {
        if (form_.home_)
            form_.home_->ShowNewsPage();
    }

    bool StartUpdater() override {
        // Returns false when the updater file is missing under AppPath or the detached start
        // fails.
        const std::string updater = AppPath.Get() + UpdaterFileName;
        return FileExists(updater) &&
               QProcess::startDetached(QString::fromStdString(ToSystemPath(updater)),
                                       {QStringLiteral("0"), QStringLiteral("0")});
    }

private:
    TLoadForm& form_;
};

TLoadForm::TLoadForm(bool batch, HomePanels* home, QWidget* parent)
    : QDialog(parent), batch_(batch), home_(home) {
    setObjectName(QStringLiteral("LoadForm"));
    setWindowTitle(ToQString("系统启动"));
    setWindowFlags(Qt::Dialog | Qt::WindowStaysOnTopHint | Qt::CustomizeWindowHint |
                   Qt::WindowTitleHint);
    setStyleSheet(QStringLiteral("#LoadForm{background:#ffffff;}"
                                 "#SplashBanner{background:#2f6aa8;}"
                                 "#SplashTitle{color:#ffffff;font-weight:bold;font-size:15px;}"));

    auto* banner = new QWidget(this);
    banner->setObjectName(QStringLiteral("SplashBanner"));
    // A plain QWidget paints its style-sheet background only with this attribute, so without it
    // the blue banner would not appear.
    banner->setAttribute(Qt::WA_StyledBackground);
    auto* picture = new QLabel(banner);
    picture->setPixmap(LogoPicture(48));
    auto* title = new QLabel(ToQString("系统启动"), banner);
    title->setObjectName(QStringLiteral("SplashTitle"));
    auto* bannerLayout = new QHBoxLayout(banner);
    bannerLayout->addWidget(picture);
    bannerLayout->addWidget(title, 1);

    InfoRzLabel = new QLabel(this);
    InfoRzLabel->setObjectName(QStringLiteral("InfoRzLabel"));
    InfoRzLabel->setFixedWidth(280);
    auto* layout = new QVBoxLayout(this);
    // No side or top margins, so the banner spans the full width; 12 pixels stay free below the
    // label.
    layout->setContentsMargins(0, 0, 0, 12);
    layout->addWidget(banner);
    layout->addStretch(1);
    layout->addWidget(InfoRzLabel, 0, Qt::AlignHCenter);
    setFixedSize(ClientWidth, ClientHeight);

    OnloadTimer = new TTimer("OnloadTimer", 1, this);
    OnloadTimer->OnTimer = [this](TTimer&) { OnloadTimerTick(); };
}

TLoadForm::~TLoadForm() = default;

// In batch mode the tick runs directly. Otherwise exec blocks until the tick, fired after the
// dialog is shown, calls accept.
SplashResult TLoadForm::Run() {
    if (batch_)
        OnloadTimerTick();
    else
        exec();
    return result_;
}

void TLoadForm::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Enabling the timer here, not in the constructor, means the steps start only after the show
    // event.
    OnloadTimer->SetEnabled(true);
}

void TLoadForm::OnloadTimerTick() {
    // once_ keeps the steps from running a second time, whether from another tick or a second call
    // to Run.
    if (once_)
        return;
    once_ = true;
    OnloadTimer->SetEnabled(false);
    Window window(*this);
    result_ = RunSplashSteps(window, batch_);
    // A batch run never shows the dialog, so there is nothing to accept.
    if (isVisible())
        accept();
}

} // namespace korim
