/*
 * Checks the classic-section holder of per-worker lists. Each worker numbered 1 to
 * ClassicWorkerCount gets four lists of its own. InitSubLists empties every one of them and zeroes
 * the run's finished count and progress base.
 */
#include "reportengine/classic/ThdSubInit.h"

#include "common/mainwindow/ReportRunBase.h"

#include <gtest/gtest.h>

#include <set>
#include <stdexcept>

namespace korim {
namespace {

TEST(ThdSubInit, InitSubListsEmptiesEveryListAndResetsTheCounters) {
    TThdSubInit holder;
    std::set<const TStringList*> lists;
    for (int worker = 1; worker <= ClassicWorkerCount; ++worker) {
        const TThdSubInit::WorkerLists own = holder.ListsOf(worker);
        for (TStringList* list : {&own.A, &own.B, &own.C, &own.D}) {
            list->Add("left from the last pass");
            lists.insert(list);
        }
    }
    // Thirty-six distinct addresses in the set means no list is shared between workers. A worker
    // handed another's list would shrink the set.
    EXPECT_EQ(lists.size(), 36u) << "every worker has four lists of its own";

    ReportRunBase run(ReportRunStart{});
    run.ClassicFinishedCount = 7;
    run.RptProgressBase = 42;
    holder.InitSubLists(run);
    EXPECT_EQ(run.ClassicFinishedCount, 0);
    EXPECT_EQ(run.RptProgressBase, 0);
    for (const TStringList* list : lists)
        EXPECT_EQ(list->Count(), 0);
    // Worker numbers start at 1. Zero and 10 lie outside the valid range and must throw rather
    // than hand back some other worker's lists.
    EXPECT_THROW(holder.ListsOf(0), std::out_of_range);
    EXPECT_THROW(holder.ListsOf(10), std::out_of_range);
}

} // namespace
} // namespace korim
