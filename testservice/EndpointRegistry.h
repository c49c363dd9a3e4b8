#pragma once
// Endpoint files of the stand-in service register themselves, so adding one
// never touches a shared list. A file testservice/DataFactoryEndpoint.cpp holds:
//
//   void RegisterDataFactory(TestService& service) {
//       service.handle("/es/DataFactory.ashx", [](const ServiceRequest& r) { ... });
//   }
//   KORIM_SERVICE_ENDPOINTS(RegisterDataFactory)
//
// and RegisterAllEndpoints installs it with every other registered set.
#include <string>
#include <vector>

namespace korim {

class TestService;
using EndpointInstaller = void (*)(TestService&);

// Called through KORIM_SERVICE_ENDPOINTS; a name registered twice aborts the
// program at start, naming the duplicate.
bool AddEndpointInstaller(const char* name, EndpointInstaller install);
// Installs every registered set, in name order.
void RegisterAllEndpoints(TestService& service);
std::vector<std::string> RegisteredEndpointSets();

} // namespace korim

#define KORIM_SERVICE_ENDPOINTS(installer)                                                         \
    [[maybe_unused]] static const bool korimServiceEndpoints_##installer =                         \
        ::korim::AddEndpointInstaller(#installer, &installer);
