// What the self-check tool asks of the service's web site: two small files
// whose download shows the site is reachable ("/ini/korimlu.htm",
// "/korimlu.cab") and the test search on "/mds/DataFactory.ashx", answered as
// the report service's searches are.
#include "platform/Text.h"
#include "testservice/EndpointRegistry.h"
#include "testservice/SearchReplies.h"
#include "testservice/TestService.h"

#include <string>

namespace korim {

namespace {

ServiceHandler Fixed(std::string body, std::string contentType) {
    return [body = std::move(body), contentType = std::move(contentType)](const ServiceRequest&) {
        ServiceReply reply;
        reply.body = body;
        reply.contentType = contentType;
        return reply;
    };
}

void RegisterSelfCheckEndpoints(TestService& service) {
    service.handle("/ini/korimlu.htm",
                   Fixed(Utf8Encode("[Ver]\r\nVer=5.0.0.1\r\nbUpdate=0\r\n"), "text/plain"));
    // A few bytes of a cabinet file's header are all a reachability test reads.
    service.handle("/korimlu.cab",
                   Fixed(std::string("MSCF\0\0\0\0korimlu", 15), "application/octet-stream"));
    service.handle("/mds/DataFactory.ashx", standin::DataFactoryReply);
}

} // namespace

KORIM_SERVICE_ENDPOINTS(RegisterSelfCheckEndpoints)

} // namespace korim
