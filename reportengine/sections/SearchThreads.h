#pragma once
// The two search section threads: TThdRptSearchEh (one search, one
// all-pages fetch or one database count per section) and TThdRptSearch (one
// hit count per section, for the Word person report). Start them with
// TSectionThread::Launch.
#include "reportengine/sections/SearchContent.h"
#include "reportengine/sections/SectionPlan.h"
#include "reportengine/sections/SectionThread.h"

#include <string>
#include <string_view>

namespace korim {

// The search type of a per-database count.
inline constexpr const char* MetaLiveType = "MetaLive";

class TThdRptSearchEh : public TSectionThread {
    friend class TThread;

protected:
    // The row's code, type (the search request's, or "MetaLive" for a count
    // over dbType), dbType, fmtType, pageno, pagerecno and showup.
    TThdRptSearchEh(std::shared_ptr<ReportRun> run, const SectionPlanRow& row, std::string qstr,
                    std::string requestId);
    void Work() override;

private:
    std::string CountContent();
    std::string SearchContent();

    const std::string type_;
    std::string dbType_; // a count over "105" asks "313"
    const std::string fmtType_;
    const std::string qstr_;
    const int pageno_;
    const int pagerecno_;
    const bool showup_;
};

class TThdRptSearch : public TSectionThread {
    friend class TThread;

protected:
    TThdRptSearch(std::shared_ptr<ReportRun> run, std::string code, std::string dbType,
                  std::string fmtType, std::string qstr, std::string requestId);
    void Work() override;

private:
    const std::string dbType_;
    const std::string fmtType_;
    const std::string qstr_;
};

} // namespace korim
