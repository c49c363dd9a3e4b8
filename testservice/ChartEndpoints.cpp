// The chart host: a chart request draws a picture (always the same small PNG)
// and publishes it below "/makepng/KorimPng/", the user id and the file name.
#include "testservice/EndpointRegistry.h"
#include "testservice/TestService.h"

#include <string>

namespace korim {

namespace {

constexpr unsigned char ChartPicture[] = {
    0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A, 0x00, 0x00, 0x00, 0x0D, 0x49, 0x48,
    0x44, 0x52, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x01, 0x08, 0x02, 0x00, 0x00,
    0x00, 0x90, 0x77, 0x53, 0xDE, 0x00, 0x00, 0x00, 0x0C, 0x49, 0x44, 0x41, 0x54, 0x78,
    0xDA, 0x63, 0x30, 0x4E, 0x9B, 0x09, 0x00, 0x02, 0x02, 0x01, 0x33, 0x68, 0x7A, 0x31,
    0xF8, 0x00, 0x00, 0x00, 0x00, 0x49, 0x45, 0x4E, 0x44, 0xAE, 0x42, 0x60, 0x82,
};

// A name that stays one path step below the user's folder.
bool IsPlainName(const std::string& name) {
    return !name.empty() && name != "." && name != ".." &&
           name.find_first_of("/\\") == std::string::npos;
}

void RegisterChartEndpoints(TestService& service) {
    service.handle("/makepng/ChartTelerikXml.aspx", [&service](const ServiceRequest& request) {
        ServiceReply reply;
        const std::string user = request.field("fvKorimID");
        const std::string file = request.field("fvFileName");
        if (!IsPlainName(user) || !IsPlainName(file)) {
            reply.status = 400;
            reply.body = "fvKorimID and fvFileName must be plain names";
            return reply;
        }
        const std::string picture = "/makepng/KorimPng/" + user + "/" + file;
        service.serveBytes(
            picture, std::string(reinterpret_cast<const char*>(ChartPicture), sizeof ChartPicture),
            "image/png");
        reply.body = picture;
        return reply;
    });
}

} // namespace

KORIM_SERVICE_ENDPOINTS(RegisterChartEndpoints)

} // namespace korim
