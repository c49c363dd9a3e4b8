/*
 * Builds the testservice program's start-up pieces. It parses the command line and rewrites the
 * hosts of a client's system.ini to point at this service. It refuses that rewrite while a korim
 * of the same user runs from that folder, found by scanning /proc, and it can override the update
 * configuration so that this build is not offered an update. For a failed start it writes a
 * message, probing the port with a trial bind to tell whether it is already taken.
 */
#include "testservice/StartOptions.h"

#include "platform/Files.h"
#include "platform/IniFile.h"
#include "platform/Text.h"
#include "platform/VersionStamp.h"
#include "testservice/ConfigFiles.h"
#include "testservice/TestService.h"
#include "testservice/UpdateServer.h"

#include <arpa/inet.h>
#include <cerrno>
#include <filesystem>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

namespace korim::standin {

namespace {

// The [Service] keys of the client's hosts that this service answers for.
constexpr const char* ServiceHostKeys[] = {
    "ServiceHost", "SecondServiceHost", "ChartHost",    "PictureHost",  "NetworkHost",
    "SiteHost",    "NewsHost",          "ConfigServer", "UpdateServer", "AcademicHost"};

// The same three extensions under which the configuration files are served.
constexpr const char* Extensions[] = {".htm", ".cab", ".ini"};

// Whether something listens on 127.0.0.1:port already (a bind is refused).
bool PortInUse(int port) {
    // A socket that cannot be made, or a bind that fails for any reason other than EADDRINUSE,
    // counts as free; a bind that succeeds is released at once by the close.
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return false;
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    const bool refused =
        ::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 &&
        errno == EADDRINUSE;
    ::close(fd);
    return refused;
}

// Whether a process of this user runs the file (an absolute path without
// symbolic links); a file rebuilt since the process started shows there as
// the path with " (deleted)".
bool ProcessRuns(const std::filesystem::path& file) {
    // Any error while listing /proc ends the scan with false.
    const uid_t user = ::getuid();
    const std::string wanted = file.string();
    std::error_code failed;
    for (std::filesystem::directory_iterator entry("/proc", failed), end; !failed && entry != end;
         entry.increment(failed)) {
        const std::filesystem::path& process = entry->path();
        struct stat owner {};
        // Only numeric /proc entries are processes; "self" and the like are skipped, as are
        // processes of other users.
        if (process.filename().string().find_first_not_of("0123456789") != std::string::npos ||
            ::stat(process.c_str(), &owner) != 0 || owner.st_uid != user)
            continue;
        std::error_code gone;
        // A process that ended, or whose link cannot be read, sets gone and is skipped.
        const std::string running = std::filesystem::read_symlink(process / "exe", gone);
        // This is an exact string match, so the caller must pass the resolved absolute path.
        if (!gone && (running == wanted || running == wanted + " (deleted)"))
            return true;
    }
    return false;
}

bool ValidPort(int port, int lowest) {
    return port >= lowest && port <= 65535;
}

} // namespace

// A flag given twice keeps its last value. A flag that needs a value but comes last in the list,
// or any unknown argument, ends in the usage text.
std::optional<StartOptions> ParseStartOptions(const std::vector<std::string>& args,
                                              std::string& error) {
    StartOptions options;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        const bool hasValue = i + 1 < args.size();
        if (arg == "--port" && hasValue) {
            // The default -1 makes text that is not a number fail the range check; "--port abc" is
            // an error.
            options.port = StrToIntDef(args[++i], -1);
            if (!ValidPort(options.port, 0)) {
                error = "testservice: the port must be a number from 0 to 65535";
                return std::nullopt;
            }
        } else if (arg == "--smtp-port" && hasValue) {
            // The default -2 also fails the range check; -1 would too, so -1 ("no mail server")
            // cannot be requested here.
            options.smtpPort = StrToIntDef(args[++i], -2);
            if (!ValidPort(options.smtpPort, 0)) {
                error = "testservice: the port must be a number from 0 to 65535";
                return std::nullopt;
            }
        } else if (arg == "--offer-update") {
            options.offerUpdate = true;
        } else if (arg == "--hosts-ini" && hasValue && !args[i + 1].empty()) {
            options.hostsIni = args[++i];
        } else {
            error = StartUsage;
            return std::nullopt;
        }
    }
    return options;
}

void ApplyUpdateOffer(TestService& service, bool offerUpdate) {
    if (offerUpdate)
        return; // the registered configuration offers one build past this one
    for (const char* extension : Extensions) {
        // The service is captured by reference, so it must outlive these handlers. Its address is
        // read on each request.
        service.handle(ConfigFilePath("korimlu.ini", extension), [&service](const ServiceRequest&) {
            ServiceReply reply;
            reply.body = UpdateConfigPage(VersionText(ProgramVersion()), "0") +
                         UpdatePackageKeys(service.hostAndPort());
            reply.contentType = "text/plain; charset=gbk";
            return reply;
        });
    }
}

bool PointClientHosts(const std::string& systemIni, const std::string& hostAndPort,
                      const std::string& mailHostAndPort) {
    // Only a missing file is created from the fresh-install body; an existing one keeps its other
    // keys.
    if (!FileExists(systemIni) && !WriteFileBytes(systemIni, ConfigFileBody("system.ini")))
        return false;
    TIniFile ini(systemIni);
    for (const char* key : ServiceHostKeys) {
        // It stops at the first failed write, with the earlier keys already changed.
        if (!ini.WriteString("Service", key, hostAndPort))
            return false;
    }
    return mailHostAndPort.empty() || ini.WriteString("Service", "MailServer", mailHostAndPort);
}

std::string RunningClientRefusal(const std::string& hostsIni) {
    std::error_code unknown;
    // If absolute() fails, unknown stays set and the function returns "" without scanning.
    // weakly_canonical resolves symbolic links so that the path matches /proc's exe links;
    // "build/system.ini" run from /home/u looks for /home/u/build/korim.
    const std::filesystem::path ini = std::filesystem::absolute(hostsIni, unknown);
    const std::filesystem::path folder =
        unknown ? ini : std::filesystem::weakly_canonical(ini.parent_path(), unknown);
    if (unknown || !ProcessRuns(folder / "korim"))
        return std::string();
    return "testservice: korim runs from " + folder.string() +
           "/ and reads its system.ini; close the running window first (a stand-in started "
           "now would point that window's hosts at itself, dead once it ends)";
}

std::string StartFailureMessage(int port, const std::string& reason, bool mailPort) {
    // Port 0 asked for a free port, so it is never probed; a failure there only repeats the
    // reason.
    if (port > 0 && PortInUse(port))
        return "testservice: port " + std::to_string(port) +
               " is in use (another testservice or program listens there); end it or choose "
               "another port, e.g. make run " +
               (mailPort ? "SMTP_PORT=8745" : "SERVICE_PORT=8741");
    return "testservice: " + reason;
}

} // namespace korim::standin
