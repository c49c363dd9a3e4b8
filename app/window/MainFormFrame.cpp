// The main window's frame: creation, the one-time initialisation, settings,
// status modes, report tabs, close, and the core's requests.
#include "app/batch/BatchRunner.h"
#include "app/home/MiniPortal.h"
#include "app/home/ReportHistory.h"
#include "app/novelty/NoveltyForm.h"
#include "app/novelty/NoveltyWizardPage.h"
#include "app/novelty/SimilarPaperPage.h"
#include "app/reports/ReportLaunch.h"
#include "app/reports/ReportSaving.h"
#include "app/reports/ReportTypeMenu.h"
#include "app/widgets/CompletionBar.h"
#include "app/widgets/DialogWidgets.h"
#include "app/widgets/StatusPane.h"
#include "app/window/MainForm.h"
#include "app/window/ProcessGridModel.h"
#include "client/Account.h"
#include "client/Chrome.h"
#include "client/FeedbackMail.h"
#include "client/MainFrame.h"
#include "client/SpeedTest.h"
#include "client/StartupState.h"
#include "common/settings/AppFolders.h"
#include "common/settings/Settings.h"
#include "platform/Clock.h"
#include "platform/Files.h"
#include "platform/StatusSink.h"
#include "platform/Text.h"
#include "platform/UserPrompts.h"
#include "platform/gui/Browser.h"
#include "platform/gui/ClockTimer.h"
#include "platform/gui/ExceptionSafe.h"
#include "platform/gui/ExitHook.h"
#include "platform/gui/QtPrompts.h"
#include "platform/gui/QtText.h"

#include <QCloseEvent>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QHeaderView>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QScreen>
#include <QScrollBar>
#include <QStackedWidget>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

