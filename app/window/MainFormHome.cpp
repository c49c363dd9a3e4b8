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

#include <algorithm>

namespace korim {

namespace {

// Where "立即生成" sits while the window is restored, and how far
// `RZB_UnLine` stands to its right.
constexpr int RestoredNowReportLeft = 253;
constexpr int UnLineOffset = 216;
// While maximised "立即生成" stands this far left of the report area's middle.
constexpr int MaximisedNowReportBeforeMiddle = 200;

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

    connect(HomePanelsBox->newsMoreRzLabel, &QLabel::linkActivated, this,
            SafeSlot("newsMoreRzLabel", [this] { NewsTBtnClick(); }));
    connect(HomePanelsBox->helpMoreRzLabel, &QLabel::linkActivated, this,
            SafeSlot("helpMoreRzLabel", [this] { N7Click(); }));

    // "立即生成" and `RZB_UnLine` sit in the hint row under the page buttons,
    // which only the report page shows; placed by hand across it, they never
    // cover the report itself.
    RZB_Now_Report = new QToolButton(HintRzPanel);
    RZB_Now_Report->setObjectName(QStringLiteral("RZB_Now_Report"));
    RZB_Now_Report->setText(ToQString("立即生成"));
    RZB_Now_Report->setStyleSheet(QStringLiteral(
        "QToolButton { background: #2e74bd; color: white; font-weight: bold; border-radius: 3px;"
        " border: 1px solid #9cc3ea; padding: 1px 14px; } QToolButton:hover { background: #3b84cf; "
        "}"));
    RZB_Now_Report->adjustSize();
    RZB_Now_Report->hide();
    connect(RZB_Now_Report, &QToolButton::clicked, this,
            SafeSlot("RZB_Now_Report", [this] { Launcher->act_SaveReport(); }));
    // No action of its own is given to it: it keeps its place and stays
    // hidden.
    RZB_UnLine = new QToolButton(HintRzPanel);
    RZB_UnLine->setObjectName(QStringLiteral("RZB_UnLine"));
    RZB_UnLine->hide();
    PgCtrMain->installEventFilter(this);
    HintRzPanel->installEventFilter(this);
    PlaceReportButtons();
}

void TMainForm::PlaceReportButtons() {
    const int left = maxBtn->isHidden() ? RestoredNowReportLeft
                                        : PgCtrMain->width() / 2 - MaximisedNowReportBeforeMiddle;
    for (QToolButton* button : {RZB_Now_Report, RZB_UnLine}) {
        // The row is as high as the report page makes it; the buttons fit in.
        button->setFixedHeight(std::min(button->sizeHint().height(), HintRzPanel->height()));
        button->move(button == RZB_Now_Report ? left : left + UnLineOffset,
                     std::max(0, (HintRzPanel->height() - button->height()) / 2));
    }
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
    if (!BatchMode) {
        HomePanelsBox->LoadWatchKeywords();
        HomePanelsBox->LoadDatabaseUpdates();
    }
    Launcher->Panel()->EnlargeInputFields();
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
