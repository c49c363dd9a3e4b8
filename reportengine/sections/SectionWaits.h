#pragma once
// The waits of a report's frame for its section threads, and what becomes of
// a section a wait gives up on. Every wait is bounded by LastSectionsWaitMs of
// the program's clock, so a service that takes requests and holds them delays
// a report by that much at each wait, however long the requests' own limits:
// - a wave (the HTML first wave, FinishedWaitFor; the Word launch's last
//   batch, WaitForLastSections): while three or more of it still run, until
//   LastSectionsWaitMs after its last section started; once no more than two
//   run, for LastSectionsWaitMs from then, in whole polls;
// - a full Word batch (WaitAtMost): LastSectionsWaitMs from its first start,
//   whatever runs (never longer than a wave's bound);
// - the gap filler's restarts (WaitForRestarts): all its waits of one report
//   together, counted as the clock time they spent waiting; a full batch of
//   restarts keeps its own bound too.
//
// A section still running when a wait gives up (one of these, or the first
// wave's, GiveUpOnRunning) is given up on:
// - its thread is stopped at that moment (TSectionThread::GiveUp): the
//   request it waits for ends, it asks nothing more and tells nothing more;
// - the report lacks it (it started and has not ended:
//   ReportRun::SectionMissing), and it is named as missing;
// - no later wait waits for it, and the gap filler does not start it again.
// Once the restarts' time is used up the gap filler starts nothing more: no
// wait would be left for it.
#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace korim {

class ReportRun;
class TThread;
struct FinishedWaitRule;

// How often the waits for restarted sections look whether they ended; the
// wait for the Word launch's last batch, which comes with them, polls as often.
inline constexpr int64_t RestartPollMs = 1000;

class TSectionWaits {
public:
    explicit TSectionWaits(ReportRun& run);

    // Waits until every thread (nullptr: none started) has ended or was
    // given up on, looking every pollMs, for at most boundMs of clock time
    // whatever runs; then gives up on those still running. False when the
    // run was stopped.
    bool WaitAtMost(const std::vector<std::shared_ptr<TThread>>& threads, int64_t boundMs,
                    int64_t pollMs);
    // Waits for threads as for a wave (FinishedWaitFor) whose last thread
    // started at lastStartTick of the clock: while three or more run, until
    // LastSectionsWaitMs after that start; once no more than two run, for
    // LastSectionsWaitMs from then; then gives up on those still running.
    // False when the run was stopped.
    bool WaitForLastSections(const std::vector<std::shared_ptr<TThread>>& threads,
                             uint64_t lastStartTick, int64_t pollMs);
    // Gives up on those of the threads that still run (a wait ended by a rule
    // of its own): each is stopped at once.
    void GiveUpOnRunning(const std::vector<std::shared_ptr<TThread>>& threads);

    // The gap filler begins: its waits have LastSectionsWaitMs in all.
    void BeginRestarts();
    // A wait for restarted sections and those waited for with them: WaitAtMost
    // within boundMs and what is left of the restarts' time, which it uses up.
    bool WaitForRestarts(const std::vector<std::shared_ptr<TThread>>& threads,
                         int64_t pollMs = RestartPollMs,
                         int64_t boundMs = std::numeric_limits<int64_t>::max());
    // Whether the gap filler may start a section again: its waits have time
    // left (none would wait for it otherwise) and no wait gave up on it.
    bool MayRestart(std::string_view code) const;

private:
    bool Wait(const std::vector<std::shared_ptr<TThread>>& threads, const FinishedWaitRule& rule,
              const std::function<bool(int64_t ms)>& pause);
    bool GivenUpOn(std::string_view code) const;

    ReportRun& run_;
    int64_t restartTimeLeftMs_ = 0;
    std::vector<std::string> givenUp_;
};

} // namespace korim
