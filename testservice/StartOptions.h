#pragma once
// The testservice program's command line: the ports, whether it offers an
// update, and the client's settings file whose hosts it points at itself.
#include <optional>
#include <string>
#include <vector>

namespace korim {

class TestService;

namespace standin {

struct StartOptions {
    int port = 0;      // 0: a free port
    int smtpPort = -1; // -1: no mail server
    bool offerUpdate = false;
    std::string hostsIni; // a client's system.ini to point at this service; "" : none
};

// The options of the arguments (without the program name); nothing, with
// the reason in `error`, when they are not understood.
std::optional<StartOptions> ParseStartOptions(const std::vector<std::string>& args,
                                              std::string& error);

inline constexpr const char* StartUsage =
    "usage: testservice [--port N] [--smtp-port N] [--offer-update] [--hosts-ini FILE]";

// Without the update offer the update configuration names this build, so a
// client of this build is not asked to update at every start.
void ApplyUpdateOffer(TestService& service, bool offerUpdate);

// Points every service host key of [Service] in the client's system.ini at
// hostAndPort, and `MailServer` at mailHostAndPort when one is given (else the
// mail server stays); a missing file starts as a fresh install's. False when
// the file cannot be written.
bool PointClientHosts(const std::string& systemIni, const std::string& hostAndPort,
                      const std::string& mailHostAndPort = {});

// What a start that would point the hosts of a running client elsewhere
// says: a korim of this user runs from the folder of hostsIni (its
// executable is that folder's korim, also when the file was rebuilt since),
// so the stand-in must not touch the system.ini it reads; "" when none runs.
// The client's single-instance lock is the user's, not the folder's, so it
// cannot tell this.
std::string RunningClientRefusal(const std::string& hostsIni);

// What a failed start says: a port in use names the port and the make
// variable that chooses another one (SERVICE_PORT, or SMTP_PORT for the mail
// server's).
std::string StartFailureMessage(int port, const std::string& reason, bool mailPort = false);

} // namespace standin
} // namespace korim
