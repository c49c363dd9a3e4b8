// The update server and the release-notes page of the updater: the package (a
// small installer script, sent with its Content-Length), a withdrawn package
// that answers 404, and "/tip/ver.html". The update configuration that
// announces the package is among the configuration server's files.
#include "testservice/UpdateServer.h"

#include "platform/Text.h"
#include "testservice/EndpointRegistry.h"
#include "testservice/TestService.h"

namespace korim {

namespace standin {

namespace {

constexpr std::string_view PackageScript =
    "#!/bin/sh\n"
    "# The stand-in update package: it records in the folder it runs in (the\n"
    "# updater's work folder) that it ran.\n"
    "echo installed > korimUpdate.installed\n";

} // namespace

std::string_view UpdatePackage() {
    return PackageScript;
}

// sha256sum of PackageScript; the updater's tests check the package against it.
std::string UpdatePackageSha256() {
    return "6922738d1f76ae3469dc1c186e5189560e303b55bf87964239284573135b1217";
}

std::string UpdatePackageKeys(const std::string& hostAndPort) {
    return "onlineUrl=http://" + hostAndPort + UpdatePackagePath +
           "\r\nonlineSize=" + std::to_string(PackageScript.size()) +
           "\r\nonlineSha256=" + UpdatePackageSha256() + "\r\n";
}

std::string UpdateConfig(std::string_view version, const std::string& hostAndPort) {
    return "[Ver]\r\nVer=" + std::string(version) + "\r\nbUpdate=0\r\n" +
           UpdatePackageKeys(hostAndPort);
}

} // namespace standin

namespace {

std::string ReleaseNotes() {
    return Utf8Encode("<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>升级说明</title>"
                      "<style>body{font-family:sans-serif;margin:10px;color:#233;font-size:13px;}"
                      "h3{color:#2f6aa8;margin:0 0 6px;}</style></head><body>"
                      "<h3>Velmora 升级说明</h3><ul><li>报告生成更稳定。</li>"
                      "<li>改进了代理设置。</li><li>修正了若干已知问题。</li></ul></body></html>");
}

void RegisterUpdateServer(TestService& service) {
    service.handle(standin::UpdatePackagePath, [](const ServiceRequest&) {
        ServiceReply reply;
        reply.body = std::string(standin::UpdatePackage());
        reply.contentType = "application/octet-stream";
        return reply;
    });
    service.handle(standin::WithdrawnPackagePath, [](const ServiceRequest&) {
        ServiceReply reply;
        reply.status = 404;
        reply.body = "package withdrawn";
        return reply;
    });
    service.handle(standin::ReleaseNotesPath, [body = ReleaseNotes()](const ServiceRequest&) {
        ServiceReply reply;
        reply.body = body;
        return reply;
    });
}

} // namespace

KORIM_SERVICE_ENDPOINTS(RegisterUpdateServer)

} // namespace korim
