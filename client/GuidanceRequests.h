#pragma once
// The two requests of the guidance service: candidate lists for the element
// pickers, and the automatic keywords and class numbers of a title and
// abstract. Both answer "" when the request fails; they block the caller.
#include <string>

namespace korim {

// Types 1..4: organisations, persons, topic words, funds. count: the number of
// entries wanted.
std::string RequestNaviRoot(int type, const std::string& query, int count);
// RequestNaviRoot of types 1, 2, 3 and 4.
std::string RequestOrgRoot(const std::string& query, int count);
std::string RequestPersonRoot(const std::string& query, int count);
std::string RequestTopicRoot(const std::string& query, int count);
std::string RequestFundRoot(const std::string& query, int count);

// The keywords, then the class numbers, each list joined by the separator.
std::string RequestAutoKeyAndClass(const std::string& title, const std::string& abstract,
                                   const std::string& separator, int classCount, int keyCount);

} // namespace korim
