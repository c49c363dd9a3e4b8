/*
 * Resets the classic generator's result lists and the run's counters before a pass, and hands each
 * worker, numbered from 1, its list from each of the four groups.
 */
#include "reportengine/classic/ThdSubInit.h"

#include "common/mainwindow/ReportRunBase.h"

#include <stdexcept>
#include <string>

namespace korim {

void TThdSubInit::InitSubLists(ReportRunBase& run) {
    run.ClassicFinishedCount = 0;
    run.RptProgressBase = 0;
    for (Group& group : groups_)
        for (TStringList& list : group)
            list.Clear();
}

TThdSubInit::WorkerLists TThdSubInit::ListsOf(int worker) {
    if (worker < 1 || worker > ClassicWorkerCount)
        throw std::out_of_range("no classic worker " + std::to_string(worker));
    // Worker 1 reads index 0, worker 9 index 8.
    const size_t i = static_cast<size_t>(worker - 1);
    return {groups_[0][i], groups_[1][i], groups_[2][i], groups_[3][i]};
}

} // namespace korim
