// The six endpoints of the report web service's table. Searches and clusters
// answer with the synthetic data of the section replies; the others with small
// fixed answers. Tests that need other answers install their own handlers.
#include "testservice/ClassicReplies.h"
#include "testservice/EndpointRegistry.h"
#include "testservice/SectionReplies.h"
#include "testservice/SectionThreadReplies.h"
#include "testservice/TestService.h"

namespace korim {

namespace {

struct DefaultAnswer {
    const char* path;
    const char* body;
};

// The live-meta endpoint answers something, as an empty answer counts as a
// failure.
constexpr DefaultAnswer DefaultAnswers[] = {
    {"/zz/XmlFactoryOrg.ashx", ""},
    {"/es/MetaLiveFactory.ashx", "<MetaLive>0</MetaLive>"},
};

void RegisterServiceTableEndpoints(TestService& service) {
    for (const DefaultAnswer& answer : DefaultAnswers) {
        service.handle(answer.path, [body = std::string(answer.body)](const ServiceRequest&) {
            ServiceReply reply;
            reply.body = body;
            return reply;
        });
    }
    service.handle("/es/DataFactory.ashx", standin::ClassicSearchReply);
    service.handle("/es/RMSClusterFactory.ashx", standin::SectionClusterReply);
}

} // namespace

KORIM_SERVICE_ENDPOINTS(RegisterServiceTableEndpoints)

} // namespace korim
