#pragma once
// Cluster ranking tables: a cluster reply's organisations or persons with their
// counts become a numbered table of names linked to the service's search page,
// WordML for the Word format ("5") and HTML otherwise. The same call keeps the
// names and counts in the ranking lists that the top-20 tables merge later.
#include "platform/StringList.h"

#include <string>
#include <string_view>

namespace korim {

class ReportRun;

// Which pair of a run state's ranking lists a table fills.
enum class RankingPair { Organisations, Persons };

// The database key and search name of a ranking database.
struct ClusterRankingDb {
    const char* rmsName;
    const char* dbKey;
    const char* searchName;
};
// The ranking database of a cluster database code; nullptr for a database
// without rankings.
const ClusterRankingDb* FindClusterRankingDb(std::string_view rmsName);

// Caption of a cluster database key ("literInfo" gives "中文期刊"); "" for others.
std::string DbKeyCaption(std::string_view dbKey);

// Ranking table of one database, WordML for the format code "5", HTML for any
// other. kind "Org" reads the reply's first Termset block (organisations),
// "person" the second (persons); any other kind gives an empty table. The lists then hold the
// block's names and counts, line i of one belonging to line i of the other; a section that runs
// again replaces what it stored before. A reply without "CDATA[" empties the lists; a block that is
// not XML leaves them as they were. Both give an empty table.
std::string TopTermsTable(std::string_view format, std::string_view reply, std::string_view dbKey,
                          std::string_view kind, TStringList& names, TStringList& counts,
                          std::string_view searchName, std::string_view baseQuery);
// The same in the run's format, on one database's pair of the run state's
// ranking lists (database: its index in RankingDatabases), changed under the
// run state's lock.
std::string TopTermsTable(std::string_view reply, std::string_view dbKey, std::string_view kind,
                          ReportRun& run, RankingPair pair, int database,
                          std::string_view searchName, std::string_view baseQuery);

// As TopTermsTable, but always the first Termset block; the kind only chooses
// the form of the rows and the table.
std::string TopPersonsTable(std::string_view format, std::string_view reply, std::string_view dbKey,
                            std::string_view kind, TStringList& names, TStringList& counts,
                            std::string_view searchName, std::string_view baseQuery);
std::string TopPersonsTable(std::string_view reply, std::string_view dbKey, std::string_view kind,
                            ReportRun& run, RankingPair pair, int database,
                            std::string_view searchName, std::string_view baseQuery);

// One HTML ranking row: row number, the name linked to the search of the base
// query narrowed to the name, and the count. Name and count are escaped for
// markup. "" for a key without caption.
std::string DatabaseResultRow(std::string_view dbKey, std::string_view name, std::string_view count,
                              std::string_view kind, int rowNumber, std::string_view searchName,
                              std::string_view baseQuery);

// The tables around rows of DatabaseResultRow; blank rows are skipped.
std::string NameCountTableWord(std::string_view kind, const TStringList& rows);
std::string NameCountTableHtml(std::string_view kind, const TStringList& rows);

} // namespace korim
