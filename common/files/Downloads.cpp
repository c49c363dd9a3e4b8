/*
 * Downloads files and fetches pages over HttpClient; each client gets the read time-out setting
 * and a request budget built from the service settings and an optional stop predicate.
 * DownloadToFile retries until an attempt succeeds, the attempts run out or the budget is spent,
 * while HttpGetText tries once. Both report a failure to the status sink unless the budget shows
 * that a stop caused it.
 */
#include "common/files/Downloads.h"

#include "common/service/ServicePoster.h"
#include "common/settings/Settings.h"
#include "platform/StatusSink.h"
#include "platform/Text.h"

#include <algorithm>
#include <stdexcept>

namespace korim {

AtomicSetting<int> DownloadReadTimeout{60000};

void PrepareDownloadClient(HttpClient& client) {
    PrepareDownloadClient(client, ServiceRequestBudget());
}

void PrepareDownloadClient(HttpClient& client, const RequestBudget& budget) {
    PrepareServiceClient(client, DownloadReadTimeout.load(), budget);
}

bool DownloadToFile(const std::string& url, const std::string& fileName, StopPredicate stop) {
    const RequestBudget budget = ServiceRequestBudget(std::move(stop));
    // MaxErrCount 2 gives 3 attempts; 0 or any negative value still gives exactly one.
    const long long attempts = std::max(1LL, MaxErrCount.load() + 1LL);
    std::string reason;
    for (long long attempt = 0; attempt < attempts && !budget.Spent(); ++attempt) {
        try {
            HttpClient client;
            PrepareDownloadClient(client, budget);
            client.GetToFile(url, fileName);
            return true;
        } catch (const std::exception& e) {
            reason = e.what(); // a failed attempt; the next one starts at once
        }
    }
    // The message names the budget's reason when it ran out, otherwise the last attempt's
    // exception text.
    if (!budget.Stopped())
        ReportFailure("下载失败：" + url + "：" + (budget.Spent() ? budget.SpentReason() : reason));
    return false;
}

std::string HttpGetText(const std::string& url, StopPredicate stop) {
    const RequestBudget budget = ServiceRequestBudget(std::move(stop));
    try {
        HttpClient client;
        PrepareDownloadClient(client, budget);
        const std::string reply = client.Get(url);
        // Checking before decoding sends a reply that is not UTF-8 down the same path as a network
        // error: it is reported, and "" is returned.
        if (!IsValidUtf8(reply))
            throw std::runtime_error("reply is not valid UTF-8");
        return Utf8Decode(reply);
    } catch (const std::exception& e) {
        if (!budget.Stopped())
            ReportFailure("下载失败：" + url + "：" + e.what());
        return {};
    }
}

} // namespace korim
