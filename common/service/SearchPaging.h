#pragma once
// All pages of a search, joined under the client's REC page wrapper.
#include <string>

namespace korim {

// Records per page of a paged search.
inline constexpr int PageSize = 200;

// Asks for the first page (page number 0), reads the hit count from it and
// asks for the pages 2, 3, ... until every hit was fetched; the records of all
// pages in order under RecPageWrapper. "" when nothing came. A page without
// its DbnameCount meta (no search answer at all) adds nothing.
std::string FetchAllPages(const std::string& dbName, const std::string& query,
                          const std::string& formatMarker, bool showup);

} // namespace korim
