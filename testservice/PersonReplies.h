#pragma once
// The stand-in's author-information search (dbType "19", fmtType "0"): the
// author records of the person report's person section, in the record
// wrapper behind the search head. Each record has 25 children read by
// position: 4 unit, 5 title, 6 profile (an element named 简介), 18 years in
// post, 21 keywords, 23 co-authors and 24 classification codes, the last
// three as items "^a" term "^b" count joined by ";". Texts are UTF-8.
//
// Of the three records the second has no profile and the third no title; a
// profile holds "&" and "<" as service text may. Keywords and co-authors
// include a one-character term, and the co-authors every name of the
// stand-in's authors.
#include "testservice/TestService.h"

#include <string>
#include <string_view>
#include <vector>

namespace korim::standin {

inline constexpr int AuthorInfoRecords = 3;

// The author records of a query.
std::string AuthorInfoAnswer(std::string_view query);

// What the records of a query hold, for tests.
std::string AuthorUnit(std::string_view query, int record);
std::string AuthorProfile(std::string_view query, int record); // "" for the second
std::vector<std::string> AuthorClassCodes();
// A one-character keyword and co-author that the reports leave out.
std::string ShortKeyword();
std::string ShortCoauthor();

} // namespace korim::standin
