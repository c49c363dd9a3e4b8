#pragma once
// The stand-in's answers to search, count and cluster requests, with small
// deterministic data: the same request gives the same answer on every run.
//
// Search answers have the service's shape: a head of TotalHitRec, TotalPage
// and DbnameCount meta elements (DbnameCount is never empty, also for zero
// hits), one line break, then the page's REC records, each with RecFieldCount
// positional children. Pages count from 1; page number 0 is the first page
// as well. Texts are UTF-8.
#include "testservice/TestService.h"

#include <string>
#include <string_view>
#include <vector>

namespace korim::standin {

inline constexpr int RecFieldCount = 60;

// "/es/DataFactory.ashx": the term-expansion answers first (ExpansionEndpoints.h),
// then "type" 4, the count summary (six counts joined by ","); anything else
// is a search page.
ServiceReply DataFactoryReply(const ServiceRequest& request);
// The same, with a search's hit count fixed instead of taken from the query.
ServiceReply DataFactoryReplyWithHits(const ServiceRequest& request, int totalHits);
// "/es/RMSClusterFactory.ashx": a "<RMSCluster>" reply with a "result" element
// ("%"-joined item counts) and Termset blocks of TermName and TP items: the ten
// years for "cType" 3, the years with records for the year field "440" (both
// oldest first, with the counts of YearCounts of "schStr" in the search
// database the cluster database counts); otherwise one block per field of
// "cName" (a pair such as "393,390" gives two), each of the terms that field
// holds: persons for the author fields ("390", "380", "300"), organisations for
// the organisation fields ("393", "303", "403", "530"), journals for "400",
// subject words for any other (at most "resultNum" items, largest count first).
ServiceReply ClusterFactoryReply(const ServiceRequest& request);

// The cluster field of publication years.
inline constexpr const char* YearField = "440";
// The years a query's records fall in: the last YearsCounted years up to now.
inline constexpr int YearsCounted = 10;
int FirstCountedYear();
// The number of records of each of those years, oldest first.
std::vector<int> YearCounts(std::string_view query, std::string_view dbType);

// The meta head of a search answer, each meta element followed by a line break.
std::string SearchHead(std::string_view dbName, int totalHits, int totalPages);

// The records [First, Last) of a page, 0-based over the whole result.
struct SearchPage {
    int TotalHits = 0; // never negative
    int TotalPages = 0;
    long long First = 0;
    long long Last = 0;
};
// Page pageno of pagerecno records each; 0 and 1 both name the first page.
SearchPage PageOfResult(int totalHits, int pageno, int pagerecno);

// The hit count of a query over a database when no test fixes it: the sum of
// its YearCounts; of a query narrowed to one year ("(q) AND ((YEAR:\"y\"))"),
// that year's count of q.
int SearchHitCount(std::string_view query, std::string_view dbType);
// A whole search answer.
std::string SearchAnswer(std::string_view query, std::string_view dbType, int totalHits, int pageno,
                         int pagerecno);
// The ID (child 0) of the record at a 0-based position of the whole result:
// "R" and the position + 1.
std::string SearchRecordId(int position);

// The terms a query names, in order, each once: every text between double
// quotes and every unquoted term of a field ("CN:储能" up to the next blank or
// ")"). `(ORG:"北京大学")` names 北京大学, `(CN:储能) OR (EN:"Energy storage")`
// 储能 and Energy storage.
std::vector<std::string> NamedTerms(std::string_view query);
// What a query asks for: its first named term, or the whole query, trimmed,
// when it names none.
std::string AskedName(std::string_view query);
// The unquoted or quoted term of a field in a query ("" when it has none):
// FieldTerm("(CN:储能) OR (EN:\"E\")", "EN") gives E.
std::string FieldTerm(std::string_view query, std::string_view field);

} // namespace korim::standin
