#include "wordreports/WordBatchAddresses.h"

#include "common/settings/Settings.h"
#include "platform/SettingsRegistry.h"
#include "wordreports/WordReportTemplate.h"

#include <vector>

namespace korim {

namespace {

// A batch job's addresses, for its run.
GuardedSetting<std::optional<BatchAddressSettings>> batchAddresses;

// "host:port" without its port.
std::string HostName(const std::string& hostAndPort) {
    return hostAndPort.substr(0, hostAndPort.find(':'));
}

} // namespace

void SetBatchAddresses(std::optional<BatchAddressSettings> settings) {
    batchAddresses.Set(std::move(settings));
}

std::optional<BatchAddressSettings> BatchAddresses() {
    return batchAddresses.Get();
}

std::array<std::string, 5> DefaultServiceAddresses() {
    const std::string site = SiteHost.Get();
    return {
        "http://" + site + "/",
        "http://" + ConfigServer.Get() + "/ini3.0/",
        "http://" + HostName(site) + ":91",
        "http://" + ServiceHost.Get() + "/es/",
        "http://" + site + "/bbs/",
    };
}

void ReplaceBatchAddresses(TWordReportTemplate& page) {
    const std::optional<BatchAddressSettings> settings = BatchAddresses();
    if (!settings)
        return;
    const std::array<std::string, 5> defaults = DefaultServiceAddresses();
    const std::array<const std::string*, 5> replacements = {
        &settings->URLStr, &settings->INIURLStr, &settings->kjdtURLStr, &settings->interfaceURLStr,
        &settings->BBSURLStr};
    // One pass: the forum's address begins with the site's and keeps its own
    // setting, or stays as it is without one.
    std::vector<TWordReportTemplate::Replacement> pairs;
    for (size_t i = 0; i < defaults.size(); ++i)
        pairs.push_back({defaults[i], replacements[i]->empty()
                                          ? std::nullopt
                                          : std::optional<std::string>(*replacements[i])});
    page.ReplaceEverywhere(pairs);
}

} // namespace korim
