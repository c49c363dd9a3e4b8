#pragma once
// The offline report-run thread: the twin of TCreatRpt that takes its report
// from a parameter record. It shows its own waiting and ready pages, writes
// the log text with shorter keys, keeps the person's brackets, widens the
// topic by its English terms, and neither fills the process grid nor turns it
// into preview links. Its tab shows the offline "being generated" state while
// it runs, and the finished or the earlier state when it ends, as with
// TCreatRpt.
#include "reportengine/run/CreatRpt.h"

#include <memory>
#include <string>

namespace korim {

// The parameters of an offline run, as the window fills them.
struct RecRptSrvParm {
    std::string Format; // format code of the report
    int Kind = 0;       // report kind code
    std::string Organisation;
    std::string OrgNames;     // the organisation names joined by "+"
    std::string OrgExpansion; // the organisation as the searches' index restriction
    std::string Person;
    std::string Topic;
    std::string Fund;
    std::string Discipline;
    std::string ExtraText; // display text of the discipline codes, for the head
};

class TCreatRptSrv : public ReportRunThread {
public:
    // Makes the run of the record and starts it in the tab: the record gives
    // the kind, format code, inputs and restriction of the request; the
    // request given brings the tab, its earlier state, the report and Word
    // files and the current queries. window: null for the current main
    // window. Throws std::runtime_error for a kind code that is no report
    // kind, and when the tab's run still runs.
    static std::shared_ptr<TCreatRptSrv> Start(const RecRptSrvParm& parm, ReportRequest request,
                                               std::shared_ptr<MainWindow> window = nullptr);

private:
    TCreatRptSrv(ReportRequest request, std::shared_ptr<MainWindow> window);
    friend class TThread;
};

// The offline run's waiting, ready, head and log texts.
extern const ReportRunVariant OfflineRunVariant;

} // namespace korim
