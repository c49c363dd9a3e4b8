#pragma once
// The cluster section thread TThdRptCluster: one clustering request per
// section, its answer turned into the section's content by the cluster kind:
// a ten-year trend table with its chart (stored under the next code), a chart
// of the yearly or categorical counts, the organisation and person rankings
// (the person table under the next code) or the person ranking, each filling
// the run's ranking lists, or the answer as it came. Start it with
// TSectionThread::Launch.
#include "reportengine/sections/SectionPlan.h"
#include "reportengine/sections/SectionThread.h"
#include "reportmodel/RankingTables.h"

#include <string>
#include <string_view>

namespace korim {

// Cluster kinds with steps of their own; any other kind is a cluster field
// sent as it is ("学位级别", "400" ...), whose answer is stored unchanged.
inline constexpr const char* ClusterTenYears = "十年";
inline constexpr const char* ClusterFiveYears = "五年";
inline constexpr const char* ClusterOrgPerson = "CltOrgPerson";
inline constexpr const char* ClusterPerson = "CltPerson";

// The clustered field of a kind over a cluster database: the field pair of
// the organisation and person rankings, the person ranking's field, or the
// kind itself.
std::string ClusterFieldOf(std::string_view kind, std::string_view rmsName);

class TThdRptCluster : public TSectionThread {
    friend class TThread;

protected:
    // The row's code, rmsName, sortBool, resultNum, cType, clusterKind and
    // chart (for the two trend kinds, a chart of the answer instead of a
    // table); schStr: the expression clustered.
    TThdRptCluster(std::shared_ptr<ReportRun> run, const SectionPlanRow& row, std::string schStr,
                   std::string requestId);
    void Work() override;

private:
    // The cluster request line of a code, listing key as the section it came from.
    std::string RequestLine(std::string_view code, std::string_view key) const;
    void TenYearStep(const std::string& reply);
    void RankingStep(const std::string& reply, bool organisations);

    const std::string rmsName_;
    const std::string schStr_;
    const std::string sortBool_;
    const std::string resultNum_;
    const std::string cType_;
    const std::string kind_;
    const bool chart_;
    const std::string cName_;
};

} // namespace korim
