// testservice: runs the stand-in service on this machine for a client to talk
// to, and with --smtp-port the stand-in mail server beside it, until it is
// interrupted or terminated.
#include "platform/Text.h"
#include "testservice/EndpointRegistry.h"
#include "testservice/SmtpSink.h"
#include "testservice/TestService.h"

#include <csignal>
#include <cstdio>
#include <exception>
#include <string>

int main(int argc, char** argv) {
    int port = 0;
    int smtpPort = -1; // -1: no mail server
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--port" && i + 1 < argc) {
            port = korim::StrToIntDef(argv[++i], -1);
        } else if (arg == "--smtp-port" && i + 1 < argc) {
            smtpPort = korim::StrToIntDef(argv[++i], -2);
        } else {
            std::fprintf(stderr, "usage: testservice [--port N] [--smtp-port N]\n");
            return 2;
        }
    }
    if (port < 0 || port > 65535 || smtpPort < -1 || smtpPort > 65535) {
        std::fprintf(stderr, "testservice: the port must be a number from 0 to 65535\n");
        return 2;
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
    try {
        service.start(port);
        if (smtpPort >= 0)
            mail.start(smtpPort);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "testservice: %s\n", e.what());
        return 1;
    }
    std::printf("%s/\n", service.baseUrl().c_str());
    if (smtpPort >= 0)
        std::printf("smtp://%s\n", mail.hostAndPort().c_str());
    std::fflush(stdout);

    int received = 0;
    sigwait(&stopSignals, &received);
    mail.stop();
    service.stop();
    return 0;
}
