// The guidance service: candidate lists for the element pickers (types 1 to 4)
// and the automatic keywords and class numbers of a title and abstract (type
// 5). Candidates are made from the keyword of the query, so a test knows them;
// a keyword holding "无结果" finds nothing, and a request the client cannot
// send gets an empty answer.
#include "platform/Text.h"
#include "testservice/EndpointRegistry.h"
#include "testservice/TestService.h"

#include <string>
#include <vector>

namespace korim {

namespace {

struct NaviRoot {
    const char* field;
    const char* prefix; // before the keyword in the query
    std::vector<const char*> suffixes;
};

// Types 1..4.
const NaviRoot NaviRoots[] = {
    {"orgroot", "NAME:", {"大学", "研究院", "（集团）有限公司"}},
    {"auroot", "NAME:", {"", "明", "华"}},
    {"keyroot", "", {"", "技术", "材料"}},
    {"funroot", "TITLE:\"", {"基金", "计划", "专项"}},
};

std::string Sections(const std::vector<std::string>& entries, const std::string& separator) {
    std::string joined;
    for (size_t i = 0; i < entries.size(); ++i)
        joined += (i ? separator : std::string()) + entries[i];
    return "<![CDATA[" + joined + "]]>";
}

// The keyword of a navigation query (program text).
std::string Keyword(const NaviRoot& root, const std::string& query) {
    std::string rest =
        query.starts_with(root.prefix) ? query.substr(std::string(root.prefix).size()) : query;
    for (const char* end : {" OR ", "\""}) {
        const size_t at = rest.find(end);
        if (at != std::string::npos)
            rest = rest.substr(0, at);
    }
    return Trim(rest);
}

ServiceReply Answer(const std::string& programText) {
    ServiceReply reply;
    reply.body = Utf8Encode(programText);
    return reply;
}

ServiceReply AnswerNavigation(const ServiceRequest& request, int type) {
    const NaviRoot& root = NaviRoots[type - 1];
    const std::string utf8 = request.field(root.field);
    const std::string count = request.field("count");
    if (!IsValidUtf8(utf8) || StrToIntDef(count, 0) <= 0)
        return {};
    const std::string keyword = Keyword(root, Utf8Decode(utf8));
    if (keyword.empty() || Pos("无结果", keyword) > 0)
        return Answer("");
    std::vector<std::string> entries;
    for (const char* suffix : root.suffixes)
        entries.push_back(keyword + suffix);
    return Answer("<navi>" + Sections(entries, "%") + "</navi>");
}

ServiceReply AnswerAutoKeys(const ServiceRequest& request) {
    const std::string title = request.field("atitle");
    const std::string separator = request.field("adelter");
    if (!IsValidUtf8(title) || Trim(title).empty() || separator.empty())
        return {};
    const std::string sep = Utf8Decode(separator);
    return Answer("<auto><autokey>" + Sections({"储能", "锂离子电池", "电极材料"}, sep) +
                  "</autokey><autoclass>" + Sections({"TM912", "TQ152"}, sep) +
                  "</autoclass></auto>");
}

ServiceReply AnswerGuidance(const ServiceRequest& request) {
    if (request.method != "POST")
        return {};
    const int type = StrToIntDef(request.field("type"), 0);
    if (type >= 1 && type <= 4)
        return AnswerNavigation(request, type);
    if (type == 5)
        return AnswerAutoKeys(request);
    return {};
}

void RegisterGuidanceEndpoints(TestService& service) {
    service.handle("/es/GuidanceFactory.ashx", AnswerGuidance);
}

} // namespace

KORIM_SERVICE_ENDPOINTS(RegisterGuidanceEndpoints)

} // namespace korim
