// testservice: runs the stand-in service on this machine for a client to talk
// to, and with --smtp-port the stand-in mail server beside it, until it is
// interrupted or terminated. --hosts-ini points a client's system.ini at it
// (not while a korim of that folder runs, which would lose its service);
// --offer-update announces an update one build newer than this one.
#include "testservice/EndpointRegistry.h"
#include "testservice/SmtpSink.h"
#include "testservice/StartOptions.h"
#include "testservice/TestService.h"

#include <csignal>
#include <cstdio>
#include <exception>
#include <string>
#include <vector>

int main(int argc, char** argv) {
    std::string error;
    const std::optional<korim::standin::StartOptions> options =
        korim::standin::ParseStartOptions(std::vector<std::string>(argv + 1, argv + argc), error);
    if (!options) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 2;
    }

    // Checked before a port is taken, so a second `make run` says why rather
    // than that the port is in use.
    if (!options->hostsIni.empty()) {
        if (const std::string refusal = korim::standin::RunningClientRefusal(options->hostsIni);
            !refusal.empty()) {
            std::fprintf(stderr, "%s\n", refusal.c_str());
            return 1;
        }
    }

    // Blocked before the service's threads start, so only sigwait sees them.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);

    korim::TestService service;
    korim::SmtpSink mail;
    korim::RegisterAllEndpoints(service);
    korim::standin::ApplyUpdateOffer(service, options->offerUpdate);
    int failedPort = options->port;
    bool mailFailed = false;
    try {
        service.start(options->port);
        if (options->smtpPort >= 0) {
            failedPort = options->smtpPort;
            mailFailed = true;
            mail.start(options->smtpPort);
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n",
                     korim::standin::StartFailureMessage(failedPort, e.what(), mailFailed).c_str());
        return 1;
    }
    // The client mails (feedback, self-check report) to the mail server started here.
    const std::string mailServer = options->smtpPort >= 0 ? mail.hostAndPort() : std::string();
    if (!options->hostsIni.empty() &&
        !korim::standin::PointClientHosts(options->hostsIni, service.hostAndPort(), mailServer)) {
        std::fprintf(stderr, "testservice: cannot write %s\n", options->hostsIni.c_str());
        return 1;
    }
    std::printf("%s/\n", service.baseUrl().c_str());
    if (options->smtpPort >= 0)
        std::printf("smtp://%s\n", mail.hostAndPort().c_str());
    std::fflush(stdout);

    int received = 0;
    sigwait(&stopSignals, &received);
    mail.stop();
    service.stop();
    return 0;
}
