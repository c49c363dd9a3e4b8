#pragma once
// All pages of a search, joined under the client's REC page wrapper.
#include "platform/Http.h"

#include <string>

namespace korim {

// Records per page of a paged search.
inline constexpr int PageSize = 200;
// At most this many records are fetched, whatever hit count the first page
// claims: a claim of two thousand million hits must not mean ten million
// requests.
inline constexpr int MaxFetchedRecords = 20000;
// After this many failed pages in a row the service is taken to be down and
// no further page is asked for.
inline constexpr int MaxConsecutiveFailedPages = 3;

// What FetchAllPages fetched, and whether that is all there was.
struct FetchedPages {
    // The records of every page that came, in order, under RecPageWrapper;
    // "" when none came.
    std::string Records;
    int Hits = 0;          // the hit count the first page claimed
    int PagesWanted = 0;   // pages of the (capped) hit count
    int PagesFetched = 0;  // pages that brought a search answer
    int PagesFailed = 0;   // pages asked for that brought none
    bool Complete = false; // every hit is among the records
    bool Stopped = false;  // the stop flag ended the fetch
    std::string Failure;   // why the records are not complete; "" when they are
};

// Asks for the first page (page number 0), reads the hit count from it and
// asks for the pages 2, 3, ... until every hit (up to MaxFetchedRecords) was
// fetched. A page that brings no search answer (its post failed, or the reply
// lacks the DbnameCount meta) adds nothing and makes the result incomplete;
// MaxConsecutiveFailedPages failures in a row end the fetch. Each page is a
// request with a budget of its own; `stop` ends the fetch at once. An
// incomplete result (not a stopped one) tells the status sink why. The hit
// count is told only with tellHits (the caller's window runs a report).
FetchedPages FetchAllPages(const std::string& dbName, const std::string& query,
                           const std::string& formatMarker, bool showup, StopPredicate stop = {},
                           bool tellHits = false);

} // namespace korim
