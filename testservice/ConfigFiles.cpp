/*
 * Serves the client's configuration files. Each table entry is registered under three paths: its
 * base name under the config folder with ".htm", ".cab" and ".ini". Fixed text is served as bytes.
 * The update configuration is built on each request from the listening address and offers a
 * version one build past the program's own. RegisterConfigFiles is installed through the endpoint
 * registry.
 */
#include "testservice/ConfigFiles.h"

#include "platform/VersionStamp.h"
#include "testservice/EndpointRegistry.h"
#include "testservice/TestService.h"
#include "testservice/UpdateServer.h"

#include <utility>

namespace korim::standin {

namespace {

struct ConfigFile {
    const char* name;
    const char* body; // program text; nullptr: the update configuration, made per server
};

// A fresh install's settings: automatic update on, the password asked for.
constexpr ConfigFile ConfigFiles[] = {
    {"system.ini", "[IsShow]\r\nautoUpdate=1\r\nmaxErrCount=10\r\nautoLogin=0\r\nloadType=0\r\n"
                   "ReportType=2\r\n[DisplayPara]\r\nDisplayNum=20\r\n[proxy]\r\nuseProxy=0\r\n"},
    {"korimlu.ini", nullptr},
    {"korim.ini", "[DisplayPara]\r\nRemoveDupDa=1\r\nfilter=有限公司+股份+集团\r\n"},
    {"filter.cab", "的\r\n和\r\n与\r\n及\r\n研究\r\n分析\r\n"},
    {"czlys.htm", "中外期刊论文、中外学位论文、中外会议论文、中外专利、中文科技成果、"
                  "中外标准、政策法规、企业信息、科技动态，每日更新。"},
    {"czlym.htm", "<h3>参照数据说明：</h3><p>本报告数据来源于中外期刊、学位、会议、成果、"
                  "专利、标准、法规等九个文献库，统计截至报告生成之日。</p>"},
    {"czlymWORDXML.htm", "<w:p><w:r><w:t>参照数据说明：本报告数据来源于中外期刊、学位、会议、"
                         "成果、专利、标准、法规等九个文献库，统计截至报告生成之日。</w:t></w:r>"
                         "</w:p>"},
};

// Every table entry is offered under each extension, so the seven entries give twenty-one paths.
constexpr const char* Extensions[] = {".htm", ".cab", ".ini"};

// Cuts at the last dot, so "czlymWORDXML.htm" gives "czlymWORDXML". For a name with no dot, rfind
// gives npos and substr keeps the whole name.
std::string BaseName(std::string_view fileName) {
    const size_t dot = fileName.rfind('.');
    return std::string(fileName.substr(0, dot));
}

// One build past this one: a client of this build is offered the package.
VersionParts NextBuild(VersionParts version) {
    // Build carries into Release at 0xFFFF: a Build of 0xFFFF becomes 0 with Release one higher,
    // so Build never passes 0xFFFF.
    if (version.Build < 0xFFFF) {
        ++version.Build;
    } else {
        version.Build = 0;
        ++version.Release;
    }
    return version;
}

void RegisterConfigFiles(TestService& service) {
    // Every path, the update page included, is labelled GBK.
    constexpr const char* ContentType = "text/plain; charset=gbk";
    for (const ConfigFile& file : ConfigFiles) {
        for (const char* extension : Extensions) {
            const std::string path = ConfigFilePath(file.name, extension);
            if (file.body) {
                service.serveBytes(path, file.body, ContentType);
                continue;
            }
            // The package's address names the port, known only once the
            // service listens. The service owns the handler, so it outlives
            // every call.
            service.handle(path, [&service](const ServiceRequest&) {
                ServiceReply reply;
                reply.body = OfferedUpdatePage(service.hostAndPort());
                reply.contentType = ContentType;
                return reply;
            });
        }
    }
}

} // namespace

// Only an exact table name with fixed text matches, so a path-form name such as "system.htm" gets
// "".
std::string ConfigFileBody(std::string_view fileName) {
    for (const ConfigFile& file : ConfigFiles)
        if (fileName == file.name && file.body)
            return file.body;
    return std::string();
}

std::string UpdateConfigPage(std::string_view version, std::string_view bUpdate) {
    return "<html><head><title>Velmora 升级配置</title></head><body><p>升级配置</p></body>"
           "</html>\r\n[Ver]\r\nVer=" +
           std::string(version) + "\r\nbUpdate=" + std::string(bUpdate) + "\r\n";
}

std::string OfferedUpdatePage(const std::string& hostAndPort) {
    // The package keys for the given address come after the "[Ver]" section.
    return UpdateConfigPage(OfferedVersionText(), "0") + UpdatePackageKeys(hostAndPort);
}

std::string OfferedVersionText() {
    return VersionText(NextBuild(ProgramVersion()));
}

// BaseName drops the table name's own extension, so "korimlu.ini" with ".htm" gives
// "/ini3.0/korimlu.htm".
std::string ConfigFilePath(std::string_view fileName, std::string_view extension) {
    return ConfigFolder + BaseName(fileName) + std::string(extension);
}

KORIM_SERVICE_ENDPOINTS(RegisterConfigFiles)

} // namespace korim::standin
