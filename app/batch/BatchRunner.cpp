#include "app/batch/BatchRunner.h"

#include "app/reports/PageArchive.h"
#include "app/reports/ReportInputPanel.h"
#include "app/reports/ReportLaunch.h"
#include "app/reports/ReportTabs.h"
#include "client/BatchJobs.h"
#include "client/MainFrame.h"
#include "client/StartupState.h"
#include "common/mainwindow/MainWindow.h"
#include "common/mainwindow/ReportInputs.h"
#include "common/settings/Settings.h"
#include "common/text/TextHelpers.h"
#include "platform/Clock.h"
#include "platform/Files.h"
#include "platform/StatusSink.h"
#include "platform/Text.h"
#include "platform/UserPrompts.h"
#include "platform/gui/Browser.h"
#include "platform/gui/ClockTimer.h"
#include "platform/gui/ExceptionSafe.h"
#include "platform/gui/ExitHook.h"
#include "platform/gui/QtDispatcher.h"
#include "platform/gui/QtText.h"
#include "reportengine/run/CreatRpt.h"
#include "reportmodel/ReportRun.h"

#include <QLineEdit>
#include <QPointer>
#include <QTimer>
#include <QUrl>
#include <QWebEngineLoadingInfo>
#include <QWebEnginePage>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <exception>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace korim {

namespace {

constexpr size_t TopicBusyFlag = 2;
constexpr int64_t PollMs = 5;
// A stopped run gets this long to end before the next job goes on anyway.
constexpr int64_t StopGraceMs = 30000;
// Loads of the finished report page before a job gives up on it.
constexpr int PageLoadAttempts = 3;

std::atomic<bool> batchStarted{false};

class BatchRun : public std::enable_shared_from_this<BatchRun> {
public:
    explicit BatchRun(BatchRunnerHost& form)
        : form_(&form), owner_(form.RunOwner()), core_(CurrentMainWindow()),
          poll_(new TTimer("batchPoll", PollMs, form.RunOwner())) {}

    void Start() {
        prompts_ = std::make_unique<PromptScript>();
        // Whoever started the batch reads its progress, failures and notices
        // (the service is slow) on standard error, whether the trace file is
        // on or not; the reports' own search lines stay in the trace.
        console_ = AddStatusSink([](const StatusLine& line) {
            const bool own = line.kind == StatusKind::Trace && Pos("批量执行", line.text) != 0;
            if (own || line.kind == StatusKind::Notice || line.kind == StatusKind::Failure)
                PrintBatchStatusLine(line);
        });
        const BatchSettings settings = CurrentBatchSettings();
        saveFolder_ = settings.SaveFolder.empty() ? AppPath.Get() : settings.SaveFolder;
        SetBatchAddresses(settings.Addresses);
        limitMs_ = BatchJobLimitMs(AppPath.Get() + "system.ini");
        const BatchJobFile file = ReadBatchJobs(BatchJobText.Get().Text());
        if (!file.Loaded) {
            ReportFailure("批量执行：任务文件不是有效的XML" +
                          (file.Problem.empty() ? std::string() : "（" + file.Problem + "）"));
            failed_ = true;
            Finish();
            return;
        }
        jobs_ = file.Jobs;
        AutoOrgExt = 0;
        AutoKeyExt = 1;
        AutoEnPersonExtInt = 1;
        AutoEnDictExt = 1;
        AutoEnOrgExt = 1;
        AutoRwOrgExt = 1;
        TraceLine("批量执行：" + IntToStr(static_cast<long long>(jobs_.size())));
        TraceLine("批量执行：" + SaveFolderLine(settings));
        // Every name is checked against its folder before the first report
        // runs, and a refused one is told at once.
        checks_.reserve(jobs_.size());
        for (size_t i = 0; i < jobs_.size(); ++i) {
            checks_.push_back(CheckBatchJob(jobs_[i], saveFolder_));
            if (checks_.back().Verdict == BatchJobVerdict::Refuse) {
                failed_ = true;
                ReportFailure(JobName(i + 1) + " 失败：" + checks_.back().Reason);
            }
        }
        Next();
    }

private:
    std::string JobName(size_t number) const {
        return "批量执行：" + IntToStr(static_cast<long long>(jobs_.size())) + "_" +
               IntToStr(static_cast<long long>(number));
    }
    std::string JobName() const { return JobName(index_); }

