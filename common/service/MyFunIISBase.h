#pragma once
// Search, count and cluster requests of the report web service. Each builds
// the request lines of one question, hands them to PostToService and returns
// the answer as program text. None raises; status and trace lines go to
// sinks that show nothing.
//
// Queries are program text. Where said, every "+" of the request goes out as
// "~^~", which the service reads as "+". Page numbers: 0 asks for the first
// page, and the service takes 0 and 1 alike.
#include "common/service/ServicePoster.h"

#include <optional>
#include <string>
#include <string_view>

namespace korim {

// The run's search and cluster questions. Its one piece of state is the run's
// stop flag, which ends a question at once; one instance serves every thread
// of a run. Each question runs under a budget of RequestDeadline over all its
// tries; a question that fails tells the status sink.
class TMyFunIISBase {
public:
    explicit TMyFunIISBase(StopPredicate stop = {}) : stop_(std::move(stop)) {}

    // A search whose answer must carry the TotalHitRec meta and a non-blank
    // DbnameCount meta. Up to MaxErrCount tries (at least one); after the last
    // failed one the request goes once more with "CacheState=0" (its answer is
    // dropped). Empty when no try was accepted. "+" goes as "~^~".
    std::string SearchData(const std::string& type, const std::string& dbType,
                           const std::string& fmtType, const std::string& qstr, int pageno,
                           int pagerecno, bool showup);
    // One cluster request (service 4, whose rule decides success and retries).
    // "+" goes as "~^~".
    std::string ClusterData(const std::string& rmsName, const std::string& cName,
                            const std::string& schStr, const std::string& sortBool,
                            const std::string& resultNum, const std::string& cType);
    // The total hit count of a query over one database: the answer's first
    // database name, "=" and the sum of its counts; "" when no answer came.
    std::string GetDbnameCount(const std::string& code, const std::string& query);
    // Caption of a database code for status lines; "" for an unknown code.
    static std::string GetDbTypeCaption(std::string_view code);

private:
    StopPredicate stop_;
};

// The six counts of a query as the service answers them ("a,b,c,d,e,f"),
// untrimmed. A reply that is not six counts (IsCountSummary) is a failed
// attempt, like a POST that raises; after two failed attempts nothing, which
// is then reported to the status sink as a Failure line.
std::optional<std::string> RequestCountSummary(const std::string& query);
// True when the first six comma-separated items of a reply are integers,
// blanks around them allowed; later items are not looked at.
bool IsCountSummary(std::string_view answer);
// RequestCountSummary, "0,0,0,0,0,0" when it fails.
std::string QueryCountSummary(const std::string& query);

// One search request; the fourth and last arguments are not used.
std::string PostSearch(const std::string& type, const std::string& dbType, const std::string& query,
                       const std::string& unusedFormat, int pageno, int pagerecno,
                       const std::string& fmtType, bool showup, bool unusedFlag = false);

// A search with a database code and a format marker ("@-xml", see
// DbCodes.h); the query goes as UTF-8, "+" unchanged. A post that raises is
// made once more.
std::string SearchWithRecord(const std::string& type, const std::string& dbCode,
                             const std::string& query, int pageno, int pagesize,
                             const std::string& formatMarker, bool showup);
std::string SendSearchRequest(const std::string& type, const std::string& dbType,
                              const std::string& query, int pageno, int pagerecno,
                              const std::string& fmtType, bool showup);
// A search with a service database name; the query goes as the caller gives
// it, with "+" as "~^~".
std::string RawSearchWithRecord(const std::string& type, const std::string& dbName,
                                const std::string& query, int pageno, int pagesize,
                                const std::string& formatMarker, bool showup);
std::string SendRawSearchRequest(const std::string& type, const std::string& dbType,
                                 const std::string& query, int pageno, int pagerecno,
                                 const std::string& fmtType, bool showup);

// Request type "2" for kind "PageRecXml"; "1" for kinds "2" and "11" and
// whenever flag is 1; "2" otherwise. A raw search of that type.
std::string SearchByKind(const std::string& kind, const std::string& dbName,
                         const std::string& query, int pageno, int pagesize,
                         const std::string& formatMarker, bool showup, int flag = 0);
// The same under the caller's budget, with the whole outcome of the post and
// nothing told to the status sink.
PostOutcome SearchByKindOutcome(const std::string& kind, const std::string& dbName,
                                const std::string& query, int pageno, int pagesize,
                                const std::string& formatMarker, bool showup,
                                const RequestBudget& budget, int flag = 0);
// A type-1 search over a database code.
std::string SearchType1(const std::string& dbCode, const std::string& query, int pageno,
                        int pagesize, const std::string& formatMarker, bool showup);
// A type-3 question (query expansion): no database, no format, one record.
std::string SearchType3(const std::string& query);
std::string SearchType3Short(const std::string& query);

} // namespace korim