namespace korim {

namespace {

constexpr const char* DefaultDescription =
    "中外期刊论文、中外学位论文、中外会议论文、中外专利、中文科技成果、中外标准、政策法规、"
    "企业信息、科技动态。";

// The home page's description of the novelty search, beside its button.
constexpr const char* NoveltyDescription =
    "辅助查新：输入查新项目的名称、查新点和检索策略，检索中外期刊、学位、会议论文、科技成果和专利，"
    "从结果中勾选相关文献，输出查新报告。";

// The memo's line of a status line: a failure carries its mark.
std::string InfoMemoLine(const StatusLine& line) {
    return line.kind == StatusKind::Failure ? "【失败】" + line.text : line.text;
}

// A file of the program folder as program text; "" when it cannot be read.
std::string ProgramFileText(const std::string& name) {
    return ReadFileBytes(AppPath.Get() + name).value_or(std::string());
}

} // namespace

void TMainForm::FormCreate() {
    // The cluster workers' lock (ClusterTrendLock) lives as long as the
    // process, so nothing of it is made or deleted here.
    SearchMode = -1;
    ThreadBatchSize = 10;
    ExePath = ExecutableFolder();
    TempPath = ExePath + "projtemp/";
    core_->ModelPath.Set(ExePath + "projmodel/");
    // Section documents and other working files: this user's alone, in a
    // folder of this process. What a run that was killed left behind goes
    // now: its folder, and this user's report pages of the program folder
    // (only one korim of a user runs at a time).
    const std::string workRoot = CacheTmpFolder();
    const std::string winTmp = ProcessWorkFolder(workRoot);
    if (MakePrivateFolder(CacheRootFolder()) && MakePrivateFolder(workRoot))
        RemoveEndedProcessFolders(workRoot);
    if (!MakePrivateFolder(winTmp))
        ReportFailure("无法建立私有工作文件夹：" + winTmp);
    processWorkFolder_ = winTmp;
    DeleteWorkingReports();
    core_->WinTmpPath.Set(winTmp);
    if (!FileExists(winTmp + "KorimChart.swf") && FileExists(TempPath + "KorimChart.swf")) {
        const auto movie = ReadFileBytes(TempPath + "KorimChart.swf");
        if (movie && !WriteFileBytes(winTmp + "KorimChart.swf", *movie))
            ReportStatus(StatusKind::Failure, "无法写入" + winTmp + "KorimChart.swf");
    }
    ForceDirectories(TempPath);
    EmptyPage = TempPath + "Empty.html";
    if (!FileExists(EmptyPage) &&
        !WriteFileBytes(EmptyPage,
                        "<html><head><meta charset=\"utf-8\"></head><body></body></html>"))
        ReportStatus(StatusKind::Failure, "无法写入" + EmptyPage);
    core_->TabStateList.Clear();
    core_->TabStateList.Add(std::string("0=") + TabStateEmpty);
    TabFileList.Clear();
    TabFileList.Add("0=" + EmptyPage);
    ANewtabExecute();
    PgCtrMain->setCurrentIndex(1);
    // A report page that stops making progress is stopped and the person told
    // why, rather than left loading for ever.
    wbMain_->SetStallLimit(PageStallLimitMs);
    connect(wbMain_, &WebBrowser::LoadStalled, this, SafeSlot("WbMain stall", [this] {
                ReportStatus(StatusKind::Trace, PageStallReason);
                AppendInfoLine(PageStallReason);
                SetStatusMode(1, PageStallReason);
            }));

    core_->SetUi(this);
    std::weak_ptr<int> alive = alive_;
    // Information lines and failures reach the memo; a failure is marked as
    // one, so a report that went wrong never reads as a clean run.
    infoSink_ = AddStatusSink([alive, this](const StatusLine& line) {
        if (line.kind == StatusKind::Trace)
            return;
        if (line.kind == StatusKind::Expression) {
            UiQueue([alive, this, text = line.text] {
                if (alive.lock())
                    ExpressMemo->appendPlainText(ToQString(text));
            });
            return;
        }
        UiQueue([alive, this, text = InfoMemoLine(line)] {
            if (alive.lock())
                AppendInfoLine(text);
        });
    });
    SetWindowSize();
    SetLowerPaneShown(false);
    SetStatusMode(0);
}

TMainForm::~TMainForm() {
    alive_.reset();
    infoSink_ = StatusSinkToken();
    core_->SetUi(nullptr);
}

void TMainForm::SetWindowSize() {
    const QScreen* screen = QGuiApplication::primaryScreen();
    const QRect area = screen ? screen->geometry() : QRect(0, 0, 1280, 800);
    const WindowSize size = StartWindowSize(area.width());
    StartWidth = size.width;
    setMinimumSize(size.minWidth, size.minHeight);
    resize(size.width, size.height);
    move(area.center() - QPoint(size.width / 2, size.height / 2));
}

void TMainForm::LoadSettings() {
    LoadSystemSettings(AppPath.Get() + "system.ini");
    BtnRptType->ShowReportType();
    KjcxAgency.Set(ReadAgencyInfo(AppPath.Get() + "chaxininfo.ini", SysUserInfoRec.Get()));
}

void TMainForm::HintRzPanelResize(bool postUsageLog) {
    if (initialised_)
        return;
    initialised_ = true;
    LoadSettings();
    // The sign-in events go out in their order with all the poster's
    // attempts, but off the window's thread: the window waits for them a
    // quick attempt's time in all, so a service that answers slowly still
    // hears them and one that stopped answering after the sign-in holds
    // every click and key for moments only.
    if (postUsageLog) {
        PostUsageLog(UsageSignIn, SysUserInfoRec.Get(), UsageDelivery::Background);
        PostUsageLog(UsageOnlineCheck, SysUserInfoRec.Get(), UsageDelivery::Background);
        WaitForUsageLog(SignInEventsWaitMs);
    }
    core_->RptFormat.Set("1");
    descTitlePanel->setText(ToQString("Velmora有哪些功能，能为你做什么？"));
    lwdescRzPanel->setText(ToQString("相似论文：根据源文献的标题和摘要，自动生成分类号，"
                                     "查阅相关度较高的同类论文，为核查论文创新度带来极大方便。"));
    kjdescRzPanel->setText(ToQString(NoveltyDescription));
    if (FileExists(AppPath.Get() + "czlys.htm")) {
        dDescRzPanel->setText(ToQString(ProgramFileText("czlys.htm")));
        DataSourceNoteHtml.Set(ProgramFileText("czlym.htm"));
        DataSourceNoteWordXml.Set(ProgramFileText("czlymWORDXML.htm"));
    } else {
        dDescRzPanel->setText(ToQString(DefaultDescription));
    }
    LoadFilterList();
    FeedbackOffer = FeedbackOfferDue(AppPath.Get() + "system.ini");
    Saver->SaveFolder = EnsureReportFolder(AppPath.Get() + "system.ini", AppPath.Get());
    SetStatusMode(0);
    Novelty->LoadNoveltyTipPages();
    SwitchMainPage(CurrentPage());
    // The home page lists the saved reports from the first show on.
    Repor_list->ShowReportHistory();
}

void TMainForm::SetStatusMode(int mode, const std::string& text) {
    switch (mode) {
    case 1:
        RzStatusPane->setText(ToQString(text));
        glyphHint_ = "双击显示详细报告进程";
        ShowGlyphPicture(1);
        break;
    case 2:
        RzStatusPane->setText(ToQString(text));
        glyphHint_ = "双击设置扩展选项";
        ShowGlyphPicture(4);
        break;
    default:
        RzStatusPane->setText(ToQString(VersionStatusText()));
        glyphHint_.clear();
        ShowGlyphPicture(0);
        break;
    }
}

void TMainForm::ANewtabExecute() {
    Tabs->NewTab();
}

void TMainForm::ReleaseTab(const std::string& tag) {
    Tabs->ReleaseTab(tag);
    if (const int at = TabFileList.IndexOfName(tag); at >= 0)
        TabFileList.Delete(at);
}

std::string TMainForm::CurrentTabTag() const {
    const QWidget* tab = PgCtrMain->currentWidget();
    return tab ? IntToStr(tab->property("tag").toInt()) : std::string();
}

// The first layout for display runs the one-time initialisation.
void TMainForm::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (!initialised_)
        HintRzPanelResize();
}

