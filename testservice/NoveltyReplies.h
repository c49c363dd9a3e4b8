#pragma once
// The stand-in's answers to the novelty searches of the data service:
// - the record list of a strategy (type "1", fmtType "5"): the search head and
//   up to pagerecno HTML list items about the query;
// - the ticked records as WordML (type "7", fmtType "10"): qstr holds the
//   record identifiers joined by ","; one record of one or two paragraphs per
//   identifier, the records separated by the empty paragraph.
// Texts are UTF-8.
#include "testservice/TestService.h"

#include <optional>
#include <string>
#include <string_view>

namespace korim::standin {

// The answer of a novelty request, nothing for any other request.
std::optional<ServiceReply> NoveltySearchReply(const ServiceRequest& request);

std::string NoveltyListAnswer(std::string_view query, std::string_view dbType, int totalHits,
                              int pagerecno);
std::string NoveltyRecordsAnswer(std::string_view dbType, std::string_view identifiers);

// One record of NoveltyRecordsAnswer; an identifier starting with "br" has a
// "<br/>" in its text, so it makes two paragraphs.
std::string NoveltyRecordWordml(std::string_view dbType, std::string_view identifier);

} // namespace korim::standin
