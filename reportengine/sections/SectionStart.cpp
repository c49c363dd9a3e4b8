/*
 * Starts the section thread class that matches a plan row's thread kind, with the row, its
 * expression and a request id. Each thread is started through TSectionThread::Launch. Count and
 * Search rows both start TThdRptSearchEh; the row's type fields tell the two apart.
 */
#include "reportengine/sections/SectionStart.h"

#include "reportengine/sections/ClusterThread.h"
#include "reportengine/sections/SearchThreads.h"
#include "reportengine/sections/ThdRptSearchPerson.h"
#include "reportengine/sections/ThesaurusThread.h"

namespace korim {

std::shared_ptr<TThread> StartSectionThread(const std::shared_ptr<ReportRun>& run,
                                            const SectionPlanRow& row, const std::string& query,
                                            const std::string& requestId) {
    switch (row.thread) {
    case PlanThread::Count:
    case PlanThread::Search:
        return TSectionThread::Launch<TThdRptSearchEh>(run, row, query, requestId);
    case PlanThread::Cluster:
        return TSectionThread::Launch<TThdRptCluster>(run, row, query, requestId);
    case PlanThread::Thesaurus:
        return TSectionThread::Launch<TThdRptSearchKey>(run, row, query, requestId);
    case PlanThread::Person:
        // The person thread takes one more constructor argument, passed here as false.
        return TSectionThread::Launch<TThdRptSearchPerson>(run, row, query, requestId, false);
    }
    // A thread kind outside the switch starts nothing and gives nullptr.
    return nullptr;
}

} // namespace korim
