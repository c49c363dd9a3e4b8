#include "common/mainwindow/MainWindow.h"

#include "common/mainwindow/ReportRunBase.h"
#include "common/service/ServiceWatch.h"
#include "common/text/TextHelpers.h"
#include "platform/Clock.h"
#include "platform/StallLimit.h"
#include "platform/StatusSink.h"
#include "platform/Text.h"
#include "platform/Thread.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <iterator>
#include <mutex>
#include <optional>
#include <utility>
#include <vector>

namespace korim {

namespace {

Guarded<SectionTableLookup>& SectionTables() {
    static Guarded<SectionTableLookup> lookup;
    return lookup;
}

const TStringList* FindSectionTable(ReportKind kind, const std::string& format) {
    const SectionTableLookup lookup = SectionTables().Get();
    return lookup ? lookup(kind, format) : nullptr;
}

// Keeps a grid inside one update bracket for a scope, also on an exception.
class GridUpdate {
public:
    explicit GridUpdate(TProcessGrid& grid) : grid_(grid) { grid_.BeginUpdate(); }
    ~GridUpdate() { grid_.EndUpdate(); }
    GridUpdate(const GridUpdate&) = delete;
    GridUpdate& operator=(const GridUpdate&) = delete;

private:
    TProcessGrid& grid_;
};

bool IsHeadingKind(const std::string& lowerKind) {
    return lowerKind == "h2" || lowerKind == "h3" || lowerKind == "h4";
}

// The text a section title is written as; nothing for a search line. With a
// note, headings carry it in a grey span after the title.
std::optional<std::string> TitleText(const std::string& title, const std::string& lowerKind,
                                     const std::string* note) {
    if (lowerKind == "search")
        return std::nullopt;
    if (!IsHeadingKind(lowerKind))
        return title;
    std::string text = "<" + lowerKind + ">" + title;
    if (note)
        text += "<span class=\"numberRssMore\">" + *note + "</span>";
    return text + "</" + lowerKind + ">";
}

// The percents at which the classic page is saved and shown while it grows.
bool IsPageCheckpoint(int percent) {
    return percent == 30 || percent == 45 || percent == 65 || percent == 85;
}

// The section writers stop stepping here; the run itself sets 99 % at its end.
constexpr int SectionStepLimit = 98;

// The classic generator's database workers move the progress in ninths up to
// here.
constexpr int ClassicProgressLimit = 90;
constexpr int ClassicWorkers = 9;

std::mutex& CurrentWindowMutex() {
    static std::mutex mutex;
    return mutex;
}

std::shared_ptr<MainWindow>& CurrentWindowSlot() {
    static std::shared_ptr<MainWindow> window;
    return window;
}

} // namespace

// The display side as the models' notifications reach it. A notification
// queued from a report thread holds the link weakly, so a window that is gone
// by the time it runs is not touched.
struct MainWindow::UiLink {
    MainWindowUi* ui = nullptr; // read and written on the UI thread only
};

void SetSectionTableLookup(SectionTableLookup lookup) {
    SectionTables().Set(std::move(lookup));
}

bool ListsSections(ReportKind kind, const std::string& format) {
    return FindSectionTable(kind, format) != nullptr;
}

MainWindow::MainWindow() : ui_(std::make_shared<UiLink>()) {
    std::weak_ptr<UiLink> link = ui_;
    AdvStringGrid1.SetOnChanged(
        [link] { NotifyUi(link, [](MainWindowUi& ui) { ui.ProcessGridChanged(); }); });
    const auto progressChanged = [link] {
        NotifyUi(link, [](MainWindowUi& ui) { ui.ProgressChanged(); });
    };
    RzProgressStatus.SetOnChanged(progressChanged);
    rzStatus.SetOnChanged(progressChanged);
}

MainWindow::~MainWindow() {
    std::lock_guard lock(recoveryMutex_);
    recovery_.reset();
}

void MainWindow::SetUi(MainWindowUi* ui) {
    ui_->ui = ui;
}

// Runs now on the UI thread, or is queued from any other thread: nobody waits
// for a redraw.
void MainWindow::NotifyUi(const std::weak_ptr<UiLink>& weakLink, void (*call)(MainWindowUi&)) {
    auto run = [weakLink, call] {
        if (const auto link = weakLink.lock(); link && link->ui)
            call(*link->ui);
    };
    if (IsUiThread())
        run();
    else
        UiQueue(run);
}

// Every memo of the core stands for the one information memo; the window
// that shows it is a sink like any other.
void MainWindow::AddInfoLine(TMemo& memo, std::string_view text) {
    ReportStatus(memo.kind, text);
}

bool MainWindow::IsReportBusy() const {
    for (const auto& flag : ReportBusyFlags)
        if (flag.load())
            return true;
    return false;
}

TStringList MainWindow::SplitToList(std::string_view text, std::string_view separator) {
    return korim::SplitToList(text, separator);
}

void MainWindow::ShowPopupMessage(const std::string& text) {
    UiSynchronize([&] {
        if (ui_->ui)
            ui_->ui->ShowPopupMessage(text);
    });
}

void MainWindow::FillProcessGrid(TProcessGrid& grid, ReportRunBase& run) {
    RunOnWindowThread("各部分的进度未能列出：等待窗口填写过程列表", [&] {
        if (ui_->ui)
            ui_->ui->BringProcessGridToFront();
        grid.SetRunId(run.Id());
        const TStringList* table = FindSectionTable(run.Request.Kind, run.Request.Format);
        if (!table)
            return;
        run.PreviewFileList = *table;
        if (run.Request.Kind == ReportKind::Organisation && run.Request.Format == FormatWord &&
            ui_->ui)
            ui_->ui->FitProcessGridTitleColumn();
        GridUpdate update(grid);
        for (int i = 0; i < table->Count(); ++i) {
            const int row = grid.PreviewRowCount() + 1;
            grid.SetPreviewRowCount(row);
            // Grid row i belongs to line i - 1 of the preview list.
            grid.EnsureRows(row + 1);
            grid.SetCell(0, row, table->ValueFromIndex(i));
            grid.SetPicture(1, row, GridWaitingPicture);
            grid.SetCell(2, row, GridWaitingText);
        }
    });
}

void MainWindow::ResetProcessGrid(TProcessGrid& grid) {
    UiSynchronize([&] {
        GridUpdate update(grid);
        grid.ClearCells();
        grid.SetCell(0, 0, "  内 容");
        grid.SetCell(1, 0, "        状    态");
        grid.SetCell(2, 0, "      操    作");
        grid.SetRunId(0);
        grid.SetPreviewRowCount(0);
        for (int row = grid.RowCount() - 1; row >= 1; --row)
            if (Trim(grid.Cell(0, row)).empty())
                grid.DeleteRow(row);
    });
}

void MainWindow::MarkWaitingRowsReady() {
    GridUpdate update(AdvStringGrid1);
    for (int row = 1; row < AdvStringGrid1.RowCount(); ++row) {
        if (AdvStringGrid1.Cell(2, row) != GridWaitingText)
            continue;
        AdvStringGrid1.SetPicture(1, row, GridReadyPicture);
        AdvStringGrid1.SetCell(2, row, GridPreviewLink);
    }
}

void MainWindow::ShowPreviewLinks() {
    UiSynchronize([&] { MarkWaitingRowsReady(); });
}

void MainWindow::ShowPreviewLinks(const ReportRunBase& run) {
    RunOnWindowThread("预览链接未能显示：等待窗口显示预览链接", [&] {
        // Another run's rows are still waiting for their own sections.
        if (AdvStringGrid1.RunId() == run.Id() && !run.StopRequested())
            MarkWaitingRowsReady();
    });
}

void MainWindow::MarkSectionsFailed(const ReportRunBase& run, const std::vector<int>& rows) {
    if (rows.empty())
        return;
    RunOnWindowThread("未取得数据的部分未能标出：等待窗口标出这些部分", [&] {
        if (AdvStringGrid1.RunId() != run.Id() || run.StopRequested())
            return;
        GridUpdate update(AdvStringGrid1);
        for (const int row : rows) {
            if (row < 1 || row >= AdvStringGrid1.RowCount())
                continue;
            AdvStringGrid1.SetPicture(1, row, GridFailedPicture);
            AdvStringGrid1.SetCell(2, row, GridFailedText);
        }
    });
}

void MainWindow::ClassicWorkerTerminate(ReportRunBase& run, TThread&) {
    if (!run.StopRequested()) {
        int notTaken = 0;
        run.RptProgressBase.compare_exchange_strong(notTaken, RzProgressStatus.Percent());
        const int base = run.RptProgressBase.load();
        const int finished = run.ClassicFinishedCount.load();
        const int target = base + static_cast<int>(std::ceil((ClassicProgressLimit - base) *
                                                             finished / double(ClassicWorkers)));
        RzProgressStatus.RaiseTo(target, ClassicProgressLimit);
    }
    run.ClassicFinishedCount.fetch_add(1);
}

void MainWindow::WriteLive(const std::string& text) {
    UiSynchronize([&] {
        if (ui_->ui)
            ui_->ui->WriteLiveDocument(text);
    });
}

void MainWindow::WriteSection(const ReportRunBase& run, const std::string& format,
                              const std::string& title, const std::string& content,
                              const std::string& kind, TStringList* pageList,
                              const std::string& reportFile, const std::string& tabTag,
                              const std::string& headingNote) {
    const std::string lowerKind = LowerCase(kind);
    if (pageList) {
        // Where the bar stands once every change asked for before is made.
        int percent = 0;
        ChangeProgressAndWait(
            *this, [&percent](MainWindow& w) { percent = w.RzProgressStatus.Percent(); });
        // A page that could not be saved is not shown: the view keeps the
        // last page it had, and the failure is told.
        if (IsPageCheckpoint(percent)) {
            if (pageList->SaveToFile(reportFile))
                RefreshReportView(tabTag, reportFile, &run);
            else
                ReportFailure("报告页面无法保存：" + reportFile);
        }
        ChangeProgressAndWait(
            *this, [](MainWindow& w) { w.RzProgressStatus.StepIfBelow(SectionStepLimit); });
    }
    const auto add = [&](const std::string& text) {
        if (pageList)
            pageList->Add(text);
        else
            WriteLive(text);
    };
    if (lowerKind == "contentshow") {
        add(content);
        if (!pageList || run.LastSectionFlag.load())
            add("<hr>");
        return;
    }
    if (!title.empty())
        WriteSectionTitle(title, lowerKind, pageList, reportFile, tabTag, headingNote);
    if (format != FormatSimple && !content.empty()) {
        add(content);
        add("<hr>");
    }
}

void MainWindow::WriteSectionToList(const std::string&, const std::string& title,
                                    const std::string& content, const std::string& kind,
                                    TStringList* progressList, const std::string&,
                                    const std::string&, TStringList& targetList) {
    const std::string lowerKind = LowerCase(kind);
    if (progressList)
        ChangeProgressAndWait(
            *this, [](MainWindow& w) { w.RzProgressStatus.StepIfBelow(SectionStepLimit); });
    if (lowerKind == "contentshow") {
        targetList.Add(content);
        targetList.Add("<hr>");
        return;
    }
    if (!title.empty())
        WriteSectionTitleToList(title, lowerKind, targetList);
    if (!content.empty()) {
        targetList.Add(content);
        targetList.Add("<hr>");
    }
}

void MainWindow::WriteSectionTitle(const std::string& title, const std::string& kind,
                                   TStringList* pageList, const std::string&, const std::string&,
                                   const std::string& headingNote) {
    const auto text = TitleText(title, LowerCase(kind), &headingNote);
    if (!text)
        return;
    if (pageList)
        pageList->Add(*text);
    else
        WriteLive(*text);
}

void MainWindow::WriteSectionTitleToList(const std::string& title, const std::string& kind,
                                         TStringList& targetList) {
    if (const auto text = TitleText(title, LowerCase(kind), nullptr))
        targetList.Add(*text);
}

uint64_t MainWindow::RefreshWaitMs(int percent, const std::string& format) {
    if (percent == 1)
        return 4000;
    if (percent == 99)
        return format == FormatDetailed ? 5000 : format == FormatWord ? 2000 : 3000;
    if (format == FormatDetailed)
        return percent < 50 ? 3000 : 5000;
    return percent > 9 ? 5000 : 2000;
}

bool MainWindow::RunOnWindowThread(const std::string& step, const std::function<void()>& fn) {
    const int64_t bound = PageStallLimitMs;
    const bool silent = windowSilent_->load();
    // Counted on the clock; a clock sped up does not shorten the real time
    // the window's thread has to answer.
    const int64_t limit =
        silent ? 0 : static_cast<int64_t>(static_cast<double>(bound) * std::max(1.0, ClockScale()));
    const uint64_t asked = GetTickCount();
    if (UiSynchronizeFor(limit, [&, heard = windowSilent_] {
            heard->store(false);
            fn();
        }))
        return true;
    // A window that is closing drops the step at once, with nothing to tell.
    if (GetTickCount() - asked < static_cast<uint64_t>(limit))
        return false;
    if (silent) {
        TraceLine(step + "，窗口仍没有应答，已放弃");
        return false;
    }
    windowSilent_->store(true);
    // The window's thread, once it takes anything again, is waited for again.
    UiQueue([heard = windowSilent_] { heard->store(false); });
    ReportFailure(step + "，窗口" + ClockSpanText(bound) + "没有应答，已放弃等待");
    return false;
}

void MainWindow::RefreshReportView(const std::string& tabTag, const std::string& reportFile,
                                   const ReportRunBase* run) {
    const auto tabActive = [&] { return ui_->ui && ui_->ui->IsReportTabActive(tabTag); };
    // A step the window's thread does not take in time is given up, and the
    // run goes on to its end (a batch job shows its finished page itself).
    bool active = false;
    if (!RunOnWindowThread("报告页面未能显示：等待窗口确认报告标签页",
                           [&] { active = tabActive(); }) ||
        !active)
        return;
    // The pause is spent here, on the report thread; the UI thread stays free.
    // The question above went to the UI thread after every change of the bar
    // this thread asked for there, so the bar stands where this thread put it.
    const int percent = RzProgressStatus.Percent();
    if (run) {
        if (!run->Pause(RefreshWaitMs(percent, run->Request.Format)))
            return;
    } else {
        Sleep(RefreshWaitMs(percent, RptFormat.Get()));
    }
    RunOnWindowThread("报告页面未能显示：等待窗口载入报告页面", [&] {
        // A stopped run shows nothing more in its tab, also when the stop
        // comes while the load is waiting for the UI thread.
        std::lock_guard<std::mutex> lock(tabWriteMutex_);
        if (run && run->StopRequested())
            return;
        if (tabActive())
            ui_->ui->LoadReportFile(tabTag, reportFile);
    });
}

namespace {

// The busy flag of each report kind, by kind code.
constexpr ReportBusyIndex BusyFlagOfKind[] = {BusyComprehensive, BusyOrganisation, BusyPerson,
                                              BusyTopic,         BusyFund,         BusyDiscipline};
static_assert(std::size(BusyFlagOfKind) == KindCode(ReportKind::Discipline) + 1);

} // namespace

std::string MainWindow::TabState(const std::string& tabTag) {
    std::string state;
    UiSynchronize([&] { state = TabStateList.Values(tabTag); });
    return state;
}

void MainWindow::SetTabState(const std::string& tabTag, const std::string& state) {
    UiSynchronize([&] {
        // An empty state would delete the tab's line.
        if (!state.empty())
            TabStateList.SetValue(tabTag, state);
    });
}

bool MainWindow::SetRunTabState(const std::string& tabTag, const std::string& state,
                                const ReportRunBase& run) {
    bool written = false;
    if (!RunOnWindowThread("报告标签页的状态未能记下：等待窗口记下状态", [&] {
            std::lock_guard<std::mutex> lock(tabWriteMutex_);
            if (run.StopRequested())
                return;
            if (!state.empty())
                TabStateList.SetValue(tabTag, state);
            written = true;
        }))
        // The tab keeps its state; the run goes on unless it was stopped.
        return !run.StopRequested();
    return written;
}

void MainWindow::CloseTabRun(const std::string& tabTag, const std::string& state) {
    std::lock_guard<std::mutex> lock(tabWriteMutex_);
    StopTabRun(tabTag);
    if (!state.empty())
        TabStateList.SetValue(tabTag, state);
}

bool MainWindow::BeginTabRun(const std::string& tabTag, std::function<void()> stop) {
    std::lock_guard<std::mutex> lock(tabRunsMutex_);
    return tabRuns_.emplace(tabTag, std::move(stop)).second;
}

void MainWindow::EndTabRun(const std::string& tabTag) {
    std::lock_guard<std::mutex> lock(tabRunsMutex_);
    tabRuns_.erase(tabTag);
}

int MainWindow::RunningReports() const {
    std::lock_guard<std::mutex> lock(tabRunsMutex_);
    return static_cast<int>(tabRuns_.size());
}

bool MainWindow::TabRunning(const std::string& tabTag) const {
    std::lock_guard<std::mutex> lock(tabRunsMutex_);
    return tabRuns_.contains(tabTag);
}

bool MainWindow::StopTabRun(const std::string& tabTag) {
    std::function<void()> stop;
    {
        std::lock_guard<std::mutex> lock(tabRunsMutex_);
        const auto run = tabRuns_.find(tabTag);
        if (run == tabRuns_.end())
            return false;
        stop = run->second;
    }
    // Called outside the lock: a stopping run may end its hold at once.
    if (stop)
        stop();
    return true;
}

void MainWindow::StopAllRuns() {
    std::vector<std::function<void()>> stops;
    {
        std::lock_guard<std::mutex> lock(tabRunsMutex_);
        for (const auto& run : tabRuns_)
            stops.push_back(run.second);
    }
    for (const auto& stop : stops)
        if (stop)
            stop();
}

void MainWindow::BeginReportBusy(ReportKind kind) {
    BeginReportBusy(BusyFlagOfKind[KindCode(kind)]);
}

void MainWindow::BeginReportBusy(ReportBusyIndex flag) {
    ReportBusyFlags[flag] = true;
    UiSynchronize([&] {
        RzProgressStatus.SetPercent(0);
        RzProgressStatus.SetVisible(true);
        if (ui_->ui)
            ui_->ui->EnableLaunchButtons(false);
    });
}

void MainWindow::EndReportBusy(ReportKind kind) {
    EndReportBusy(BusyFlagOfKind[KindCode(kind)]);
}

// The flag of the work that ended is one of the eight; all clear together,
// since a flag only says that its kind may not start again while reports run.
void MainWindow::EndReportBusy(ReportBusyIndex) {
    const auto clearFlags = [this] {
        if (RunningReports() > 0)
            return false;
        for (auto& flag : ReportBusyFlags)
            flag = false;
        return true;
    };
    // A window that does not take the end still learns from the flags that
    // no report runs (a batch job waits for them).
    if (!RunOnWindowThread("报告的忙碌状态未能结束：等待窗口结束忙碌状态", [&] {
            if (!clearFlags())
                return;
            RzProgressStatus.SetVisible(false);
            RzProgressStatus.SetPercent(0);
            if (ui_->ui)
                ui_->ui->EnableLaunchButtons(true);
        }))
        clearFlags();
}

void MainWindow::ShowCompletionHint(const std::string& text) {
    RunOnWindowThread("完成提示未能显示：等待窗口显示完成提示", [&] {
        if (ui_->ui)
            ui_->ui->ShowCompletionHint(text);
    });
}

void MainWindow::ShowFailureHint(const std::string& text) {
    RunOnWindowThread("失败提示未能显示：等待窗口显示失败提示", [&] {
        if (ui_->ui)
            ui_->ui->ShowFailureHint(text);
    });
}

void MainWindow::ShowServiceTrouble(const std::string& text) {
    {
        std::lock_guard lock(recoveryMutex_);
        ++*troubleWords_;
        recovery_.reset();
    }
    // Told from inside a request: the request never waits for the display.
    auto show = [weakLink = std::weak_ptr<UiLink>(ui_), text] {
        if (const auto link = weakLink.lock(); link && link->ui)
            link->ui->ShowServiceTrouble(text);
    };
    if (IsUiThread())
        show();
    else
        UiQueue(show);
}

void MainWindow::AwaitServiceBack(const std::string& service) {
    std::lock_guard lock(recoveryMutex_);
    recovery_.reset();
    if (service.empty())
        return;
    auto back = [weakLink = std::weak_ptr<UiLink>(ui_), words = troubleWords_,
                 word = troubleWords_->load(), service] {
        ReportStatus(StatusKind::Info, "服务器 " + service + " 已恢复应答");
        UiQueue([weakLink, words, word] {
            const auto link = weakLink.lock();
            if (link && link->ui && words->load() == word)
                link->ui->ShowServiceTrouble({});
        });
    };
    recovery_ = std::make_unique<ServiceRecovery>(service, std::move(back));
}

void ChangeProgress(const std::shared_ptr<MainWindow>& window,
                    std::function<void(MainWindow&)> change) {
    if (!window || !change)
        return;
    if (!UiQueue([window, change] { change(*window); }))
        change(*window);
}

void ChangeProgressAndWait(MainWindow& window, const std::function<void(MainWindow&)>& change) {
    if (!change)
        return;
    if (!UiSynchronize([&window, &change] { change(window); }))
        change(window);
}

std::shared_ptr<MainWindow> CurrentMainWindow() {
    std::lock_guard<std::mutex> lock(CurrentWindowMutex());
    auto& window = CurrentWindowSlot();
    if (!window)
        window = std::make_shared<MainWindow>();
    return window;
}

void SetCurrentMainWindow(std::shared_ptr<MainWindow> window) {
    std::lock_guard<std::mutex> lock(CurrentWindowMutex());
    CurrentWindowSlot() = std::move(window);
}

} // namespace korim
