#pragma once
// A loopback HTTP forward proxy for tests of the client's proxy settings: it
// takes requests in absolute form ("GET http://host:port/path"), can demand
// basic authentication, relays them to their target and records what it saw.
#include <memory>
#include <string>
#include <vector>

namespace korim {

class TestProxy {
public:
    struct Seen {
        std::string method;
        std::string target; // the absolute URL as requested
        std::string proxyAuthorization;
    };

    TestProxy();
    ~TestProxy(); // stops
    TestProxy(const TestProxy&) = delete;
    TestProxy& operator=(const TestProxy&) = delete;

    void start(); // a free loopback port
    void stop();
    int port() const;

    // Without these credentials a request is answered 407.
    void requireBasicAuth(const std::string& user, const std::string& password);

    std::vector<Seen> requests() const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

} // namespace korim
