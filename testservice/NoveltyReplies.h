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

// One record of NoveltyRecordsAnswer, its NoveltyRecordTitle; an identifier
// starting with "br" has a "<br/>" and the organisation in its text, so it
// makes two paragraphs.
std::string NoveltyRecordWordml(std::string_view dbType, std::string_view identifier);

// The key of a strategy's records: another strategy lists other records.
std::string NoveltyStrategyKey(std::string_view query);
// The identifier of the n-th record (from 1) of a result page's database
// list, for a strategy's key: "r" (the first record "br"), the database code,
// "q", the key, "n" and the number.
std::string NoveltyRecordId(std::string_view code, std::string_view strategyKey, int n);
// The title of the record of that identifier, as the result page lists it and
// the records answer gives it (UTF-8): the user's ticked papers are the
// report's. Records of one list have distinct titles.
std::string NoveltyRecordTitle(std::string_view identifier);

} // namespace korim::standin
