#pragma once
// The person section thread: one search of the author records of the report's
// person, from which it stores the profile list "p1.1AA", the keywords "p8.1",
// the subject spread "p7.1" and, for Word output, the co-author table "p6.1"
// (PersonInfoSections.h). Whatever key it is launched under, the contents go
// under these codes; the key names its request line and its section
// documents. Start it with TSectionThread::Launch.
#include "reportengine/sections/SectionPlan.h"
#include "reportengine/sections/SectionThread.h"

#include <string>

namespace korim {

class TThdRptSearchPerson : public TSectionThread {
    friend class TThread;

protected:
    // The row's code (the key), type, dbType, fmtType, pageno, pagerecno and
    // showup. wordOutput: the WordML forms and the co-author table; otherwise
    // HTML.
    TThdRptSearchPerson(std::shared_ptr<ReportRun> run, const SectionPlanRow& row, std::string qstr,
                        std::string requestId, bool wordOutput);
    void Work() override;

private:
    const std::string type_;
    const std::string dbType_;
    const std::string fmtType_;
    const std::string qstr_;
    const int pageno_;
    const int pagerecno_;
    const bool showup_;
    const bool wordOutput_;
};

} // namespace korim
