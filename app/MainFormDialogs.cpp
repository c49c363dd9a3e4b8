// The main window's dialogs: settings, account, feedback, about, the search
// list and the watch-page viewer.
#include "app/AboutDialog.h"
#include "app/AccountDialog.h"
#include "app/Chrome.h"
#include "app/FeedbackDialog.h"
#include "app/MainForm.h"
#include "app/ReportViewer.h"
#include "app/SearchList.h"
#include "app/SettingsDialog.h"
#include "app/Startup.h"

#include <QLayout>
#include <QStackedWidget>
#include <QTabBar>

namespace korim {

// Each dialog here lives on the stack and runs modally with exec(), so it is gone when the method
// returns. The callback given to the settings dialog reloads the window's settings, and page picks
// the page shown first.
void TMainForm::OpenSettingsDialog(int page) {
    TIPConfigForm dialog(this, [this] { LoadSettings(); });
    dialog.ShowPage(page);
    dialog.exec();
}

void TMainForm::OpenAccountDialog() {
    // The callback ignores the account record it is given and redraws the home page's account
    // labels from the window.
    TuserInfoForm dialog(this, [this](const TSysUserInfoRec&) { ShowAccountLabels(*this); });
    dialog.exec();
}

void TMainForm::OpenFeedbackDialog(bool forgotPassword) {
    FeedbackOffer = false;
    TfeedbackForm dialog(this);
    dialog.ForgotPasswordMode = forgotPassword;
    dialog.exec();
}

void TMainForm::OpenAboutDialog() {
    TAboutForm dialog(this);
    dialog.exec();
}

// The search list window is made on the first call only and kept in logForm_; later calls show and
// raise that same window. Picking a search in it calls ReissueSearch.
void TMainForm::N18Click() {
    if (!logForm_)
        logForm_ =
            new TlogForm(this, [this](const LoggedSearch& search) { ReissueSearch(search); });
    logForm_->show();
    logForm_->raise();
}

void TMainForm::ReissueSearch(const LoggedSearch& search) {
    // Runs ChuangxinTBtnClick first, then selects the tab for the search's kind. A kind with no
    // tab (a negative index) leaves the current tab as it is.
    ChuangxinTBtnClick();
    const int tab = KindTabOf(search.kind);
    if (tab >= 0)
        CXClassTab->setCurrentIndex(tab);
}

TFMyReport* TMainForm::ReportViewer() {
    // The viewer is made once as a child of the watch page. It joins that page's layout only when
    // the page exists and has a layout.
    if (!reportViewer_) {
        QWidget* watchPage = RzPageControl->widget(PageWatch);
        reportViewer_ = new TFMyReport(watchPage);
        if (watchPage && watchPage->layout())
            watchPage->layout()->addWidget(reportViewer_);
    }
    return reportViewer_;
}

} // namespace korim
