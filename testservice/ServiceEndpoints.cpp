// The six endpoints of the report web service's table, with small fixed
// answers; tests that need other answers install their own handlers.
#include "testservice/EndpointRegistry.h"
#include "testservice/TestService.h"

namespace korim {

namespace {

struct DefaultAnswer {
    const char* path;
    const char* body;
};

// Searches find nothing; the cluster answer is one the client accepts; the
// live-meta endpoint answers something, as an empty answer counts as a failure.
constexpr DefaultAnswer DefaultAnswers[] = {
    {"/es/DataFactory.ashx",
     "<meta name=\"TotalHitRec\" content=\"0\"><meta name=\"TotalPage\" content=\"0\">"
     "<meta name=\"DbnameCount\" content=\"\">"},
    {"/es/GuidanceFactory.ashx", ""},
    {"/es/UserFactory.ashx", ""},
    {"/es/RMSClusterFactory.ashx", "<RMSCluster><result>1</result></RMSCluster>"},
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
}

} // namespace

KORIM_SERVICE_ENDPOINTS(RegisterServiceTableEndpoints)

} // namespace korim
