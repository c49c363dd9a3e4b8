#include "common/files/Downloads.h"

#include "common/service/ProxySettings.h"
#include "common/settings/Settings.h"
#include "platform/Http.h"
#include "platform/Text.h"

#include <algorithm>

namespace korim {

std::atomic<int> DownloadReadTimeout{60000};

void PrepareDownloadClient(HttpClient& client) {
    client.SetReadTimeout(DownloadReadTimeout.load());
    ApplyProxySettings(client);
}

bool DownloadToFile(const std::string& url, const std::string& fileName) {
    const long long attempts = std::max(1LL, MaxErrCount.load() + 1LL);
    for (long long attempt = 0; attempt < attempts; ++attempt) {
        try {
            HttpClient client;
            PrepareDownloadClient(client);
            client.GetToFile(url, fileName);
            return true;
        } catch (...) {
            // a failed attempt; the next one starts at once
        }
    }
    return false;
}

std::string HttpGetText(const std::string& url) {
    try {
        HttpClient client;
        PrepareDownloadClient(client);
        return Utf8Decode(client.Get(url));
    } catch (...) {
        return {};
    }
}

} // namespace korim
