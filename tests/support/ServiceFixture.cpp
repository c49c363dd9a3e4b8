/*
 * Installs every endpoint before starting each test's service, stops the service after the test,
 * and builds URLs from its base address.
 */
#include "tests/support/ServiceFixture.h"

#include "testservice/EndpointRegistry.h"

namespace korim::test {

void ServiceFixture::SetUp() {
    RegisterAllEndpoints(service);
    service.start();
}

void ServiceFixture::TearDown() {
    service.stop();
}

std::string ServiceFixture::url(std::string_view path) const {
    return service.baseUrl() + std::string(path);
}

} // namespace korim::test
