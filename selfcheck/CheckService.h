#pragma once
// The self-check tool's requests: its own form poster to the service's web
// site, and the reachability fetches of files on that site.
#include "platform/Http.h"
#include "platform/SettingsRegistry.h"

#include <string>

namespace korim {
class TStringList;
} // namespace korim

namespace korim::check {

// The endpoint of a service kind (1 to 6) on the web site; "" for another.
std::string CheckServicePath(int kind);

// Attempts of one check request, and the longest wait without a byte once
// connected (ms); the connect time-out, size limit and overall deadline are
// the settings' as for every request.
inline constexpr int CheckServiceAttempts = 6;
inline constexpr int DefaultCheckReadTimeoutMs = 60000;
extern AtomicSetting<int> CheckReadTimeoutMs;

// Posts the lines as form fields (values encoded, otherwise unchanged) to the
// kind's endpoint on SiteHost, with the proxy settings. For kind 4 an empty
// reply or a "result" value that is negative or not a number is a failed
// attempt; for the others any reply ends the attempts. Answers the last
// reply decoded from UTF-8 and trimmed, "" when every attempt failed. Never
// throws.
std::string PostToCheckService(int kind, const TStringList& lines, StopPredicate stop = {});

// The address of a file on the service's web site ("/ini/korimlu.htm").
std::string CheckSiteUrl(const std::string& path);

// Fetches the address into folder + fileName, as the reachability test does
// (agent "UtilMind HTTPGet", no cache), and deletes the file again. True when
// the whole file arrived. Never throws.
bool FetchReachabilityFile(const std::string& url, const std::string& folder,
                           const std::string& fileName, StopPredicate stop = {});

} // namespace korim::check
