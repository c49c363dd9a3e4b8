#pragma once
// The waits of a report's frame for sets of its section threads: the Word
// edition's batches and the gap filler's restarts. Each is bounded by
// LastSectionsWaitMs of the clock: the launch's last batch as a report's last
// sections are, a full batch from its start, and all the restart waits of one
// report together. A service that takes a request and holds it delays the
// report by that time at most, however long the request's own limits.
//
// A section still running when a wait gives up (this one, or the first
// wave's) is given up on: the report lacks it (it started and has not ended:
// ReportRun::SectionMissing), the gap filler does not start it again, and it
// ends with its run.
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

// How often the waits for restarted sections look whether they ended.
inline constexpr int64_t RestartPollMs = 1000;

class TSectionWaits {
public:
    explicit TSectionWaits(ReportRun& run);

    // Waits until every thread (nullptr: none started) has ended, looking
    // every pollMs, for at most boundMs of clock time whatever runs; then
    // gives up on those still running. False when the run was stopped.
    bool WaitAtMost(const std::vector<std::shared_ptr<TThread>>& threads, int64_t boundMs,
                    int64_t pollMs);
    // Waits for threads as for a report's last sections (FinishedWaitFor):
    // once no more than two of them run, it gives up on those after
    // LastSectionsWaitMs. False when the run was stopped.
    bool WaitForLastSections(const std::vector<std::shared_ptr<TThread>>& threads, int64_t pollMs);
    // Gives up on those of the threads that still run (a wait ended by a rule
    // of its own).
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
