#include "reportengine/sections/SectionWaits.h"

#include "platform/Clock.h"
#include "platform/Text.h"
#include "platform/Thread.h"
#include "reportengine/sections/SectionPlan.h"
#include "reportengine/sections/SectionThread.h"
#include "reportmodel/ReportRun.h"
#include "reportmodel/RptAnalyseGVar.h"

#include <algorithm>
#include <climits>

namespace korim {

namespace {

bool Ended(const std::shared_ptr<TThread>& thread) {
    return !thread || thread->Finished();
}

// Ended, or given up on by a wait: no wait waits for it again.
bool Settled(const std::shared_ptr<TThread>& thread) {
    if (Ended(thread))
        return true;
    const auto* section = dynamic_cast<const TSectionThread*>(thread.get());
    return section && section->GivenUp();
}

} // namespace

TSectionWaits::TSectionWaits(ReportRun& run) : run_(run) {}

bool TSectionWaits::Wait(const std::vector<std::shared_ptr<TThread>>& threads,
                         const FinishedWaitRule& rule,
                         const std::function<bool(int64_t ms)>& pause) {
    TRptAnalyseGVar& state = run_.State();
    const bool waited = WaitFinishedSections(
        rule,
        [&] {
            state.CountUnreportedSectionEnds();
            return static_cast<int>(std::count_if(threads.begin(), threads.end(), Settled));
        },
        pause);
    if (waited)
        GiveUpOnRunning(threads);
    return waited;
}

bool TSectionWaits::WaitForLastSections(const std::vector<std::shared_ptr<TThread>>& threads,
                                        uint64_t lastStartTick, int64_t pollMs) {
    // Three or more running are given up on a wait after the last start,
    // however much of it has passed in other waits.
    const FinishedWaitRule rule =
        FinishedWaitSinceLastStart(FinishedWaitFor(static_cast<int>(threads.size()), pollMs),
                                   static_cast<int64_t>(GetTickCount() - lastStartTick));
    return Wait(threads, rule, [this](int64_t ms) { return run_.Pause(ms); });
}

bool TSectionWaits::WaitAtMost(const std::vector<std::shared_ptr<TThread>>& threads,
                               int64_t boundMs, int64_t pollMs) {
    // The last sections' wait with every poll counted, whatever runs; its
    // last pause ends at the bound.
    int64_t leftMs = std::max<int64_t>(boundMs, 0);
    FinishedWaitRule rule;
    rule.sections = static_cast<int>(threads.size());
    rule.countedAbove = -1;
    rule.pollMs = pollMs;
    rule.maxCountedPolls =
        static_cast<int>(std::min<int64_t>(leftMs / pollMs + (leftMs % pollMs != 0), INT_MAX));
    return Wait(threads, rule, [&](int64_t ms) {
        const int64_t pause = std::min(ms, leftMs);
        leftMs -= pause;
        return run_.Pause(pause);
    });
}

void TSectionWaits::GiveUpOnRunning(const std::vector<std::shared_ptr<TThread>>& threads) {
    for (const std::shared_ptr<TThread>& thread : threads) {
        if (Ended(thread))
            continue;
        // A thread is counted a moment before it is finished; its section
        // has ended by then.
        auto* section = dynamic_cast<TSectionThread*>(thread.get());
        if (!section || run_.SectionEnded(section->Code()))
            continue;
        // Stopped now: it asks and tells nothing more, and stays missing.
        section->GiveUp();
        if (!GivenUpOn(section->Code()))
            givenUp_.push_back(section->Code());
    }
}

void TSectionWaits::BeginRestarts() {
    restartTimeLeftMs_ = LastSectionsWaitMs.load();
}

bool TSectionWaits::WaitForRestarts(const std::vector<std::shared_ptr<TThread>>& threads,
                                    int64_t pollMs, int64_t boundMs) {
    const uint64_t began = GetTickCount();
    const bool waited = WaitAtMost(threads, std::min(boundMs, restartTimeLeftMs_), pollMs);
    restartTimeLeftMs_ -=
        std::min<int64_t>(static_cast<int64_t>(GetTickCount() - began), restartTimeLeftMs_);
    return waited;
}

bool TSectionWaits::GivenUpOn(std::string_view code) const {
    return std::any_of(givenUp_.begin(), givenUp_.end(),
                       [&](const std::string& c) { return SameText(c, code); });
}

bool TSectionWaits::MayRestart(std::string_view code) const {
    return restartTimeLeftMs_ > 0 && !GivenUpOn(code);
}

} // namespace korim
