#pragma once
// The result lists of one pass of the classic generator: four groups of nine
// lists, the n-th list of each group belonging to the n-th database worker.
#include "platform/StringList.h"

#include <array>

namespace korim {

class ReportRunBase;

inline constexpr int ClassicWorkerCount = 9;

class TThdSubInit {
public:
    // The four lists of worker 1 to 9.
    struct WorkerLists {
        TStringList& A;
        TStringList& B;
        TStringList& C;
        TStringList& D;
    };

    // Every list empty; the run's finished-worker count and progress base
    // back to 0, so the next finished worker takes a new base.
    void InitSubLists(ReportRunBase& run);

    // Worker numbers outside 1 to 9 throw std::out_of_range.
    WorkerLists ListsOf(int worker);

private:
    using Group = std::array<TStringList, ClassicWorkerCount>;
    std::array<Group, 4> groups_;
};

} // namespace korim
