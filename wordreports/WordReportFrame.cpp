#include "wordreports/WordReportFrame.h"

#include "common/files/Utf8Files.h"
#include "common/mainwindow/MainWindow.h"
#include "common/service/RequestFailures.h"
#include "common/settings/Settings.h"
#include "common/text/TraceFile.h"
#include "platform/Clock.h"
#include "platform/Files.h"
#include "platform/StatusSink.h"
#include "platform/Text.h"
#include "platform/Thread.h"
#include "platform/XmlCheck.h"
#include "reportengine/sections/OpeMyGuanZ.h"
#include "reportengine/sections/ReportGaps.h"
#include "reportengine/sections/SectionStart.h"
#include "reportengine/sections/ThdRptSearchPerson.h"
#include "reportmodel/MyFunFlash.h"
#include "reportmodel/ReportRun.h"
#include "reportmodel/RptAnalyseGVar.h"
#include "reportmodel/SectionDocuments.h"
#include "wordreports/WordReportTemplate.h"

#include <algorithm>
#include <stdexcept>

namespace korim {

namespace {

constexpr int AlwaysLimit = 0xFFFF;

} // namespace

TWordReportFrame::TWordReportFrame(std::shared_ptr<ReportRun> run, const WordReportKind& kind,
                                   std::string wordReportFile)
    : run_(std::move(run)), kind_(kind), wordReportFile_(std::move(wordReportFile)), waits_(*run_) {
}

TWordReportFrame::~TWordReportFrame() = default;

TSectionLauncher& TWordReportFrame::Launcher() {
    if (!launcher_) {
        launcher_ = std::make_unique<TSectionLauncher>(
            kind_.plan, run_->Function(), run_->Request.Inputs,
            [this](const SectionPlanRow& row, const std::string& query,
                   const std::string& id) -> std::shared_ptr<TThread> {
                // The Word edition of the author records: WordML and the co-author table.
                if (row.thread == PlanThread::Person)
                    return TSectionThread::Launch<TThdRptSearchPerson>(
                        run_, row, RowQuery(row, query), id, true);
                return StartSectionThread(run_, row, RowQuery(row, query), id);
            });
    }
    return *launcher_;
}

std::string TWordReportFrame::Query(PlanQuery query) {
    return kind_.queryRule(run_->Function(), "", query, Launcher().Query(query),
                           run_->Request.Inputs);
}

std::string TWordReportFrame::RowQuery(const SectionPlanRow& row, const std::string& built) {
    return kind_.queryRule(run_->Function(), row.code, row.query, built, run_->Request.Inputs);
}

bool TWordReportFrame::StartsOnlyWithQuery(std::string_view code) const {
    return std::find(kind_.startOnlyWithQuery.begin(), kind_.startOnlyWithQuery.end(), code) !=
           kind_.startOnlyWithQuery.end();
}

bool TWordReportFrame::StartInBatch(const std::string& code, bool restart) {
    std::shared_ptr<TThread> thread = Launcher().Restart(code);
    if (batch_.empty())
        batchStartedAt_ = GetTickCount();
    if (!restart)
        lastLaunchStartAt_ = GetTickCount();
    batch_.push_back(thread);
    if (restart)
        pending_.push_back(thread);
    // At least one thread per batch, whatever the setting says.
    const size_t batchSize = static_cast<size_t>(std::max(1, ThreadBatchSize.load()));
    if (batch_.size() < batchSize)
        return true;
    // A full batch is waited for no longer than the last sections are, from
    // its start; one of the gap filler's also takes its time from the
    // restarts'.
    const int64_t boundMs =
        LastSectionsWaitMs.load() - static_cast<int64_t>(GetTickCount() - batchStartedAt_);
    const bool ended = restart ? waits_.WaitForRestarts(batch_, WordBatchPollMs, boundMs)
                               : waits_.WaitAtMost(batch_, boundMs, WordBatchPollMs);
    batch_.clear();
    return ended;
}

void TWordReportFrame::StartWatchRequest() {
    // Asked once: a later report never files the old subject again.
    if (!AddWatchAfterReport.exchange(false))
        return;
    TOpeMyGuanZ::Create(WatchType.Get(), WatchKeywords.Get(), Query(PlanQuery::Journal),
                        run_->WindowPtr());
}

bool TWordReportFrame::Launch() {
    TRptAnalyseGVar& state = run_->State();
    const SectionPlan& plan = kind_.plan;
    for (size_t i = 0; i < plan.rows.size(); ++i) {
        const SectionPlanRow& row = plan.rows[i];
        if (run_->StopRequested())
            return false;
        if (StartsOnlyWithQuery(row.code) && RowQuery(row, Launcher().Query(row.query)).empty()) {
            // No thread, but the launch's pause; it is no part of a batch.
            state.IncSearchThreads();
            skipped_.emplace_back(row.code);
        } else if (!StartInBatch(row.code, false)) {
            return false;
        }
        const size_t started = i + 1;
        if (started == kind_.topListAfter)
            run_->CurJournalQuery.Set(Query(kind_.topListQuery));
        if (started == plan.dbQueriesAfter)
            for (int slot = 0; slot < DatabaseQueryCount; ++slot)
                state.SetDbQuery(slot, Query(static_cast<PlanQuery>(slot)));
        if (started == plan.watchAfter)
            StartWatchRequest();
    }
    return !run_->StopRequested();
}

bool TWordReportFrame::RefillEmptySections() {
    TRptAnalyseGVar& state = run_->State();
    // Threads still running lower it as they end, never below 0.
    state.RunningCount = 0;
    // The launch's last batch is not full and was not waited for: it is
    // waited for with the restarts.
    lastBatch_ = batch_;
    pending_.clear();
    if (!kind_.refillJoinsLastBatch)
        batch_.clear();
    waits_.BeginRestarts();
    const auto restart = [this](const std::string& code) {
        if (!run_->StopRequested() && waits_.MayRestart(code))
            StartInBatch(code, true);
    };
    if (kind_.refillFirst)
        for (const std::string& code : kind_.refillFirst(state))
            restart(code);
    RefillActions actions{
        [&state](const RefillMember& member) { return SectionMeasureValue(state, member); },
        restart, [this] { return WaitForRestartsAndLastBatch(); }};
    if (kind_.refillStoresCounts)
        actions.store = [this](const std::string& code, int value) {
            StoreCountAnswer(*run_, code, value);
        };
    RunRefillPlan(kind_.refill, actions);
    return WaitForRestartsAndLastBatch();
}

bool TWordReportFrame::WaitForRestartsAndLastBatch() {
    const bool ended = waits_.WaitForRestarts(pending_) && WaitForLastBatch();
    pending_.clear();
    return ended && !run_->StopRequested();
}

bool TWordReportFrame::WaitForLastBatch() {
    if (lastBatch_.empty())
        return true;
    // The last batch, which is no full batch, is waited for as the first
    // wave of the analysis reports is (in the restarts' shorter polls), from
    // the launch's last start; a section a full batch of restarts gave up on
    // is not waited for again. What it has not stored by then is missing.
    const bool waited = waits_.WaitForLastSections(lastBatch_, lastLaunchStartAt_, RestartPollMs);
    lastBatch_.clear();
    return waited;
}

void TWordReportFrame::MakeReport() {
    launcher_.reset();
    batch_.clear();
    pending_.clear();
    missing_.clear();
    skipped_.clear();
    if (!Launch() || !RefillEmptySections())
        return;
    run_->State().SortLists();
    WriteDumps();
    // The list of sections without data, the refusal, the keys and the
    // count cells read one view of the sections: one that ends while the
    // template is filled is named and shown as it was when the list was made.
    const ReportRun::SectionsHold sections = run_->HoldSections();
    FindMissingSections();
    RefuseReportWithoutData(*run_, asked_);
    WriteReport();
    TellMissingSections();
}

void TWordReportFrame::FindMissingSections() {
    asked_ = SectionsAsked(kind_.plan, [this](const SectionPlanRow& row) {
        // A row that started no thread ran no query.
        if (std::find(skipped_.begin(), skipped_.end(), row.code) != skipped_.end())
            return std::string();
        return RowQuery(row, Launcher().Query(row.query));
    });
    missing_ = SectionsWithoutData(*run_, asked_);
    // One the service answered without records, or that stored nothing while
    // nothing failed, has no result but is complete.
    emptySections_ = run_->State().WithLock([&](const TRptAnalyseGVar::Lists& lists) {
        int empty = 0;
        for (const std::string& code : asked_) {
            if (std::find(missing_.begin(), missing_.end(), code) != missing_.end())
                continue;
            const int at =
                lists.ContentStore.IndexOfName(kind_.storedUnder ? kind_.storedUnder(code) : code);
            if (at < 0 || Trim(lists.ContentStore.ValueFromIndex(at)).empty())
                ++empty;
        }
        return empty;
    });
    // A failed term look-up counts as a section without data.
    for (std::string& code : run_->FailedLookupCodes())
        missing_.push_back(std::move(code));
}

bool TWordReportFrame::HasNoData(std::string_view code) const {
    // In the write's view of the sections, or named since (a key whose own
    // requests failed while it was filled, a failed term look-up).
    return run_->SectionMissing(code) ||
           std::any_of(missing_.begin(), missing_.end(),
                       [&](const std::string& m) { return SameText(m, code); });
}

void TWordReportFrame::TellMissingSections() {
    run_->SectionsWithoutResult = static_cast<int>(missing_.size()) + emptySections_;
    run_->MissingCodes.Set(missing_);
    run_->GapsRecorded = true;
    if (!missing_.empty())
        ReportFailure(MissingPartsLine("Word报告", missing_));
}

void TWordReportFrame::FillKey(TWordReportTemplate& page, const WordKeyRow& row) {
    // A key whose own requests fail while it is filled (the counts of a top
    // list) has no data either, nor has a top list without a database's
    // ranking.
    const RequestFailureTally failedRequests;
    FillKeyValue(page, row);
    const bool lacking = failedRequests.Count() > 0 ||
                         (row.rankings && HasMissingColumn(row.rankings(run_->State())));
    if (lacking && !HasNoData(row.key))
        missing_.push_back(row.key);
}

void TWordReportFrame::FillKeyValue(TWordReportTemplate& page, const WordKeyRow& row) {
    const TRptAnalyseGVar& state = run_->State();
    if (row.fill == WordFill::Cells) {
        std::array<std::string, 9> counts;
        for (int n = 1; n <= 9; ++n) {
            const std::string code = std::string(kind_.prefix) + "2.1." + IntToStr(n);
            // A count that could not be had is no "0": its cell says so, in
            // a cell of the same shape (the comparison reads the nine cells
            // in order), and the cells filled next no longer find its
            // placeholder.
            if (HasNoData(code))
                page.FillPlaceholder(RunPlaceholder("t." + IntToStr(n)), NoDataWordRun);
            counts[n - 1] = state.Content(code);
        }
        page.FillCountCells(KindCode(kind_.kind), counts, state.DbQueries());
        return;
    }
    // A section that could not be had reads so, not "空" (answered without
    // records), nor as what was made of no answer; so does a chart whose
    // parts could not be had.
    const auto noData = [&] {
        page.FillPlaceholder(SectionPlaceholder(row.key), NoDataWordContent);
        // Nor is its chart drawn.
        if (row.fill == WordFill::Chart)
            run_->MarkChartFailed(row.key);
    };
    if ((row.fill != WordFill::Own && HasNoData(row.key)) ||
        (row.partsMissing && row.partsMissing(state))) {
        noData();
        return;
    }
    if (row.fill == WordFill::Own) {
        row.own(page, state);
        return;
    }
    std::string value = row.value ? row.value(state) : state.Content(row.key);
    if (row.change)
        value = row.change(value);
    if (row.fill == WordFill::Plain) {
        page.FillPlaceholder(SectionPlaceholder(row.key), value);
        return;
    }
    if (row.fill == WordFill::Content) {
        page.FillSectionContent(row.key, value);
        return;
    }
    if (row.termChart)
        value = TMyFunFlash::TermChartXml(value);
    if (row.chartChange)
        value = row.chartChange(value);
    // A chart made of parts none of which could be had.
    if (row.missingWhenEmpty && value.empty()) {
        noData();
        return;
    }
    // A picture that could not be had reads so, like every part that failed,
    // not "空", and is told.
    bool missing = false;
    std::string failure;
    const std::string picture = WordChartParagraph(row.key, value, row.chart, &missing, &failure);
    if (missing) {
        page.FillPlaceholder(SectionPlaceholder(row.key), NoDataWordContent);
        run_->MarkChartFailed(row.key);
        if (!failure.empty())
            ReportFailure(failure);
        return;
    }
    page.FillChartContent(row.key, picture);
}

void TWordReportFrame::MoveProgress(const KeyProgress& progress) {
    if (run_->StopRequested())
        return;
    const int status = kind_.writeStatus ? progress.status : 0;
    if (status == 0 && progress.overall == OverallStep::None)
        return;
    // The same path as every other change of the panes (the top tables'
    // among them), so the bar shows the steps in the order they were made.
    ChangeProgress(run_->WindowPtr(), [status, overall = progress.overall](MainWindow& window) {
        if (status)
            window.rzStatus.SetPercent(status);
        TProgressPane& bar = window.RzProgressStatus;
        switch (overall) {
        case OverallStep::None:
            break;
        case OverallStep::Always:
            bar.StepIfBelow(AlwaysLimit);
            break;
        case OverallStep::Below98:
            bar.StepIfBelow(98);
            break;
        case OverallStep::Cap99:
            if (bar.Percent() > 98)
                bar.SetPercent(99);
            break;
        }
    });
}

bool TWordReportFrame::WriteReport() {
    if (wordReportFile_.empty())
        throw std::runtime_error("Word报告文件名为空");
    const std::string folder = run_->Window().ModelPath.Get();
    TWordReportTemplate page =
        TWordReportTemplate::Load((folder.empty() ? ExecutableFolder() + "projmodel/"
                                                  : IncludeTrailingPathDelimiter(folder)) +
                                  kind_.templateName);
    // Held by MakeReport since the list of sections without data was made;
    // a write of its own reads one view too.
    const ReportRun::SectionsHold sections = run_->HoldSections();
    const auto window = run_->WindowPtr();
    if (kind_.writeStatus)
        ChangeProgress(window, [](MainWindow& w) {
            w.rzStatus.SetVisible(true);
            w.rzStatus.SetPercent(1);
        });
    for (const WordKeyRow& row : kind_.keys) {
        if (run_->StopRequested())
            return false;
        FillKey(page, row);
        MoveProgress(row.progress);
        if (row.after)
            row.after(*run_);
    }
    if (kind_.writeStatus)
        ChangeProgress(window, [](MainWindow& w) { w.rzStatus.SetVisible(false); });
    if (kind_.finish)
        kind_.finish(page);
    if (run_->StopRequested())
        return false;
    // A document a word processor cannot read is no report, whatever it holds.
    if (const std::string fault = XmlWellFormedError(Utf8Encode(page.Text())); !fault.empty())
        throw std::runtime_error("Word报告不是格式正确的XML文档，未保存：" + fault);
    if (!SaveUtf8File(wordReportFile_, page.Text(), false))
        throw std::runtime_error("Word报告文件无法写入：" + wordReportFile_);
    if (kind_.fullProgressAtEnd)
        ChangeProgress(window, [](MainWindow& w) { w.RzProgressStatus.SetPercent(100); });
    return true;
}

void TWordReportFrame::WriteDumps() {
    if (LoadTrace.load() != 1)
        return;
    const auto [requests, contents] = run_->State().WithLock([](const TRptAnalyseGVar::Lists& l) {
        return std::make_pair(l.RequestList.Text(), l.ContentStore.Text());
    });
    const std::string requestName = std::string("jpwGHListSearch") + kind_.dumpWord + ".text";
    const std::string contentName = std::string("jpwgHListRst") + kind_.dumpWord + ".text";
    // The dumps help to find faults; a failed one is told, the report goes on.
    if (!WriteTraceDump(requestName, requests))
        ReportFailure("调试文件无法写入：" + requestName);
    if (!WriteTraceDump(contentName, contents))
        ReportFailure("调试文件无法写入：" + contentName);
}

} // namespace korim