void TMainForm::closeEvent(QCloseEvent* event) {
    if (closing_ || (!runsEnded_->Enabled() && FormCloseQuery())) {
        closing_ = true;
        event->accept();
    } else {
        event->ignore();
    }
}

// A forced close stops the running reports and takes the window away at once;
// the program closes once their threads have ended (within moments: their
// requests in flight end with the stop), or the limit passed. The sign-off
// goes out once, after the close is certain, and never waits long.
bool TMainForm::FormCloseQuery() {
    if (!RzProgressStatus->isHidden() && RzProgressStatus->value() > 0) {
        MessagePrompt question;
        question.Icon = PromptIcon::Question;
        question.Buttons = PromptButtons::OkCancel;
        question.Title = "报告正在生成";
        question.Text = "报告正在生成,\r\n是否强制退出!";
        question.DefaultButton = PromptAnswer::Cancel;
        if (ShowMessage(question) != PromptAnswer::Ok)
            return false;
    }
    if (FeedbackOffer) {
        FeedbackOffer = false;
        RecordFeedbackOffered(AppPath.Get());
        if (AskQuestion(
                "感谢您使用本产品",
                "欢迎您给我们反馈问题、提出建议和需求，\r\n我们将尽快与您联系，并不断完善产品！"
                "\r\n是否现在提交反馈信息？") == PromptAnswer::Yes)
            OpenFeedbackDialog();
    }
    if (core_->RunningReports() > 0) {
        core_->StopAllRuns();
        runsStopped_ = GetTickCount();
        hide();
        runsEnded_->SetEnabled(true);
        return false;
    }
    FinishClose();
    return true;
}

void TMainForm::DeleteWorkingReports() {
    DeleteTempReports(TempPath, "TempRpt", ".htm");
    DeleteTempReports(TempPath, "TempRpt", ".doc");
}

