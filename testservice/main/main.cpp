// testservice: runs the stand-in service on this machine for a client to talk
// to, until it is interrupted or terminated.
#include "platform/Text.h"
#include "testservice/EndpointRegistry.h"
#include "testservice/TestService.h"

#include <csignal>
#include <cstdio>
#include <exception>
#include <string>

int main(int argc, char** argv) {
    int port = 0;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--port" && i + 1 < argc) {
            port = korim::StrToIntDef(argv[++i], -1);
        } else {
            std::fprintf(stderr, "usage: testservice [--port N]\n");
            return 2;
        }
    }
    if (port < 0 || port > 65535) {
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
    korim::RegisterAllEndpoints(service);
    try {
        service.start(port);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "testservice: %s\n", e.what());
        return 1;
    }
    std::printf("%s/\n", service.baseUrl().c_str());
    std::fflush(stdout);

    int received = 0;
    sigwait(&stopSignals, &received);
    service.stop();
    return 0;
}
