/*
 * Sends the self-check tool's form requests and runs its reachability downloads. CheckServicePath
 * maps a service kind to its endpoint. PostToCheckService places that endpoint on SiteHost, then
 * retries up to CheckServiceAttempts times while a budget built from the stop predicate lasts. For
 * kind 4, it also checks the reply's content. FetchReachabilityFile makes one download into a
 * named file and always deletes that file afterwards.
 */
#include "selfcheck/CheckService.h"

#include "common/files/Downloads.h"
#include "common/service/ServicePoster.h"
#include "common/settings/Settings.h"
#include "platform/Files.h"
#include "platform/StatusSink.h"
#include "platform/StringList.h"
#include "platform/Text.h"
#include "platform/Xml.h"

namespace korim::check {

// A value of zero or below falls back to the default when a request reads it.
AtomicSetting<int> CheckReadTimeoutMs{DefaultCheckReadTimeoutMs};

namespace {

constexpr std::pair<int, const char*> CheckServicePaths[] = {
    {1, "/mds/DataFactory.ashx"},  {2, "/mds/GuidanceFactory.ashx"},
    {3, "/mds/UserFactory.ashx"},  {4, "/mds/RMSClusterFactory.ashx"},
    {5, "/zz/XmlFactoryOrg.ashx"}, {6, "/mds/MetaLiveFactory.ashx"},
};

// A clustering reply is usable when every "result" value is a number of 0 or more.
bool UsableClusterReply(const std::string& reply) {
    // An empty reply, XML that fails to load, or any "result" whose trimmed text does not parse
    // fails the check. Unparseable text maps to -1 and so counts as negative. A document with no
    // "result" element passes.
    if (reply.empty())
        return false;
    XmlDocument doc;
    std::string xml = reply;
    // A single leading '?' is dropped before the XML is parsed.
    if (!xml.empty() && xml[0] == '?')
        xml.erase(0, 1);
    if (!doc.LoadXml(xml))
        return false;
    for (const XmlNode& result : doc.DocumentElement().ElementsByTagName("result")) {
        const std::string value = Trim(result.Text());
        if (StrToFloatDef(value, -1.0) < 0)
            return false;
    }
    return true;
}

} // namespace

// A linear search of six pairs. An unknown kind returns "", and PostToCheckService then returns
// without making a request.
std::string CheckServicePath(int kind) {
    for (const auto& [k, path] : CheckServicePaths) {
        if (k == kind)
            return path;
    }
    return {};
}

std::string CheckSiteUrl(const std::string& path) {
    return "http://" + SiteHost.Get() + path;
}

// Each attempt uses a new client. A thrown attempt clears the reply and records the exception
// message. For kind 4, an unusable reply keeps its text and the loop tries again. The loop also
// ends as soon as the budget is spent.
std::string PostToCheckService(int kind, const TStringList& lines, StopPredicate stop) {
    const std::string path = CheckServicePath(kind);
    if (path.empty())
        return {};
    const std::string url = CheckSiteUrl(path);
    const std::string body = FormBody(lines);
    const RequestBudget budget = ServiceRequestBudget(std::move(stop));
    const int readTimeout =
        CheckReadTimeoutMs > 0 ? CheckReadTimeoutMs.load() : DefaultCheckReadTimeoutMs;
    std::string reply;
    std::string failure;
    for (int attempt = 0; attempt < CheckServiceAttempts && !budget.Spent(); ++attempt) {
        try {
            HttpClient client;
            PrepareServiceClient(client, readTimeout, budget);
            reply = Trim(Utf8Decode(client.Post(url, body, FormContentType)));
        } catch (const std::exception& e) {
            reply.clear();
            failure = e.what();
            continue;
        }
        if (kind != 4 || UsableClusterReply(reply))
            return reply;
        failure = "unusable reply";
    }
    // A trace line is written only when the final reply is empty, and it carries the last failure
    // message.
    if (reply.empty())
        ReportStatus(StatusKind::Trace, "check request to " + url + " failed: " + failure);
    return reply;
}

bool FetchReachabilityFile(const std::string& url, const std::string& folder,
                           const std::string& fileName, StopPredicate stop) {
    // The helper adds a path delimiter only when folder does not already end in one.
    const std::string file = IncludeTrailingPathDelimiter(folder) + fileName;
    bool fetched = false;
    try {
        HttpClient client;
        PrepareDownloadClient(client, ServiceRequestBudget(std::move(stop)));
        client.SetRequestHeader("User-Agent", "UtilMind HTTPGet");
        client.SetRequestHeader("Accept", "*/*");
        client.SetRequestHeader("Cache-Control", "no-cache");
        client.SetRequestHeader("Pragma", "no-cache");
        client.GetToFile(url, file);
        // Set only after GetToFile returns without throwing.
        fetched = true;
    } catch (const std::exception& e) {
        ReportStatus(StatusKind::Trace, "reachability of " + url + " failed: " + e.what());
    }
    // Runs whether or not the download succeeded, so a partial file is deleted too.
    DeleteFile(file);
    return fetched;
}

} // namespace korim::check
