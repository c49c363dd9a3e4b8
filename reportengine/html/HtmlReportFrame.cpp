#include "reportengine/html/HtmlReportFrame.h"

#include "common/mainwindow/MainWindow.h"
#include "common/settings/Settings.h"
#include "common/text/TraceFile.h"
#include "platform/Files.h"
#include "platform/StatusSink.h"
#include "platform/Text.h"
#include "reportengine/html/HtmlReportTemplate.h"
#include "reportengine/sections/OpeMyGuanZ.h"
#include "reportengine/sections/ReportGaps.h"
#include "reportengine/sections/SectionStart.h"
#include "reportmodel/ReportRun.h"
#include "reportmodel/RptAnalyseGVar.h"
#include "reportmodel/SectionDocuments.h"

#include <algorithm>
#include <stdexcept>

namespace korim {

namespace {

constexpr int64_t ProgressStepMs = 100;

} // namespace

THtmlReportFrame::THtmlReportFrame(std::shared_ptr<ReportRun> run, const HtmlReportKind& kind)
    : run_(std::move(run)), kind_(kind), waits_(*run_) {}

THtmlReportFrame::~THtmlReportFrame() = default;

TSectionLauncher& THtmlReportFrame::Launcher() {
    if (!launcher_) {
        launcher_ = std::make_unique<TSectionLauncher>(
            kind_.plan, run_->Function(), run_->Request.Inputs,
            [run = run_](const SectionPlanRow& row, const std::string& query,
                         const std::string& id) {
                return StartSectionThread(run, row, query, id);
            });
    }
    return *launcher_;
}

void THtmlReportFrame::StartWatchRequest() {
    // Asked once: a later report never files the old subject again.
    if (!AddWatchAfterReport.exchange(false))
        return;
    TOpeMyGuanZ::Create(WatchType.Get(), WatchKeywords.Get(), Launcher().Query(PlanQuery::Journal),
                        run_->WindowPtr());
}

void THtmlReportFrame::MakeReport(const std::string& outputFile) {
    launcher_.reset();
    TRptAnalyseGVar& state = run_->State();
    if (!Launcher().LaunchAll(
            state, [this] { StartWatchRequest(); }, [this] { return run_->StopRequested(); }))
        return;
    if (!WaitForFirstWave())
        return;
    // What the wait gave up on is not asked again by the gap filler.
    waits_.GiveUpOnRunning(state.Threads());
    RefillEmptySections();
    if (run_->StopRequested())
        return;
    state.SortLists();
    // The template's steps are the last ones before the run's end; a section
    // the wait gave up on is still counted when it ends.
    run_->EndSectionProgress();
    // The refusal, the page and its line read the sections once.
    const ReportRun::SectionsHold sections = run_->HoldSections();
    RefuseReportWithoutData(*run_, AskedSections());
    WriteReport(outputFile);
    WriteDumps();
    TellFillGaps();
}

bool THtmlReportFrame::WaitForFirstWave() {
    TRptAnalyseGVar& state = run_->State();
    const FinishedWaitRule rule = FinishedWaitFor(static_cast<int>(kind_.plan.rows.size()));
    const auto finished = [&state] {
        state.CountUnreportedSectionEnds();
        return state.FinishedCount.load();
    };
    if (!kind_.progressWhileWaiting)
        return WaitFinishedSections(rule, finished, [this](int64_t ms) { return run_->Pause(ms); });

    // The same wait, its pauses cut into steps of (at most) 100 ms that each
    // move the bar on by a point (never beyond 100); it ends as soon as all
    // are in.
    const std::shared_ptr<MainWindow>& window = run_->WindowPtr();
    ChangeProgress(window, [](MainWindow& w) {
        w.rzStatus.SetPercent(1);
        if (!w.rzStatus.Visible())
            w.rzStatus.SetVisible(true);
    });
    const auto stepped = [&](int64_t ms) {
        for (int64_t waited = 0; waited < ms; waited += ProgressStepMs) {
            ChangeProgress(window, [](MainWindow& w) {
                w.rzStatus.SetPercent(std::min(w.rzStatus.Percent() + 1, 100));
            });
            if (!run_->Pause(std::min(ProgressStepMs, ms - waited)))
                return false;
            if (finished() >= rule.sections)
                return true;
        }
        return true;
    };
    const bool waited = WaitFinishedSections(rule, finished, stepped);
    ChangeProgress(window, [](MainWindow& w) {
        w.rzStatus.SetPercent(100);
        w.rzStatus.SetVisible(false);
    });
    return waited;
}

bool THtmlReportFrame::WaitForRestarted() {
    const bool ended = waits_.WaitForRestarts(restarted_);
    restarted_.clear();
    return ended;
}

void THtmlReportFrame::RefillEmptySections() {
    TRptAnalyseGVar& state = run_->State();
    // First-wave threads still running lower it as they end, never below 0.
    state.RunningCount = 0;
    restarted_.clear();
    waits_.BeginRestarts();
    RunRefillPlan(
        kind_.refill,
        {[&state](const RefillMember& member) { return SectionMeasureValue(state, member); },
         [this](const std::string& code) {
             if (!run_->StopRequested() && waits_.MayRestart(code))
                 restarted_.push_back(Launcher().Restart(code));
         },
         [this] { return WaitForRestarted(); },
         [this](const std::string& code, int value) { StoreCountAnswer(*run_, code, value); }});
}

std::string THtmlReportFrame::ModelFolder() const {
    const std::string folder = run_->Window().ModelPath.Get();
    return folder.empty() ? ExecutableFolder() + "projmodel/"
                          : IncludeTrailingPathDelimiter(folder);
}

void THtmlReportFrame::StepProgress() {
    if (run_->StopRequested())
        return;
    ChangeProgress(run_->WindowPtr(), [](MainWindow& w) { w.RzProgressStatus.StepIfBelow(100); });
}

std::vector<std::string> THtmlReportFrame::AskedSections() {
    return SectionsAsked(kind_.plan,
                         [this](const SectionPlanRow& row) { return Launcher().Query(row.query); });
}

void THtmlReportFrame::WriteReport(const std::string& outputFile) {
    THtmlReportTemplate page = THtmlReportTemplate::Load(ModelFolder() + kind_.templateName);
    // The list of missing parts, the blocks and the cells of the totals
    // table read one view of the sections: one that ends while the blocks
    // are filled is named and shown as it was when the fill began.
    const ReportRun::SectionsHold sections = run_->HoldSections();
    missing_ = SectionsWithoutData(*run_, AskedSections());
    for (std::string& code : IncompleteRankingBlocks(kind_.blocks, run_->State()))
        if (page.HasBlock(code))
            missing_.push_back(std::move(code));
    gaps_ = FillReportBlocks(page, kind_.blocks, run_->State(), kind_.chartStyle,
                             [this] { StepProgress(); });
    // A block whose section could not be had reads so, not as the template's
    // "no data" text nor as what was made of no answer; so does a block its
    // section's thread filled beside its own.
    for (const std::string& code : gaps_.present) {
        if (!run_->SectionMissing(code))
            continue;
        page.FillBlock(code, NoDataHtmlContent);
        // What the page shows as missing is named, also a part its
        // section's thread stores beside its own, which no row of the plan
        // asks for (the trend of a ten-year section).
        if (std::none_of(missing_.begin(), missing_.end(),
                         [&](const std::string& named) { return SameText(named, code); }))
            missing_.push_back(code);
    }
    if (!WriteFileBytes(outputFile, page.Text() + "\r\n"))
        throw std::runtime_error("report file not written: " + outputFile);
}

void THtmlReportFrame::TellFillGaps() {
    // A failed term look-up counts as a section without data.
    std::vector<std::string> missing = missing_;
    for (std::string& code : run_->FailedLookupCodes())
        missing.push_back(std::move(code));
    if (!missing.empty())
        ReportFailure(MissingPartsLine("报告", missing));
    for (const std::string& code : gaps_.failedCharts)
        run_->MarkChartFailed(code);
    const std::string hint = FillGapsHint(missing.size(), run_->FailedCharts.Get().size());
    run_->MissingCodes.Set(std::move(missing));
    run_->GapsRecorded = true;
    if (!hint.empty() && !run_->StopRequested())
        run_->Window().ShowCompletionHint(hint);
}

void THtmlReportFrame::WriteDumps() {
    if (LoadTrace.load() != 1 || !kind_.requestDumpName || !kind_.contentDumpName)
        return;
    const auto [requests, contents] = run_->State().WithLock([](const TRptAnalyseGVar::Lists& l) {
        return std::make_pair(l.RequestList.Text(), l.ContentStore.Text());
    });
    // The report is complete by now: a dump that fails is told, not raised.
    if (!WriteTraceDump(kind_.requestDumpName, requests))
        ReportFailure(std::string("调试文件无法写入：") + kind_.requestDumpName);
    if (!WriteTraceDump(kind_.contentDumpName, contents))
        ReportFailure(std::string("调试文件无法写入：") + kind_.contentDumpName);
}

} // namespace korim
