// The watch list's endpoint, one list per user: "isatt" adds an entry when the
// request is one the client can send, "attdel" deletes one (both answer "1"
// or "0"), "attkbi" lists the user's entries with the times they were added.
// Every user starts with the same few entries, one of them in a form the
// client must skip (it does not start with a kind digit).
#include "platform/Text.h"
#include "testservice/EndpointRegistry.h"
#include "testservice/TestService.h"

#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace korim {

namespace {

struct WatchEntry {
    std::string keyword; // UTF-8: kind digit, "_", watched text
    std::string added;
};

struct WatchBook {
    std::mutex mutex;
    std::map<int, std::vector<WatchEntry>> lists;
    int clock = 0; // minutes after the first entry, for distinct add times

    std::vector<WatchEntry>& ListOf(int uid) {
        auto found = lists.find(uid);
        if (found != lists.end())
            return found->second;
        std::vector<WatchEntry>& list = lists[uid];
        for (const char* keyword : {"1_张明", "2_北京大学", "3_TP391", "x_旧格式条目", "5_机器学习",
                                    "1_李华", "2_清华大学"})
            list.push_back(
                {Utf8Encode(keyword), "2026/3/" + std::to_string(list.size() + 1) + " 9:30:00"});
        return list;
    }
};

// Kinds of watch entries the client adds: person, organisation, discipline, topic.
bool KnownWatchKind(const std::string& kind) {
    return kind == "1" || kind == "2" || kind == "3" || kind == "5";
}

ServiceReply TextReply(const char* body) {
    ServiceReply reply;
    reply.body = body;
    return reply;
}

std::string Element(const char* name, const std::string& value) {
    const std::string tag = Utf8Encode(name);
    return "<" + tag + ">" + value + "</" + tag + ">";
}

ServiceReply ListReply(const std::vector<WatchEntry>& list) {
    std::string xml = "<?xml version=\"1.0\" encoding=\"utf-8\"?><Attention>";
    for (const WatchEntry& entry : list)
        xml += "<Item>" + Element("关键词", entry.keyword) + Element("添加时间", entry.added) +
               "</Item>";
    ServiceReply reply;
    reply.body = xml + "</Attention>";
    return reply;
}

ServiceReply AnswerWatchRequest(WatchBook& book, const ServiceRequest& request) {
    const std::string type = request.field("type");
    const int uid = StrToIntDef(request.field("uid"), 0);
    if (request.method != "POST" || uid <= 0)
        return TextReply("0");
    std::lock_guard<std::mutex> lock(book.mutex);
    std::vector<WatchEntry>& list = book.ListOf(uid);
    if (type == "attkbi")
        return ListReply(list);
    const std::string kind = request.field("AType");
    const std::string keywords = request.field("AKeywords");
    if (type == "attdel") {
        for (auto entry = list.begin(); entry != list.end(); ++entry) {
            if (entry->keyword == keywords && keywords.substr(0, 1) == kind) {
                list.erase(entry);
                return TextReply("1");
            }
        }
        return TextReply("0");
    }
    const bool added = type == "isatt" && KnownWatchKind(kind) && !Trim(keywords).empty() &&
                       IsValidUtf8(keywords) && IsValidUtf8(request.field("ExpandStr"));
    if (added) {
        const int minute = ++book.clock;
        list.push_back({kind + "_" + Trim(keywords),
                        "2026/12/1 10:" + std::string(minute % 60 < 10 ? "0" : "") +
                            std::to_string(minute % 60) + ":00"});
    }
    return TextReply(added ? "1" : "0");
}

void RegisterWatchEndpoints(TestService& service) {
    auto book = std::make_shared<WatchBook>();
    service.handle("/es/AttentionFactory.ashx", [book](const ServiceRequest& request) {
        return AnswerWatchRequest(*book, request);
    });
}

} // namespace

KORIM_SERVICE_ENDPOINTS(RegisterWatchEndpoints)

} // namespace korim
