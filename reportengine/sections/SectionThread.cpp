#include "reportengine/sections/SectionThread.h"

#include "common/service/RequestFailures.h"
#include "common/service/ServiceWatch.h"
#include "platform/StatusSink.h"
#include "platform/Text.h"
#include "reportmodel/MyFunRptMain3Common.h"
#include "reportmodel/ReportRun.h"
#include "reportmodel/RptAnalyseGVar.h"
#include "reportmodel/SectionDocuments.h"

#include <algorithm>

namespace korim {

TSectionThread::TSectionThread(std::shared_ptr<ReportRun> run, std::string code,
                               std::string requestId, const char* unitName)
    : run_(std::move(run)), code_(std::move(code)), requestId_(std::move(requestId)),
      unitName_(unitName), requests_(std::make_shared<RequestTally>(run_->Service())) {}

void TSectionThread::GiveUp() {
    givenUp_ = true;
    // Whatever it stored before, a section given up on is missing.
    run_->MarkSectionGivenUp(attempt_);
    requests_->Stop();
}

void TSectionThread::PrepareLaunch(ReportRun& run) {
    run.State().IncSearchThreads();
}

void TSectionThread::StartListed(const std::shared_ptr<TSectionThread>& thread) {
    // Until it ends, the section is one a wait may give up on. The thread
    // writes under the attempt it begins, and nothing once a restart began
    // another.
    thread->attempt_ = thread->run_->MarkSectionStarted(thread->code_);
    thread->SetFreeOnTerminate(true);
    // Bound before the work starts, so every end is counted, also one whose
    // work threw.
    thread->OnTerminate = BindReportProgressTick(thread->run_->CommonPtr());
    thread->Start();
    thread->run_->State().AddThread(thread->code_, thread);
}

void TSectionThread::Execute() {
    // Only the section's own requests count: whether they failed tells a
    // failed section from one the service answered without records.
    const RequestFailureTally& failedRequests = failedRequests_.emplace();
    bool failed = false;
    // The section's requests are the run's, and counted for the section.
    const ScopedRequestWatch watch(requests_);
    try {
        if (!Stopped())
            Work();
    } catch (const std::exception& e) {
        // The section stays unstored; the builder's gap filler may start it
        // again, and the failure line says which section it was. What it
        // stored before (its previews failed, say) is its answer. A thread
        // stopped meanwhile tells nothing.
        if (!Stopped())
            ReportFailure(requestId_ + unitName_ + ":" + code_ + ": " + e.what());
        failed = !stored_;
    }
    if (Stopped())
        return;
    storedBeside_.insert(storedBeside_.begin(), code_);
    failed = failed || failedRequests.Count() > 0;
    for (const std::string& code : storedBeside_)
        run_->MarkSectionEnded(attempt_, code, failed);
    RedrawDocumentsDrawingFromIt();
}

void TSectionThread::RedrawDocumentsDrawingFromIt() {
    // Answered or failed, the section is decided now, and documents drawn
    // before may show it otherwise. After the end, so that what their charts
    // meet decides nothing of this section; before the thread is counted as
    // ended, so that the report's waits see the previews drawn again.
    for (const std::string& code : storedBeside_) {
        if (Stopped() || !run_->SectionAttemptWrites(attempt_, code))
            continue;
        try {
            RedrawDocumentsDrawingFrom(*run_, code);
        } catch (const std::exception& e) {
            if (!Stopped())
                ReportFailure(requestId_ + unitName_ + ":" + code + ": " + e.what());
        }
    }
}

bool TSectionThread::Stopped() const {
    return givenUp_.load() || run_->StopRequested();
}

const std::string& TSectionThread::Format() const {
    return run_->Request.Format;
}

bool TSectionThread::Store(std::string_view code, std::string_view requestLine,
                           std::string_view content) {
    return run_->State().WithLock([&](TRptAnalyseGVar::Lists& lists) {
        // Checked under the lock a restart's store takes too: an earlier
        // attempt either stores before the restart does, which then replaces
        // it, or not at all. Its "0" for a failed count never overwrites the
        // restart's answer.
        if (Stopped() || !run_->SectionAttemptWrites(attempt_, code))
            return false;
        if (!requestLine.empty() && lists.RequestList.IndexOfName(code) < 0)
            lists.RequestList.Add(requestLine);
        for (int i = lists.ContentStore.Count() - 1; i >= 0; --i)
            if (SameText(lists.ContentStore.Names(i), code))
                lists.ContentStore.Delete(i);
        std::string line(code);
        line.append("=").append(content);
        lists.ContentStore.Add(line);
        stored_ = true;
        // Had from now on, the thread's own previews drawing it, unless what
        // is stored stands for a failed request ("0" for a count).
        run_->MarkSectionStored(attempt_, code, !failedRequests_ || failedRequests_->Count() > 0);
        if (!SameText(code, code_) &&
            std::none_of(storedBeside_.begin(), storedBeside_.end(),
                         [&](const std::string& c) { return SameText(c, code); }))
            storedBeside_.emplace_back(code);
        return true;
    });
}

void TSectionThread::RenderDocuments(std::string_view code) {
    // After a failed request the documents would be made of what could not be
    // had, and never be offered (a row is shown done only when nothing it was
    // made from failed): they are not made, nor their charts asked for. A
    // restart that gets the answer makes them. A thread a restart has
    // overtaken draws nothing over the restart's documents.
    if (!Stopped() && failedRequests_ && failedRequests_->Count() == 0 &&
        run_->SectionAttemptWrites(attempt_, code))
        RenderSectionDocuments(*run_, code);
}

std::string SectionRequestLine(std::string_view code, std::string_view key,
                               std::initializer_list<std::string_view> fields) {
    std::string line(code);
    line.append("=").append(key);
    for (std::string_view field : fields)
        line.append("##").append(field);
    return line;
}

} // namespace korim
