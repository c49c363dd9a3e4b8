// The format choice, the make handlers and StartReport.
#include "app/reports/ReportLaunch.h"

#include "app/reports/ElementPickers.h"
#include "app/reports/ReportAutoSave.h"
#include "app/reports/ReportSaving.h"
#include "app/reports/ReportTabs.h"
#include "app/reports/SimilarOrgDialog.h"
#include "client/MainFrame.h"
#include "client/SettingsModel.h"
#include "client/StartupState.h"
#include "common/mainwindow/MainWindow.h"
#include "common/settings/IniValues.h"
#include "common/settings/Settings.h"
#include "common/text/TextHelpers.h"
#include "platform/Clock.h"
#include "platform/Files.h"
#include "platform/StatusSink.h"
#include "platform/Text.h"
#include "platform/UserPrompts.h"
#include "platform/gui/ExceptionSafe.h"
#include "platform/gui/QtText.h"
#include "reportengine/run/CreatRpt.h"
#include "reportengine/run/CreatRptSrv.h"
#include "reportengine/run/ReportDispatch.h"
#include "reportmodel/ReportRun.h"

#include <QBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <QToolButton>

#include <exception>
#include <filesystem>
#include <utility>

namespace korim {

namespace {

// Both starting paths set the progress status to this percent just before they mark the page busy.
constexpr int StartPercent = 1;

// The organisation of the offline report.
constexpr const char* OfflineOrganisation = "清华大学";

// The current-report expressions the window keeps from report to report.
ReportQueries CurrentQueries() {
    // A fresh snapshot on each call, holding whatever PublishRunQueries or the search list set
    // last; the starting paths pass it as the base for a new run's queries.
    ReportQueries queries;
    queries.Org = CurOrgQuery.Get();
    queries.Person = CurPersonQuery.Get();
    queries.Topic = CurTopicQuery.Get();
    queries.Fund = CurFundQuery.Get();
    queries.Discipline = CurDisciplineText.Get();
    queries.OrgNames = CurOrgNames.Get();
    return queries;
}

// The one place a run publishes the window's current-report expressions (and
// the query language's search mode, unless it is -1): from the request of the
// run about to start. The search list sets five of them as well
// (SetCurrentReportTexts): they are the base the next report's empty
// elements keep. No run reads them; each reads its own request.
void PublishRunQueries(const ReportQueries& queries, int searchMode) {
    // All six are overwritten, empty strings included, so an element left empty in the request
    // also empties the window's value.
    CurOrgQuery.Set(queries.Org);
    CurPersonQuery.Set(queries.Person);
    CurTopicQuery.Set(queries.Topic);
    CurFundQuery.Set(queries.Fund);
    CurDisciplineText.Set(queries.Discipline);
    CurOrgNames.Set(queries.OrgNames);
    // The offline path passes -1 and leaves the search mode as it was; StartReport passes the
    // plan's own mode.
    if (searchMode >= 0)
        SearchMode = searchMode;
}

// The chart movie of the Flash reports is copied there once at start and stays.
constexpr const char* ChartMovie = "KorimChart.swf";

// Deletes the plain files the runs left in the section folder; its folders,
// links and the chart movie stay. False when a file could not be deleted.
bool ClearSectionDocuments(const std::string& folder) {
    namespace fs = std::filesystem;
    // The error_code overloads keep the loop from throwing: if the folder cannot be opened, the
    // iterator starts at its end, ec stays set, and the result is false.
    std::error_code ec;
    bool cleared = true;
    for (const fs::directory_entry& entry : fs::directory_iterator(ToSystemPath(folder), ec)) {
        // Symlinks are skipped before the regular-file test, because that test would follow a link
        // to its target; folders and other non-regular entries are skipped as well. The chart
        // movie is matched by its file name alone.
        if (entry.is_symlink(ec) || !entry.is_regular_file(ec) ||
            FromSystemPath(entry.path().filename().string()) == ChartMovie)
            continue;
        // A file that cannot be removed makes the result false, but the loop goes on and still
        // tries every other file.
        if (!fs::remove(entry.path(), ec))
            cleared = false;
    }
    // False both when any file stayed and when the directory iteration itself failed.
    return cleared && !ec;
}

} // namespace

// The organisation and combined tabs share the organisation expansion page; any other value, an
// out-of-range tab included, falls through to the parameters page.
int ExtensionSettingsPage(int kindTab) {
    switch (kindTab) {
    case KindTabOrganisation:
    case KindTabCombined:
        return PageOrgExtension;
    case KindTabPerson:
        return PagePersonExtension;
    case KindTabTopic:
        return PageTopicExtension;
    default:
        return PageParameters;
    }
}

ReportLauncher::ReportLauncher(ReportLaunchHost& form, ReportTabs& tabs,
                               ReportSavingHost& savingHost, QObject* parent)
    : QObject(parent), form_(form), tabs_(tabs), core_(CurrentMainWindow()) {
    setObjectName(QStringLiteral("ReportLauncher"));
    // The panel is parented to the widget that holds the kind tab bar and is inserted just after
    // the bar when that widget has a box layout; with any other layout it is created but not
    // placed.
    QTabBar* kindTabs = form.KindTabBar();
    QWidget* reports = kindTabs->parentWidget();
    panel_ = new ReportInputPanel(reports);
    if (auto* layout = qobject_cast<QBoxLayout*>(reports->layout()))
        layout->insertWidget(layout->indexOf(kindTabs) + 1, panel_);
    for (int tab = 0; tab < KindTabCount; ++tab)
        kindTabs->setTabText(tab, ToQString(KindTab(tab).caption));
    // The panel is told directly because the tab signals are connected only further down, and
    // setCurrentIndex emits currentChanged only when the index actually changes.
    kindTabs->setCurrentIndex(KindTabTopic);
    panel_->ShowReportInputPanel(KindTabTopic);

    // Every request first shows the panel of the kind that asked, so the handlers read that tab's
    // fields. Button repeats the window's current format, Simple, Detailed and AnalysisMht use
    // fixed formats, and Analysis derives its format from ReportType.
    panel_->OnMake = [this](int kindTab, MakeRequest request) {
        panel_->ShowReportInputPanel(kindTab);
        switch (request) {
        case MakeRequest::Button:
            MakeButtonClick(kindTab);
            break;
        case MakeRequest::Simple:
            NbtnSimpleClick();
            break;
        case MakeRequest::Detailed:
            NbtnComplexClick();
            break;
        case MakeRequest::Analysis:
            NbtnAnalyseClick();
            break;
        case MakeRequest::AnalysisMht:
            N21Click();
            break;
        case MakeRequest::Options:
            // For example, the person tab opens the person expansion page and the fund tab opens
            // the parameters page.
            form_.OpenSettingsDialog(ExtensionSettingsPage(kindTab));
            break;
        }
    };
    panel_->OnPicker = [this](int kindTab, ReportElement element) {
        OpenElementPicker(*panel_, kindTab, element);
    };
    // Both signals are needed: clicking the tab that is already current emits tabBarClicked but no
    // currentChanged.
    connect(kindTabs, &QTabBar::tabBarClicked, this,
            SafeSlot("CXClassTab", [this](int tab) { panel_->ShowReportInputPanel(tab); }));
    connect(kindTabs, &QTabBar::currentChanged, this,
            SafeSlot("CXClassTab", [this](int tab) { panel_->ShowReportInputPanel(tab); }));
    Button1 = new QPushButton(ToQString("离线报告"), reports);
    Button1->setObjectName(QStringLiteral("Button1"));
    Button1->hide();
    connect(Button1, &QPushButton::clicked, this, SafeSlot("Button1", [this] { Button1Click(); }));
    // Auto-save gets the saver and each tab's run through callbacks, so it looks them up from the
    // form and the tabs when it needs them.
    autoSave_ = new ReportAutoSave(
        savingHost, [this]() -> ReportSaving& { return form_.ReportSaver(); }, core_,
        [this](const std::string& tag) { return tabs_.TabRun(tag); }, this);
}

int ReportLauncher::CurrentKindTab() const {
    return form_.KindTabBar()->currentIndex();
}

void ReportLauncher::EnableLaunchButtons(bool on) {
    panel_->EnableMakeButtons(on);
}

void ReportLauncher::act_SaveReport() {
    // A report is pending when RptFinished is not 1 or any run is still going; in that case the
    // lower pane's toggle is used instead of starting another report.
    if (core_->RptFinished != 1 || core_->RunningReports() > 0) {
        form_.ShowPopupMessage("正在生成报告,请稍等...");
        form_.BmpBTN_CrossClick();
        return;
    }
    // A file still held open stops the new report before anything is made.
    if (!ClearSectionDocuments(core_->WinTmpPath.Get())) {
        ShowInfoBox("word正在使用，不能删除！");
        return;
    }
    // Emptying the name list means the base that CurrentQueries hands to the analysis run starts
    // with no organisation names.
    CurOrgNames.Set("");
    const MakeOutcome made = NbtnAnalyseClick();
    // The button was pressed for a report: when none started and no refusal
    // said why, the user still learns that nothing is being made.
    if (!made.Run && made.Refusal.empty() && core_->RunningReports() == 0)
        form_.ShowPopupMessage("报告未生成");
}

void ReportLauncher::Button1Click() {
    // Apart from format, kind and organisation, every field of the record keeps its default.
    RecRptSrvParm parm;
    parm.Format = FormatWord;
    parm.Kind = KindCode(ReportKind::Organisation);
    parm.Organisation = OfflineOrganisation;
    StartOfflineReport(parm);
}

void ReportLauncher::StartOfflineReport(const RecRptSrvParm& parm) {
    form_.ShowLowerPaneBesidePages();
    const std::string tag = form_.CurrentTabTag();
    // The state is read before the tab is marked as generating, so that both the catch below and a
    // failed run can put it back.
    const std::string previous = core_->TabState(tag);
    core_->RzProgressStatus.SetPercent(StartPercent);
    // The offline run is marked busy under the person slot, and the catch ends that same slot.
    core_->BeginReportBusy(BusyPerson);
    core_->ResetProcessGrid(core_->AdvStringGrid1);
    core_->SetTabState(tag, TabStateOfflineGenerating);
    try {
        // The increment gives each run its own file. The Word name below reuses the same number
        // without incrementing, so if runNumber_ was 2, both the .htm and the .doc carry 3.
        const std::string file =
            TempReportFile(form_.ScratchFolder(), Now(), tag, ++runNumber_, ".htm");
        form_.SetTabFile(tag, file);
        tabs_.NameCurrentTab(tag);
        core_->RptFormat.Set(parm.Format);
        ReportQueries queries = BracketedQueries(
            {parm.Organisation, parm.Person, parm.Topic, parm.Fund, parm.Discipline},
            CurrentQueries());
        // The record's names replace the bracketed list outright, even when they are empty.
        queries.OrgNames = parm.OrgNames;
        PublishRunQueries(queries, -1);
        ReportRequest request;
        request.TabTag = tag;
        // A failed run puts the tab back as it was before.
        request.TabState = previous;
        request.OutputFile = file;
        request.WordFile = TempReportFile(form_.ScratchFolder(), Now(), tag, runNumber_, ".doc");
        request.Queries = queries;
        offlineRun_ = TCreatRptSrv::Start(parm, std::move(request), core_);
        // The window's kind is taken from the request the offline run built, not from the record.
        core_->RptKind = offlineRun_->Request().Kind;
        TabRunFacts facts;
        facts.MadeIn = offlineRun_->Format();
        form_.ReportSaver().NoteTabRun(tag, std::move(facts));
    } catch (const std::exception& e) {
        ReportFailure(std::string("离线报告启动失败：") + e.what());
        core_->SetTabState(tag, previous);
        core_->EndReportBusy(BusyPerson);
    }
}

void ReportLauncher::MakeButtonClick(int kindTab) {
    // Selecting the tab first makes CurrentKindTab agree with kindTab for later steps that read
    // it, such as choosing the Word file.
    form_.KindTabBar()->setCurrentIndex(kindTab);
    // MakeReport overwrites RptFormat on every call, so this button repeats the format used last.
    MakeReport(kindTab, core_->RptFormat.Get());
}

void ReportLauncher::NbtnSimpleClick() {
    MakeReport(CurrentKindTab(), FormatSimple);
}

void ReportLauncher::NbtnComplexClick() {
    MakeReport(CurrentKindTab(), FormatDetailed);
}

void ReportLauncher::N21Click() {
    MakeReport(CurrentKindTab(), FormatHtmlPictures);
}

MakeOutcome ReportLauncher::NbtnAnalyseClick() {
    const int kindTab = CurrentKindTab();
    // A ReportType of -1 means no output type has been chosen yet; whether or not the user visits
    // the save page, AnalysisFormat then maps the type and tab to a format.
    if (ReportType == -1) {
        MessagePrompt question;
        question.Icon = PromptIcon::Question;
        question.Buttons = PromptButtons::YesNo;
        question.Title = "选择输出格式";
        question.Text = "系统支持多种输出报告格式\r\n点击[是]按钮选择输出格式，否则使用默认格式";
        // The report-output page may change the type (saving reloads it).
        if (ShowMessage(question) == PromptAnswer::Yes)
            form_.OpenSettingsDialog(PageSave);
    }
    return MakeReport(kindTab, AnalysisFormat(ReportType, kindTab));
}

std::optional<std::string> ReportLauncher::ChooseWordFile(int kindTab) {
    // A field that still shows its prompt gives an empty main text for the proposed name.
    const std::string mainText = EffectiveText(FromQString(panel_->MainField(kindTab)->text()),
                                               PromptTagOf(KindTab(kindTab).main));
    ReportSaving& saver = form_.ReportSaver();
    FilePrompt dialog;
    dialog.Save = true;
    // SaveWordKYPJ: no title of its own, the dialog's default.
    dialog.Folder = saver.SaveFolder;
    dialog.FileName = ProposedWordFileName(kindTab, mainText, Now());
    dialog.Filter = "创新报告 (*.doc)|*.doc";
    const std::optional<std::string> chosen = AskFileName(dialog);
    // Cancelling marks no report as pending (RptFinished 1); a chosen name marks one as pending
    // (0) before any further question.
    if (!chosen) {
        core_->RptFinished = 1;
        return std::nullopt;
    }
    core_->RptFinished = 0;
    std::string file = *chosen;
    // A blank name falls back to a scratch file numbered runNumber_ + 1, the number StartReport's
    // increment is about to give the run's .htm file; the save folder is left as it is.
    if (Trim(file).empty()) {
        file = TempReportFile(form_.ScratchFolder(), Now(), form_.CurrentTabTag(), runNumber_ + 1,
                              ".doc");
    } else {
        // A name without an extension gets .doc, for example "report" becomes "report.doc", so the
        // existence check looks at the real file.
        if (ExtractFileExt(file).empty())
            file += ".doc";
        if (FileExists(file)) {
            MessagePrompt question;
            question.Icon = PromptIcon::Question;
            question.Buttons = PromptButtons::OkCancel;
            question.Title = "询问";
            question.Text = "报告已存在,是否覆盖？(如报告已打开，请先关闭)";
            question.DefaultButton = PromptAnswer::Cancel;
            // Any answer but OK, with Cancel as the default, keeps the existing file and ends the
            // make with no report pending.
            if (ShowMessage(question) != PromptAnswer::Ok) {
                core_->RptFinished = 1;
                return std::nullopt;
            }
        }
        saver.SaveFolder = ExtractFilePath(file);
    }
    // The history gets the chosen file or the scratch fallback alike.
    AddToReportHistory(AppPath.Get() + "system.ini", file);
    return file;
}

MakeOutcome ReportLauncher::MakeReport(int kindTab, const std::string& format,
                                       const std::string& wordFile) {
    // The format is stored before any check, so even a refused make changes what the make button
    // uses next.
    core_->RptFormat.Set(format);
    MakeOutcome outcome;
    MakePlan checked;
    try {
        // A throw while planning ends the make with an empty outcome, after tracing the reason and
        // telling the user.
        checked = PlanMakeReport(kindTab, panel_->EffectiveInputs(kindTab));
    } catch (const std::exception& e) {
        TraceLine(std::string("报告初始化错误：") + e.what());
        ShowInfoBox("报告初始化错误，请检查！");
        return outcome;
    }
    // A kind whose busy slot is already set ignores the click silently.
    if (core_->ReportBusyFlags[static_cast<size_t>(checked.BusyIndex)])
        return outcome;
    form_.KindTabBar()->setCurrentIndex(kindTab);
    // The fund tab does not show the process pane at this point.
    if (kindTab != KindTabFund)
        form_.ShowProcessPane();
    if (!checked.Refusal.empty()) {
        if (checked.RefusalAsPopup)
            form_.ShowPopupMessage(checked.Refusal);
        else
            ShowInfoBox(checked.Refusal);
        outcome.Refusal = checked.Refusal;
        return outcome;
    }
    if (!CheckReportTarget(checked.Kind, kindTab, format))
        return outcome;
    // The organisation text may be widened with similar names chosen in a dialog; an empty
    // optional means the user backed out, and nothing starts.
    const std::optional<std::string> expanded = ExpandMakeOrganisation(
        kindTab, checked.Inputs.OrgText, checked.Inputs.PersonText, AutoOrgExt, AutoRwOrgExt,
        [this](int mode, const std::string& input) {
            return ChooseSimilarNames(form_.DialogOwner(), mode, input);
        });
    if (!expanded)
        return outcome;
    checked.Inputs.OrgText = *expanded;
    outcome.Run = StartReport(checked, format, wordFile);
    return outcome;
}

bool ReportLauncher::CheckReportTarget(ReportKind kind, int kindTab, const std::string& format) {
    // A current tab tag that is not a number makes StrToIntDef return -1, meaning no report window
    // is selected; the kind's busy state is ended before refusing.
    if (StrToIntDef(form_.CurrentTabTag(), -1) < 0) {
        MessagePrompt box;
        box.Title = "选择窗口";
        box.Text = "请选择要显示生成报告的窗口！";
        ShowMessage(box);
        core_->EndReportBusy(kind);
        return false;
    }
    // False stops this make; the closure handed over repeats MakeReport with the same tab and
    // format.
    return tabs_.SaveBeforeReuse([this, kindTab, format] { MakeReport(kindTab, format); });
}

std::shared_ptr<TCreatRpt> ReportLauncher::StartReport(const MakePlan& plan,
                                                       const std::string& format,
                                                       const std::string& wordFile) {
    const std::string tag = form_.CurrentTabTag();
    const std::string previous = core_->TabState(tag);

    EnsureCategoryIdList(AppPath.Get() + "CategoryResource.xml");
    // Only the exact value "1" for RemoveDupDa turns dropContaining on; any other value or a
    // missing key leaves it off.
    const bool dropContaining =
        ReadIniValue(AppPath.Get() + "korim.ini", "DisplayPara", "RemoveDupDa") == "1";
    const RunPreparation prep = PrepareRun(plan.Inputs, CategoryIdList(), dropContaining);
    // The window keeps them for the next report, also when this one does not
    // start.
    const ReportQueries queries = RunQueries(plan, prep, CurrentQueries());
    // The queries are published before the refusal check, so a refused run still changes the base
    // for the next report.
    PublishRunQueries(queries, plan.SearchMode);
    if (!prep.Refusal.empty()) {
        MessagePrompt box;
        box.Title = "错误";
        box.Text = prep.Refusal;
        ShowMessage(box);
        core_->RptFinished = 1;
        core_->EndReportBusy(plan.Kind);
        return nullptr;
    }
    // Every Word run writes the file chosen for it, asked for once its inputs
    // passed every check; the batch runner names each job's file itself.
    std::string file = wordFile;
    // The user is asked only outside batch mode and only when the kind and format dispatch to
    // Word; in batch mode the caller's wordFile is used as it is.
    if (!BatchMode && DispatchFormat(plan.Kind, format) == FormatWord) {
        const std::optional<std::string> chosen = ChooseWordFile(CurrentKindTab());
        // Declining returns before the page is marked busy, so nothing has to be undone.
        if (!chosen)
            return nullptr;
        file = *chosen;
    }

    core_->RzProgressStatus.SetPercent(StartPercent);
    core_->BeginReportBusy(plan.Kind);
    const std::string note = ExtensionNote(AutoOrgExt, AutoKeyExt, AutoEnDictExt, AutoEnOrgExt);
    // Mode 0 clears the status text; mode 2 shows the note about automatic expansions.
    if (note.empty())
        form_.SetStatusMode(0, {});
    else
        form_.SetStatusMode(2, note);
    core_->ResetProcessGrid(core_->AdvStringGrid1);
    form_.ClearCompletionHint();
    // Reports that list their sections show them in the grid; the others grow
    // in the page or show their waiting page, which an empty grid would hide.
    form_.SetPreviewPaneShown(!plan.ProcessPaneFlag &&
                              ListsSections(plan.Kind, DispatchFormat(plan.Kind, format)));
    form_.ShowProcessPane();
    // The state changes last before the try, so the catch only has to restore what was set here.
    core_->SetTabState(tag, TabStateGenerating);

    try {
        ReportRequest request;
        request.Kind = plan.Kind;
        request.Format = format;
        request.WordFile = file;
        request.DisciplineNames = prep.DisciplineText;
        request.Inputs = prep.Inputs;
        request.OutputFile =
            TempReportFile(form_.ScratchFolder(), Now(), tag, ++runNumber_, ".htm");
        request.TabTag = tag;
        request.TabState = previous;
        request.OrgRestriction = prep.OrgRestriction;
        request.SearchMode = plan.SearchMode;
        request.Queries = queries;
        form_.SetTabFile(tag, request.OutputFile);
        tabs_.NameCurrentTab(tag);
        core_->RptKind = plan.Kind;
        std::shared_ptr<TCreatRpt> run = TCreatRpt::Start(std::move(request), core_);
        // The run is kept per tab tag, which is how auto-save's TabRun callback finds it later.
        tabs_.SetTabRun(tag, run);
        // The tab's report is saved under its own run's subject and format.
        TabRunFacts facts;
        facts.KindTab = CurrentKindTab();
        // ProposedName uses this subject only for the fund and combined tabs.
        facts.Subject = plan.Kind == ReportKind::Fund ? plan.Typed.FundText : plan.Typed.OrgText;
        facts.Launched = format;
        facts.MadeIn = run->Format();
        form_.ReportSaver().NoteTabRun(tag, std::move(facts));
        // A save already in progress leaves auto-save unarmed for this run.
        if (!form_.ReportSaver().Saving())
            autoSave_->Arm(plan.Kind, tag);
        return run;
    } catch (const std::exception& e) {
        ReportFailure(std::string("报告启动失败：") + e.what());
        // On failure the tab goes back to its earlier state, the kind's busy slot is released, and
        // null is returned below.
        core_->SetTabState(tag, previous);
        core_->EndReportBusy(plan.Kind);
    }
    return nullptr;
}

} // namespace korim