    // Each step runs from the event loop, so a long job file never nests and
    // no step runs inside the timer, browser or save handler that ended the
    // one before.
    void Next() {
        // A job that has ended needs no previews of its sections, and its run
        // goes with it.
        if (run_)
            run_->Run()->RemoveWorkingFiles();
        run_.reset();
        if (!owner_)
            return;
        // So does its tab: a long job file keeps no tab per job.
        if (!tab_.empty())
            form_->ReleaseTab(std::exchange(tab_, std::string()));
        auto self = shared_from_this();
        QTimer::singleShot(0, owner_.data(), [self] { self->RunJob(); });
    }

    void JobFailed(const std::string& why) {
        failed_ = true;
        ReportFailure(JobName() + " 失败：" + why);
        Next();
    }

    void RunJob() {
        if (!owner_ || !poll_)
            return;
        if (index_ >= jobs_.size()) {
            Finish();
            return;
        }
        const BatchJobCheck& check = checks_[index_];
        const BatchJob& job = jobs_[index_++];
        TraceLine(JobName());
        ReportType = job.ReportFormat;
        // A skipped or refused job opens nothing; a refusal was told before
        // the first job ran.
        if (check.Verdict == BatchJobVerdict::Skip) {
            TraceLine(JobName() + " " + check.Reason);
            Next();
            return;
        }
        if (check.Verdict == BatchJobVerdict::Refuse) {
            Next();
            return;
        }
        file_ = check.File;
        // Sub-folders the name gives are made inside the save folder.
        if (const std::string folder = ExtractFilePath(file_); !ForceDirectories(folder)) {
            JobFailed("无法创建文件夹：" + folder);
            return;
        }
        form_->ANewtabExecute();
        tab_ = form_->CurrentTabTag();
        mht_ = check.RptFormat == "4";
        ReportLauncher& launcher = form_->BatchLauncher();
        ReportInputPanel* panel = launcher.Panel();
        panel->SetFieldText(panel->Field(KindTabTopic, ReportElement::Topic), job.ZT);
        panel->SetFieldText(panel->Field(KindTabTopic, ReportElement::Discipline), job.XK);
        panel->SetFieldText(panel->Field(KindTabTopic, ReportElement::Fund), job.JJ);
        const size_t asked = prompts_->Messages().size();
        const MakeOutcome made = launcher.MakeReport(KindTabTopic, check.RptFormat, file_);
        run_ = made.Run;
        if (!run_) {
            // A message box says it all; otherwise the refusal of the inputs
            // (shown in the window as a passing note).
            const auto messages = prompts_->Messages();
            if (messages.size() > asked)
                JobFailed(messages.back().Text);
            else
                JobFailed(made.Refusal.empty() ? std::string("报告未能开始")
                                               : "报告未能开始：" + made.Refusal);
            return;
        }
        started_ = GetTickCount();
        stopped_ = false;
        poll_->OnTimer = [self = shared_from_this()](TTimer&) { self->Poll(); };
        poll_->SetEnabled(true);
    }

    void Poll() {
        if (!owner_ || !poll_)
            return;
        const bool ended = run_->Finished() && !core_->ReportBusyFlags[TopicBusyFlag];
        const uint64_t elapsed = GetTickCount() - started_;
        if (!ended) {
            if (!stopped_ && elapsed >= static_cast<uint64_t>(limitMs_)) {
                stopped_ = true;
                run_->Stop();
                ReportFailure(JobName() + " 超时，已停止");
            }
            if (!stopped_ || elapsed < static_cast<uint64_t>(limitMs_ + StopGraceMs))
                return;
        }
        poll_->SetEnabled(false);
        if (stopped_) {
            JobFailed("未在限定时间内完成");
            return;
        }
        // A run that got no data at all wrote no report: the service failed
        // it, as it fails the parts of an incomplete one.
        if (const std::string nothing = run_->Run()->NothingHad.Get(); !nothing.empty()) {
            incomplete_ = true;
            ReportFailure(JobName() + " " + nothing);
            Next();
            return;
        }
        if (run_->Outcome() != ReportRunOutcome::Finished) {
            JobFailed("报告生成失败");
            return;
        }
        if (mht_) {
            ShowFinishedReport();
            return;
        }
        if (!FileExists(file_)) {
            JobFailed("报告文件未写出：" + file_);
            return;
        }
        TraceLine(JobName() + " 已保存：" + file_);
        TellGaps();
        Next();
    }

