#pragma once
// The stand-in's answers shaped as the report sections read them, on top of
// the plain search and cluster answers (SearchReplies.h).
//
// A search asked for a display format (fmtType other than "0") answers the
// meta head, one line break, then the page's records as list items: "<li>"
// items for the HTML formats, "<w:p>" paragraphs for the Word formats "11",
// "12" and "13". Each record shows its title, linked to the service's record
// page ("R.aspx?q=" and the record id), and its first author. Cluster
// requests over the category fields answer category words the sections turn
// into captions: degree levels, patent type codes, library class letters and
// regions. Texts are UTF-8.
#include "testservice/TestService.h"

#include <string>
#include <string_view>

namespace korim::standin {

// True for the Word display formats.
bool IsWordFmtType(std::string_view fmtType);

// "/es/DataFactory.ashx": display formats as above, everything else as
// DataFactoryReply.
ServiceReply SectionSearchReply(const ServiceRequest& request);
// "/es/RMSClusterFactory.ashx": category fields as above, everything else as
// ClusterFactoryReply.
ServiceReply SectionClusterReply(const ServiceRequest& request);

// A formatted search page of a query over a database.
std::string FormattedSearchAnswer(std::string_view query, std::string_view dbType,
                                  std::string_view fmtType, int totalHits, int pageno,
                                  int pagerecno);
// The title shown for the record at a 0-based position of a query's result.
std::string FormattedRecordTitle(std::string_view query, std::string_view dbType, int position);

// A Termset cluster answer of the given UTF-8 words, each with its count.
std::string CategoryClusterAnswer(std::string_view cName, std::string_view seed);

} // namespace korim::standin