void TMainForm::DeleteWorkingFiles() {
    DeleteWorkingReports();
    if (!processWorkFolder_.empty())
        DeleteFolderTree(processWorkFolder_);
}

void TMainForm::FinishClose() {
    Novelty->ClearNoveltyCookies();
    DeleteWorkingFiles();
    if (initialised_)
        PostUsageLog(UsageSignOff, SysUserInfoRec.Get(), UsageDelivery::Quick);
    FreeWindowLists();
}

void TMainForm::ShowCompletionHint(const std::string& text) {
    // The bar spans the window; its title, button and links take the rest.
    CompletionHint->ShowText(text, width() - 360);
    ShowHintBar();
}

void TMainForm::ShowFailureHint(const std::string& text) {
    CompletionHint->ShowText(text, width() - 360, false);
    ShowHintBar();
}

void TMainForm::ClearCompletionHint() {
    CompletionHint->hide();
    if (HintBarOnly())
        SetLowerPaneShown(false);
}

void TMainForm::ShowServiceTrouble(const std::string& text) {
    serviceTrouble_ = text;
    InfoMemoChange();
}

void TMainForm::EnableLaunchButtons(bool on) {
    if (Launcher)
        Launcher->EnableLaunchButtons(on);
    KjcxForm->EnableMakeButton(on);
    SimilarPapers->EnableMakeButton(on);
}

void TMainForm::FreeWindowLists() {
    if (miniPortal_)
        miniPortal_->close();
    core_->TabStateList.Clear();
    TabFileList.Clear();
    FreeFilterList();
}

void TMainForm::RunBatch() {
    RunBatchJobs(*this);
}

void TMainForm::AppendInfoLine(const std::string& text) {
    InfoMemo->appendPlainText(ToQString(text));
    InfoMemoChange();
}

// --- the core's requests ---

bool TMainForm::IsReportTabActive(const std::string& tabTag) {
    return CurrentTabTag() == tabTag;
}

void TMainForm::LoadReportFile(const std::string& tabTag, const std::string& fileName) {
    if (CurrentTabTag() == tabTag)
        wbMain_->Navigate(fileName);
}

void TMainForm::WriteLiveDocument(const std::string& text) {
    // The text goes in as a JavaScript string literal, never as script.
    const QByteArray literal =
        QJsonDocument(QJsonArray{ToQString(text)}).toJson(QJsonDocument::Compact);
    const QString script =
        QStringLiteral("document.body && document.body.insertAdjacentHTML('beforeend', %1[0]);")
            .arg(QString::fromUtf8(literal));
    wbMain_->page()->runJavaScript(script);
}

void TMainForm::ShowPopupMessage(const std::string& text) {
    popup_->ShowText(text);
}

void TMainForm::BringProcessGridToFront() {
    ShowProcessPane();
}

void TMainForm::FitProcessGridTitleColumn() {
    // The titles take whatever the state and action columns leave, at any
    // width of the pane: the grid is filled while its pane may still be
    // hidden, with no width to fit to.
    constexpr int OtherColumnWidth = 100;
    QHeaderView* header = ScrollB_Process->horizontalHeader();
    header->setStretchLastSection(false);
    header->setSectionResizeMode(0, QHeaderView::Stretch);
    for (int column = 1; column < gridModel_->columnCount(); ++column)
        ScrollB_Process->setColumnWidth(column, OtherColumnWidth);
}

void TMainForm::ProcessGridChanged() {
    gridModel_->Reload();
}

void TMainForm::ProgressChanged() {
    RzProgressStatus->setValue(std::min<int>(core_->RzProgressStatus.Percent(), 100));
    RzProgressStatus->setVisible(core_->RzProgressStatus.Visible());
    rzStatus->setValue(std::min<int>(core_->rzStatus.Percent(), 100));
    rzStatus->setVisible(core_->rzStatus.Visible());
}

} // namespace korim