    // A kept report that lacks sections, charts or (in an archive) pictures
    // is no success: the job says what is missing, and the process ends with
    // a status of its own.
    void TellGaps(const MhtSaveResult& archive = {}) {
        const std::shared_ptr<ReportRun>& run = run_->Run();
        const std::vector<std::string> sections =
            run->GapsRecorded ? run->MissingCodes.Get() : run->FailedLookupCodes();
        const std::vector<std::string> charts = run->FailedCharts.Get();
        if (sections.empty() && charts.empty() && archive.missing.empty())
            return;
        incomplete_ = true;
        std::string gaps;
        if (!sections.empty())
            gaps = "有" + IntToStr(static_cast<long long>(sections.size())) + "个部分未取得数据";
        if (!charts.empty())
            gaps += (gaps.empty() ? "有" : "，有") +
                    IntToStr(static_cast<long long>(charts.size())) + "幅图表未能生成";
        if (const std::string left = MissingResourcesText(archive); !left.empty())
            gaps += (gaps.empty() ? "" : "，") + left;
        // A section whose count request failed lacks its chart too: its code
        // is named once.
        std::vector<std::string> codes;
        for (const auto* list : {&sections, &charts, &archive.missing})
            for (const std::string& code : *list)
                if (std::find(codes.begin(), codes.end(), code) == codes.end())
                    codes.push_back(code);
        ReportFailure(JobName() + " 报告不完整，" + gaps + "：" + Join(codes, "，"));
    }

    // The finished report must be the page shown when it is saved. The tab's
    // waiting page had the same file, and the run's own last load of it may
    // still be on its way when the run ends, so neither the address shown nor
    // the end of some load tells which page is there. The runner loads the
    // file itself, under an address of this load alone, and saves once that
    // load has succeeded. A load the browser stopped or failed is tried again
    // a few times: the file is there. So is one that another load ended
    // before it did: the browser drops a load that a later one replaces
    // without a word, and the run's own last load can come after this one.
    //
    // However it goes, the wait ends within the page bound: a load that
    // another one replaced ends with no signal at all, and a browser that
    // loads nothing has no stall of its own to tell.
    void ShowFinishedReport(int attempt = 1) {
        const std::string shown = form_->TabFile(form_->CurrentTabTag());
        if (shown.empty()) {
            JobFailed("报告页面未能显示");
            return;
        }
        if (attempt == 1)
            pageQuietSince_ = GetTickCount();
        const QString ours = QStringLiteral("batchjob=%1.").arg(index_);
        const QString load = ours + QString::number(attempt);
        QUrl url = QUrl::fromLocalFile(QString::fromStdString(ToSystemPath(shown)));
        url.setQuery(load);
        auto self = shared_from_this();
        WebBrowser* browser = form_->WbMain();
        QObject::disconnect(pageWatch_);
        QObject::disconnect(stallWatch_);
        // A page that makes no progress (a script of a service fragment that
        // never ends, say) fails its job; one that loads slowly goes on.
        browser->SetStallLimit(PageStallLimitMs);
        stallWatch_ = QObject::connect(browser, &WebBrowser::LoadStalled, poll_.data(),
                                       SafeSlot("batch report page stall", [self] {
                                           self->EndPageWait();
                                           self->JobFailed(PageStallReason);
                                       }));
        pageWatch_ = QObject::connect(
            browser->page(), &QWebEnginePage::loadingChanged, poll_.data(),
            SafeSlot("batch report page", [self, ours, load, attempt,
                                           browser = QPointer<WebBrowser>(browser)](
                                              const QWebEngineLoadingInfo& info) {
                if (info.status() == QWebEngineLoadingInfo::LoadStartedStatus)
                    return;
                // The report's content asked to leave it and was refused:
                // the browser ends the load as aborted on that address, with
                // the report still shown. Its file is what is saved.
                if (browser && browser->RefusedMove(info.url()) && browser->url().query() == load) {
                    self->EndPageWait();
                    self->SaveMht();
                    return;
                }
                // The browser stopped the load of the report read whole,
                // whose pictures their host held unanswered: the report
                // stands, and is saved without them.
                if (browser && info.url().query() == load &&
                    browser->StoppedWithPageKept(info.url())) {
                    self->EndPageWait();
                    self->SaveMht();
                    return;
                }
                if (info.url().query() != load) {
                    // The end of this job's own earlier load, which the
                    // later one replaced, says nothing of the later one.
                    if (info.url().query().startsWith(ours))
                        return;
                    if (attempt < PageLoadAttempts)
                        self->ShowFinishedReport(attempt + 1);
                    return;
                }
                if (info.status() == QWebEngineLoadingInfo::LoadSucceededStatus) {
                    self->EndPageWait();
                    self->SaveMht();
                } else if (attempt < PageLoadAttempts) {
                    self->ShowFinishedReport(attempt + 1);
                } else {
                    self->EndPageWait();
                    self->JobFailed("报告页面未能显示：" + FromQString(info.errorString()));
                }
            }));
        // The job's time limit holds for its page too, and so does the page
        // bound: while the browser loads, its own watch of progress holds the
        // page to it; while it loads nothing, the wait itself is held to it.
        poll_->OnTimer = [self, browser = QPointer<WebBrowser>(browser)](TTimer&) {
            const uint64_t now = GetTickCount();
            if (browser && browser->Loading())
                self->pageQuietSince_ = now;
            const int64_t bound = PageStallLimitMs;
            if (now - self->pageQuietSince_ >= static_cast<uint64_t>(bound)) {
                self->EndPageWait();
                self->JobFailed("报告页面未能显示：等待报告页面载入" + ClockSpanText(bound) +
                                "没有进展，已放弃");
                return;
            }
            if (now - self->started_ < static_cast<uint64_t>(self->limitMs_))
                return;
            self->EndPageWait();
            self->JobFailed("报告页面未能显示");
        };
        poll_->SetEnabled(true);
        browser->load(url);
    }

