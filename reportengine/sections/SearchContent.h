#pragma once
// What the search section threads do to a search before they store it: fetch
// every page of it into one record list, and let its record links carry the
// client identifier.
#include <functional>
#include <string>
#include <string_view>

namespace korim {

// The records per page that ask for every page of a search.
inline constexpr int AllPagesRecNo = 4998;

// The client identifier that record links carry: the one inside
// SearchLinkBase ("" when that is not set).
std::string RecordLinkClientId();
// Every "aspx?q=" of a reply becomes "aspx?src=", the client identifier and
// "&q=" ("&amp;q=" in WordML); the identifier goes in as it is.
std::string RewriteRecordLinks(std::string_view content, std::string_view clientId, bool word);

// Every page of a search from firstPage on (page 0 is the service's first
// page, as page 1), fetched by fetchPage, joined into one record wrapper:
// the first page whole, each later one's records inserted before the
// wrapper's end. The fetch ends at a page without TotalPage or without hits,
// after the last page, or when stopped() holds before a page.
using SearchPageFetch = std::function<std::string(int page)>;
std::string FetchEveryPage(int firstPage, const SearchPageFetch& fetchPage,
                           const std::function<bool()>& stopped);

} // namespace korim
