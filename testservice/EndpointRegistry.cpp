/*
 * Keeps the endpoint installers in a map ordered by name. The registration macro fills it during
 * static initialisation, and RegisterAllEndpoints later runs every installer in name order against
 * one service.
 */
#include "testservice/EndpointRegistry.h"

#include <cstdio>
#include <cstdlib>
#include <map>

namespace korim {

namespace {

// Filled during static initialisation, before main; read-only afterwards.
std::map<std::string, EndpointInstaller>& Installers() {
    // A function-local static is built on first use, so registrations from other files'
    // initialisers never reach an unconstructed map.
    static std::map<std::string, EndpointInstaller> installers;
    return installers;
}

} // namespace

bool AddEndpointInstaller(const char* name, EndpointInstaller install) {
    // emplace keeps the existing entry and reports false, which signals a duplicate name.
    if (!Installers().emplace(name, install).second) {
        std::fprintf(stderr, "test service: endpoint set %s registered twice\n", name);
        std::abort();
    }
    return true;
}

void RegisterAllEndpoints(TestService& service) {
    for (const auto& [name, install] : Installers())
        install(service);
}

std::vector<std::string> RegisteredEndpointSets() {
    std::vector<std::string> names;
    for (const auto& entry : Installers())
        names.push_back(entry.first);
    return names;
}

} // namespace korim
