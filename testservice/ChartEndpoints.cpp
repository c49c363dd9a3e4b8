// The chart host: a chart request draws the picture it asks for (its items,
// type, captions, size and margins) and publishes it below
// "/makepng/KorimPng/", the user id and the file name.
#include "testservice/ChartPicture.h"
#include "testservice/EndpointRegistry.h"
#include "testservice/TestService.h"

#include <string>

namespace korim {

namespace {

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
        const std::string png = standin::DrawChartPng(standin::ChartDrawingOf(
            request.field("fvType"), request.field("fvTitleCaption"), request.field("fvXmlStr"),
            request.field("fvChartWidth"), request.field("fvChartHight"),
            request.field("fvPlotLeft"), request.field("fvPlotRight")));
        if (png.empty()) {
            reply.status = 500;
            reply.body = "the chart could not be drawn";
            return reply;
        }
        const std::string picture = "/makepng/KorimPng/" + user + "/" + file;
        service.serveBytes(picture, png, "image/png");
        reply.body = picture;
        return reply;
    });
}

} // namespace

KORIM_SERVICE_ENDPOINTS(RegisterChartEndpoints)

} // namespace korim
