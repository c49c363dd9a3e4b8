#include "testservice/TestProxy.h"

#include "platform/Text.h"
#include "testservice/LoopbackListener.h"

#include <httplib.h>

#include <mutex>
#include <stdexcept>

namespace korim {

namespace {

// Standard base64 with "=" padding; "ab" (0x616200) gives "YWI=".
std::string Base64(std::string_view in) {
    static const char digits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    size_t i = 0;
    for (; i + 2 < in.size(); i += 3) {
        const unsigned v = (static_cast<unsigned char>(in[i]) << 16) |
                           (static_cast<unsigned char>(in[i + 1]) << 8) |
                           static_cast<unsigned char>(in[i + 2]);
        out += {digits[v >> 18], digits[(v >> 12) & 63], digits[(v >> 6) & 63], digits[v & 63]};
    }
    if (i + 1 == in.size()) {
        const unsigned v = static_cast<unsigned char>(in[i]) << 16;
        out += {digits[v >> 18], digits[(v >> 12) & 63], '=', '='};
    } else if (i + 2 == in.size()) {
        const unsigned v = (static_cast<unsigned char>(in[i]) << 16) |
                           (static_cast<unsigned char>(in[i + 1]) << 8);
        out += {digits[v >> 18], digits[(v >> 12) & 63], digits[(v >> 6) & 63], '='};
    }
    return out;
}

// Headers that belong to the hop to the proxy, not to the target.
bool IsHopHeader(const std::string& name) {
    for (const char* hop : {"Host", "Content-Length", "Connection", "Proxy-Connection",
                            "Proxy-Authorization", "Expect", "Keep-Alive"}) {
        if (SameText(name, hop))
            return true;
    }
    return false;
}

} // namespace

struct TestProxy::Impl {
    mutable std::mutex mutex;
    std::string expectedAuthorization; // empty: none required
    std::vector<Seen> seen;
    std::unique_ptr<LoopbackListener> listener;

    void Relay(const httplib::Request& in, httplib::Response& out);
};

void TestProxy::Impl::Relay(const httplib::Request& in, httplib::Response& out) {
    const std::string authorization = in.get_header_value("Proxy-Authorization");
    std::string expected;
    {
        std::lock_guard lock(mutex);
        // Logged before the credential check, so refused attempts appear in requests() as well.
        seen.push_back({in.method, in.target, authorization});
        // Copied under the lock so the comparison below runs without holding it.
        expected = expectedAuthorization;
    }
    if (!expected.empty() && authorization != expected) {
        out.status = 407;
        out.set_header("Proxy-Authenticate", "Basic realm=\"test\"");
        return;
    }
    // Only plain "http://host:port/path" targets: the tests' service.
    const std::string scheme = "http://";
    if (in.target.compare(0, scheme.size(), scheme) != 0) {
        out.status = 400;
        return;
    }
    const size_t slash = in.target.find('/', scheme.size());
    const std::string authority = in.target.substr(scheme.size(), slash - scheme.size());
    const std::string pathAndQuery = slash == std::string::npos ? "/" : in.target.substr(slash);

    // A new client is made per request, with a 5-second connect timeout.
    httplib::Client client(scheme + authority);
    client.set_connection_timeout(5);
    httplib::Request forward;
    forward.method = in.method;
    forward.path = pathAndQuery;
    forward.body = in.body;
    for (const auto& [name, value] : in.headers) {
        if (!IsHopHeader(name))
            forward.headers.emplace(name, value);
    }
    httplib::Result result = client.send(forward);
    // A connection or send failure is reported as 502 Bad Gateway.
    if (!result) {
        out.status = 502;
        return;
    }
    out.status = result->status;
    // Only the status, body and Content-Type of the target's reply reach the caller; its other
    // headers are dropped.
    out.set_content(result->body, result->get_header_value("Content-Type"));
}

TestProxy::TestProxy() : impl_(std::make_unique<Impl>()) {}

TestProxy::~TestProxy() {
    stop();
}

void TestProxy::start() {
    if (impl_->listener)
        throw std::logic_error("the test proxy is already running");
    auto server = std::make_unique<httplib::Server>();
    // The handlers hold a raw Impl pointer. That works because the listener is owned by Impl and
    // is reset in stop(), which the destructor calls.
    Impl* impl = impl_.get();
    auto relay = [impl](const httplib::Request& in, httplib::Response& out) {
        impl->Relay(in, out);
    };
    server->Get(".*", relay);
    server->Post(".*", relay);
    impl_->listener = std::make_unique<LoopbackListener>(std::move(server), 0);
}

void TestProxy::stop() {
    // Calling this again is harmless; the request log and the credentials survive a restart.
    impl_->listener.reset();
}

int TestProxy::port() const {
    // Returns 0 while the proxy is not running.
    return impl_->listener ? impl_->listener->port() : 0;
}

void TestProxy::requireBasicAuth(const std::string& user, const std::string& password) {
    std::lock_guard lock(impl_->mutex);
    // Replaces any earlier requirement. The header is compared byte for byte with what clients
    // send.
    impl_->expectedAuthorization = "Basic " + Base64(user + ":" + password);
}

std::vector<TestProxy::Seen> TestProxy::requests() const {
    // Returns a copy, taken under the lock.
    std::lock_guard lock(impl_->mutex);
    return impl_->seen;
}

} // namespace korim
