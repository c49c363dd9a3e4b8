/*
 * Holds report pages as browser tabs, one per title, with Close and Refresh tool buttons placed by
 * hand at the top right, above the layout's 24 px top margin. RequestPage stores the title and
 * address, shows the window and starts tmrShow. When the timer fires it disables itself, places
 * the buttons and opens the tab. newest_ follows the last browser opened and is cleared when that
 * browser is destroyed, so Refresh reloads only that page.
 */
#include "app/home/ReportViewer.h"

#include "platform/Text.h"
#include "platform/gui/Browser.h"
#include "platform/gui/ClockTimer.h"
#include "platform/gui/ExceptionSafe.h"
#include "platform/gui/QtText.h"

#include <QKeyEvent>
#include <QTabBar>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace korim {

TFMyReport::TFMyReport(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("FMyReport"));
    RzPageC_Report = new QTabWidget(this);
    RzPageC_Report->setObjectName(QStringLiteral("RzPageC_Report"));
    RzPageC_Report->setTabsClosable(true);
    RzBTN_Close = new QToolButton(this);
    RzBTN_Close->setObjectName(QStringLiteral("RzBTN_Close"));
    RzBTN_Close->setText(ToQString("关闭"));
    RzBTN_Refresh = new QToolButton(this);
    RzBTN_Refresh->setObjectName(QStringLiteral("RzBTN_Refresh"));
    RzBTN_Refresh->setText(ToQString("刷新"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 24, 0, 0);
    layout->addWidget(RzPageC_Report);
    // Disables itself on its first firing, so each RequestPage opens at most one tab.
    tmrShow = new TTimer("tmrShow", 1, this);
    tmrShow->OnTimer = [this](TTimer& timer) {
        timer.SetEnabled(false);
        LayoutViewerButtons();
        OpenReportTab(requestedTitle_, requestedUrl_);
    };
    connect(RzPageC_Report, &QTabWidget::tabCloseRequested, this,
            SafeSlot("RzPageC_Report", [this](int index) { CloseTab(index); }));
    connect(RzBTN_Refresh, &QToolButton::clicked, this,
            SafeSlot("RzBTN_Refresh", [this] { RefreshClick(); }));
    connect(RzBTN_Close, &QToolButton::clicked, this, SafeSlot("RzBTN_Close", [this] { hide(); }));
}

void TFMyReport::RequestPage(const std::string& title, const std::string& url) {
    // Each call overwrites the pending request, so two calls before the timer fires open only the
    // second page.
    requestedTitle_ = title;
    requestedUrl_ = url;
    tmrShow->SetEnabled(true);
    show();
    raise();
    LayoutViewerButtons();
}

bool TFMyReport::HasReportTab(const std::string& title) const {
    const QString caption = ToQString(title);
    for (int i = 0; i < RzPageC_Report->count(); ++i)
        if (RzPageC_Report->tabText(i) == caption)
            return true;
    return false;
}

WebBrowser* TFMyReport::OpenReportTab(const std::string& title, const std::string& url) {
    // A tab with the same title is not opened twice, and the window does not switch to the
    // existing one.
    if (HasReportTab(title))
        return nullptr;
    auto* sheet = new QWidget;
    // Sheets are named Atab0, Atab1 and so on; the counter only grows, even after tabs close.
    sheet->setObjectName(ToQString("Atab" + IntToStr(tabsMade_++)));
    auto* browser = new WebBrowser(sheet);
    auto* layout = new QVBoxLayout(sheet);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(browser);
    RzPageC_Report->setCurrentIndex(RzPageC_Report->addTab(sheet, ToQString(title)));
    browser->Navigate(url);
    newest_ = browser;
    // The browser is the sheet's child, so closing its tab destroys it and clears newest_ if it
    // was the last one opened.
    connect(browser, &QObject::destroyed, this, [this, browser] {
        if (newest_ == browser)
            newest_ = nullptr;
    });
    return browser;
}

void TFMyReport::LayoutViewerButtons() {
    // Example: width 800 with both buttons 60 wide puts Close at 735 and Refresh at 675, both at
    // the top.
    RzBTN_Close->move(width() - RzBTN_Close->width() - 5, 0);
    RzBTN_Refresh->move(width() - RzBTN_Close->width() - RzBTN_Refresh->width() - 5, 0);
    // Raised so the tab widget does not cover them.
    RzBTN_Close->raise();
    RzBTN_Refresh->raise();
}

void TFMyReport::RefreshClick() {
    // Reloads the newest browser, which need not be the tab on show.
    if (newest_)
        newest_->reload();
}

void TFMyReport::CloseTab(int index) {
    QWidget* sheet = RzPageC_Report->widget(index);
    if (!sheet)
        return;
    RzPageC_Report->removeTab(index);
    // Deleted later, not at once, because this runs from the tab widget's own tabCloseRequested
    // signal.
    sheet->deleteLater();
}

void TFMyReport::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    LayoutViewerButtons();
}

void TFMyReport::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape) {
        hide();
        return;
    }
    QWidget::keyPressEvent(event);
}

} // namespace korim
