/*
 * Builds each guidance request as a list of "key=value" lines and posts it with PostToService to
 * service number 2, returning whatever that call answers. The four picker requests go through
 * RequestNaviRoot, which chooses the root key by type. The keyword request sends type 5 with its
 * own keys.
 */
#include "client/GuidanceRequests.h"

#include "common/service/ServicePoster.h"
#include "platform/StringList.h"
#include "platform/Text.h"

namespace korim {

namespace {

constexpr int GuidanceService = 2;

} // namespace

std::string RequestNaviRoot(int type, const std::string& query, int count) {
    static constexpr const char* Roots[] = {"orgroot", "auroot", "keyroot", "funroot"};
    // A type outside 1..4 has no entry in Roots, so it returns "" without posting, and Roots[type
    // - 1] is never read out of range.
    if (type < 1 || type > 4)
        return {};
    TStringList lines;
    lines.Add("type=" + IntToStr(type));
    // Type 2, for example, reads Roots[1] and sends "auroot=" followed by the query as UTF-8.
    lines.Add(std::string(Roots[type - 1]) + "=" + Utf8Encode(query));
    lines.Add("count=" + IntToStr(count));
    return PostToService(GuidanceService, lines);
}

std::string RequestOrgRoot(const std::string& query, int count) {
    return RequestNaviRoot(1, query, count);
}
std::string RequestPersonRoot(const std::string& query, int count) {
    return RequestNaviRoot(2, query, count);
}
std::string RequestTopicRoot(const std::string& query, int count) {
    return RequestNaviRoot(3, query, count);
}
std::string RequestFundRoot(const std::string& query, int count) {
    return RequestNaviRoot(4, query, count);
}

std::string RequestAutoKeyAndClass(const std::string& title, const std::string& abstract,
                                   const std::string& separator, int classCount, int keyCount) {
    TStringList lines;
    lines.Add("type=5");
    lines.Add("atitle=" + Utf8Encode(title));
    lines.Add("aabstract=" + Utf8Encode(abstract));
    lines.Add("adelter=" + Utf8Encode(separator));
    lines.Add("afiler=" + IntToStr(classCount));
    lines.Add("akeynum=" + IntToStr(keyCount));
    return PostToService(GuidanceService, lines);
}

} // namespace korim
