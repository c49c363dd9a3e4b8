/*
 * Serves the speed test: each of the three "korimt" probe files in the configuration folder
 * answers a fixed byte pattern with no pause, and the report page answers "ok". The registration
 * function is handed to KORIM_SERVICE_ENDPOINTS.
 */
#include "testservice/SpeedTestEndpoints.h"

#include "platform/Clock.h"
#include "testservice/ConfigFiles.h"
#include "testservice/EndpointRegistry.h"

namespace korim::standin {

// The letters a to z repeat, so byte 26 is 'a' again; with 2208 bytes the last one, index 2207
// (2207 % 26 = 23), is 'x'.
std::string SpeedProbeBody() {
    std::string body;
    body.reserve(SpeedProbeSize);
    for (size_t i = 0; i < SpeedProbeSize; ++i)
        body += static_cast<char>('a' + i % 26);
    return body;
}

// The body is rebuilt for every request, after the pause.
ServiceHandler SpeedProbeHandler(int delayMs) {
    return [delayMs](const ServiceRequest&) {
        Sleep(delayMs);
        ServiceReply reply;
        reply.body = SpeedProbeBody();
        reply.contentType = "application/octet-stream";
        return reply;
    };
}

namespace {

void RegisterSpeedTestEndpoints(TestService& service) {
    for (const char* extension : {".htm", ".cab", ".ini"})
        service.handle(std::string(ConfigFolder) + "korimt" + extension, SpeedProbeHandler(0));
    service.handle(SpeedReportPath, [](const ServiceRequest&) {
        ServiceReply reply;
        reply.body = "ok";
        return reply;
    });
}

} // namespace

KORIM_SERVICE_ENDPOINTS(RegisterSpeedTestEndpoints)

} // namespace korim::standin