    void EndPageWait() {
        QObject::disconnect(pageWatch_);
        QObject::disconnect(stallWatch_);
        if (poll_)
            poll_->SetEnabled(false);
        if (owner_)
            form_->WbMain()->TellRepeatedScriptDialogs();
    }

    void SaveMht() {
        if (!owner_)
            return;
        const int64_t bound = ArchiveSaveLimitMs(limitMs_, GetTickCount() - started_);
        if (bound <= 0) {
            JobFailed("未在限定时间内完成");
            return;
        }
        SaveShownPageAsMht(
            *form_->WbMain(), file_,
            [self = shared_from_this()](const MhtSaveResult& result) {
                if (!result.saved) {
                    self->JobFailed("MHT保存失败（" + MhtFailureText(result) + "）：" +
                                    self->file_);
                    return;
                }
                TraceLine(self->JobName() + " 已保存：" + self->file_);
                self->TellGaps(result);
                self->Next();
            },
            bound);
    }

    void Finish() {
        TraceLine("结束批量执行");
        SetBatchAddresses(std::nullopt);
        QObject::disconnect(pageWatch_);
        QObject::disconnect(stallWatch_);
        prompts_.reset();
        console_ = {};
        // The run's report pages and working files go as the window's close
        // would take them.
        if (owner_)
            form_->DeleteWorkingFiles();
        // The timer's handler holds this run; letting go of it ends the run.
        if (poll_) {
            poll_->OnTimer = nullptr;
            poll_->deleteLater();
        }
        ExitProcess(failed_ ? BatchJobFailedStatus : incomplete_ ? BatchReportIncompleteStatus : 0);
    }

    BatchRunnerHost* form_;
    // Whether the window still lives (form_ is used only then).
    QPointer<QObject> owner_;
    std::shared_ptr<MainWindow> core_;
    QPointer<TTimer> poll_;
    QMetaObject::Connection pageWatch_;
    QMetaObject::Connection stallWatch_;
    std::unique_ptr<PromptScript> prompts_;
    StatusSinkToken console_;
    std::string saveFolder_;
    int64_t limitMs_ = 0;
    std::vector<BatchJob> jobs_;
    std::vector<BatchJobCheck> checks_;
    size_t index_ = 0;
    std::string file_;
    // The tag of the report tab the running job made.
    std::string tab_;
    bool mht_ = false;
    std::shared_ptr<ReportRunThread> run_;
    uint64_t started_ = 0;
    // Since when the runner has waited for the finished report's page with
    // the browser loading nothing.
    uint64_t pageQuietSince_ = 0;
    bool stopped_ = false;
    bool failed_ = false;
    // A report was kept without some of its sections or charts.
    bool incomplete_ = false;
};

} // namespace

void RunBatchJobs(BatchRunnerHost& form) {
    if (batchStarted.exchange(true))
        return;
    try {
        std::make_shared<BatchRun>(form)->Start();
    } catch (const std::exception& e) {
        ReportFailure(std::string("批量执行失败：") + e.what());
        ExitProcess(BatchJobFailedStatus);
    }
}

void PrintBatchStatusLine(const StatusLine& line) {
    std::fprintf(stderr, "%s%s\n", line.kind == StatusKind::Failure ? "! " : "",
                 Utf8Encode(line.text).c_str());
}

void ResetBatchOnce() {
    batchStarted = false;
}

} // namespace korim
