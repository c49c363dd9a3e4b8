#pragma once
// The stand-in's answers behind the client's home page: the database-update
// figures of the account service ("type=udinfo"), the news list and help page
// of the site, and the news server's mini portal page of a user.
#include "testservice/TestService.h"

#include <string>

namespace korim::standin {

// Ten databases; the fourth reports a negative update count.
inline constexpr int UpdatedDatabaseCount = 10;
// The udinfo reply, UTF-8 XML.
std::string DatabaseUpdatesXml();

// The mini portal's page, "/mini.aspx?uname=" + the user name (UTF-8,
// percent-encoded): greets the user by name above the latest news.
inline constexpr const char* MiniPortalPath = "/mini.aspx";
// Its greeting for a user name (program text).
std::string MiniPortalGreeting(const std::string& userName);

} // namespace korim::standin
