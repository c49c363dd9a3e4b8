// The main window's home side: the first display after sign-in, the mini
// portal, and "加关注" on the report page.
#include "app/home/HomePanels.h"
#include "app/home/MiniPortal.h"
#include "app/home/ReportHistory.h"
#include "app/reports/ReportInputPanel.h"
#include "app/reports/ReportLaunch.h"
#include "app/window/MainForm.h"
#include "client/Chrome.h"
#include "client/HomeLists.h"
#include "client/StartupState.h"
#include "common/mainwindow/MainWindow.h"
#include "common/settings/InputPrompts.h"
#include "common/settings/Settings.h"
#include "common/settings/UserInfo.h"
#include "platform/Text.h"
#include "platform/UserPrompts.h"
#include "platform/gui/ClockTimer.h"
#include "platform/gui/ExceptionSafe.h"
#include "platform/gui/QtText.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <QToolButton>

namespace korim {

namespace {

// The kinds whose subject the service cannot watch.
bool WatchableKindTab(int kindTab) {
    return kindTab != KindTabFund && kindTab != KindTabCombined;
}

} // namespace

void TMainForm::ConnectHome() {
    tmrFromShow->OnTimer = [this](TTimer&) { tmrFromShowTimer(); };
    tmrMINI->OnTimer = [this](TTimer&) { tmrMINITimer(); };

    // "加关注" and its note sit beside the report tabs, before the new-tab button.
    auto* corner = new QWidget(PgCtrMain);
    corner->setObjectName(QStringLiteral("WatchCorner"));
    auto* row = new QHBoxLayout(corner);
    row->setContentsMargins(0, 0, 4, 0);
    row->setSpacing(6);
    lbl1 = new QLabel(ToQString("关注功能在您点击【立即生成】按钮后生效"), corner);
    lbl1->setObjectName(QStringLiteral("lbl1"));
    lbl1->setStyleSheet(QStringLiteral("color: #5b6f86;"));
    RzBmpB_Myreport = new QToolButton(corner);
    RzBmpB_Myreport->setObjectName(QStringLiteral("RzBmpB_Myreport"));
    RzBmpB_Myreport->setText(ToQString("加关注"));
    RzBmpB_Myreport->setAutoRaise(true);
    row->addWidget(lbl1);
    row->addWidget(RzBmpB_Myreport);
    QWidget* newTab = PgCtrMain->cornerWidget(Qt::TopRightCorner);
    if (newTab)
        row->addWidget(newTab);
    PgCtrMain->setCornerWidget(corner, Qt::TopRightCorner);
    // Taking over the corner hides the widget that held it before.
    if (newTab)
        newTab->show();

    connect(RzBmpB_Myreport, &QToolButton::clicked, this,
            SafeSlot("RzBmpB_Myreport", [this] { RzBmpB_MyreportClick(); }));
    connect(CXClassTab, &QTabBar::currentChanged, this, SafeSlot("CXClassTab", [this](int tab) {
                RzBmpB_Myreport->setEnabled(WatchableKindTab(tab));
            }));
    RzBmpB_Myreport->setEnabled(WatchableKindTab(CXClassTab->currentIndex()));
}

void TMainForm::tmrFromShowTimer() {
    core_->RptFinished = 1;
    FitProcessGridTitleColumn();
    HomePanelsBox->RemoveEmptyWatchRows();
    RemoveBlankRows(Repor_list);
    const std::string mail = Trim(SysUserInfoRec.Get().linkmail);
    RzPMail->setText(mail.empty() ? QString() : ToQString("你好:" + mail));
    tmrFromShow->SetEnabled(false);
    // The hidden batch window shows no home page, and a failed load must not
    // stop an unattended run with a message box.
    if (BatchMode)
        return;
    HomePanelsBox->LoadWatchKeywords();
    HomePanelsBox->LoadDatabaseUpdates();
}

void TMainForm::tmrMINITimer() {
    tmrMINI->SetEnabled(false);
    if (BatchMode)
        return;
    if (!miniPortal_) {
        miniPortal_ = new TFMINI(this);
        miniPortal_->setAttribute(Qt::WA_DeleteOnClose);
    }
    miniPortal_->show();
    miniPortal_->raise();
}

TFMINI* TMainForm::MiniPortal() const {
    return miniPortal_;
}

void TMainForm::RzBmpB_MyreportClick() {
    if (CurrentPage() != PageReports)
        return;
    const int kindTab = Launcher->CurrentKindTab();
    const KindTabInfo& kind = KindTab(kindTab);
    const QLineEdit* field = Launcher->Panel()->MainField(kindTab);
    const std::string text = field ? FromQString(field->text()) : std::string();
    const WatchSubject subject =
        WatchSubjectForTab(kindTab, text, InputPrompt(PromptTagOf(kind.main)));
    if (!subject.Refusal.empty()) {
        ShowInfoBox(subject.Refusal);
        return;
    }
    if (subject.WatchType.empty())
        return;
    WatchType.Set(subject.WatchType);
    WatchKeywords.Set(Trim(text));
    AddWatchAfterReport = true;
}

} // namespace korim
