#pragma once
// The topic thesaurus section thread TThdRptSearchKey: section "k1.1" stores
// the thesaurus card of the subject word, section "k2.2" the ten-year chart
// of the subject's trend and, under "K8.1", the table of the words that occur
// with it; any other code stores the search reply as it came. Start it with
// TSectionThread::Launch.
#include "reportengine/sections/SectionPlan.h"
#include "reportengine/sections/SectionThread.h"

#include <string>

namespace korim {

class TThdRptSearchKey : public TSectionThread {
    friend class TThread;

protected:
    // The row's code, type, dbType, fmtType, pageno, pagerecno and showup.
    TThdRptSearchKey(std::shared_ptr<ReportRun> run, const SectionPlanRow& row, std::string qstr,
                     std::string requestId);
    void Work() override;

private:
    // The chart of the k2.2 reply in the run's format.
    std::string TrendChart(const std::string& reply);

    const std::string type_;
    const std::string dbType_;
    const std::string fmtType_;
    const std::string qstr_;
    const int pageno_;
    const int pagerecno_;
    const bool showup_;
};

} // namespace korim
