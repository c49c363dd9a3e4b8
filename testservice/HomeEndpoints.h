#pragma once
// The stand-in's answers behind the client's home page: the database-update
// figures of the account service ("type=udinfo"), and the news list and help
// page of the site.
#include "testservice/TestService.h"

#include <string>

namespace korim::standin {

// Ten databases; the fourth reports a negative update count.
inline constexpr int UpdatedDatabaseCount = 10;
// The udinfo reply, UTF-8 XML.
std::string DatabaseUpdatesXml();

} // namespace korim::standin
