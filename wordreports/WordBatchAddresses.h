#pragma once
// Batch mode's service addresses in the topic Word report: a job file may
// name other servers than the program's own, and the finished document's
// links then point at those.
#include <array>
#include <optional>
#include <string>

namespace korim {

class TWordReportTemplate;

// The job file's five settings; an empty one keeps the program's address.
struct BatchAddressSettings {
    std::string URLStr;          // the service web site, with a trailing "/"
    std::string INIURLStr;       // the configuration folder, ending "/ini3.0/"
    std::string kjdtURLStr;      // the science-news server, no trailing "/"
    std::string interfaceURLStr; // the report web-service folder, ending "/es/"
    std::string BBSURLStr;       // the user forum, ending "/bbs/"
};

// Set by the batch runner while it runs its jobs; none outside batch mode.
void SetBatchAddresses(std::optional<BatchAddressSettings> settings);
std::optional<BatchAddressSettings> BatchAddresses();

// The program's own five addresses, in the order of the settings above, from
// the configured hosts.
std::array<std::string, 5> DefaultServiceAddresses();

// In batch mode: each default address replaced everywhere in the document,
// ignoring case, by its setting when that is not empty; an address without a
// setting stays as it is, the forum's too although it begins with the site's.
// Outside batch mode nothing changes.
void ReplaceBatchAddresses(TWordReportTemplate& page);

} // namespace korim
