// The watch list's endpoint: adds an entry when the request is one the client
// can send, answering "1"; any other request gets "0".
#include "platform/Text.h"
#include "testservice/EndpointRegistry.h"
#include "testservice/TestService.h"

#include <string>

namespace korim {

namespace {

// Kinds of watch entries: person, organisation, discipline, topic.
bool KnownWatchKind(const std::string& kind) {
    return kind == "1" || kind == "2" || kind == "3" || kind == "5";
}

ServiceReply AnswerWatchRequest(const ServiceRequest& request) {
    const bool added =
        request.method == "POST" && request.field("type") == "isatt" &&
        StrToIntDef(request.field("uid"), 0) > 0 && KnownWatchKind(request.field("AType")) &&
        !Trim(request.field("AKeywords")).empty() && IsValidUtf8(request.field("AKeywords")) &&
        IsValidUtf8(request.field("ExpandStr"));
    ServiceReply reply;
    reply.body.assign(1, added ? '1' : '0');
    return reply;
}

void RegisterWatchEndpoints(TestService& service) {
    service.handle("/es/AttentionFactory.ashx", AnswerWatchRequest);
}

} // namespace

KORIM_SERVICE_ENDPOINTS(RegisterWatchEndpoints)

} // namespace korim
