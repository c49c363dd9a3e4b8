/*
 * An in-process HTTP service for tests, built on cpp-httplib. start registers catch-all routes for
 * GET, POST, PUT, PATCH, DELETE and OPTIONS, and each of them passes the request to Impl::Serve.
 * Serve records the request and takes its fault, first by exact route, else by the first matching
 * prefix. It then waits out a freeze, slowness or delay, and either answers through a handler, a
 * served folder or a 404, or shapes the reply as the fault says. Impl's mutex guards the shared
 * tables and flags, and its condition variable lets stop and thawing end waits early. After stop,
 * the old port stays bound but not listening until the next start or destruction.
 */
#include "testservice/TestService.h"

#include "platform/Clock.h"
#include "platform/Files.h"
#include "platform/Text.h"
#include "testservice/LoopbackListener.h"

#include <httplib.h>

#include <arpa/inet.h>
#include <dirent.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>
#include <optional>
#include <random>
#include <stdexcept>

namespace korim {

namespace {

// The largest request body taken; the client's longest (chart data) is far below.
constexpr size_t MaxRequestBody = size_t{64} << 20;

// Byte-wise: form values are UTF-8, where a GBK-aware search would misread bytes.
std::string ReplaceBytes(std::string s, std::string_view from, std::string_view to) {
    // The search resumes after the inserted text, so a replacement that contains `from` is not
    // searched again: "a~^~~^~b" becomes "a++b".
    for (size_t at = s.find(from); at != std::string::npos; at = s.find(from, at + to.size()))
        s.replace(at, from.size(), to);
    return s;
}

std::string DecodeFormPart(std::string_view s) {
    // The order matters. Form decoding, which per ServiceRequest::fields turns a wire "+" into a
    // blank, runs first; only then does "~^~" become "+", so the client's escaped pluses do not
    // end up as blanks.
    return ReplaceBytes(PercentDecode(s, true), "~^~", "+");
}

FieldList DecodeForm(std::string_view text) {
    FieldList fields;
    size_t start = 0;
    // `<=` lets the last piece after a trailing "&" be looked at. It is empty and skipped, and so
    // is empty text, which yields no fields. For "a=1&&b" the result is ("a","1") and ("b","");
    // the loop ends once start passes the end.
    while (start <= text.size()) {
        size_t end = text.find('&', start);
        if (end == std::string_view::npos)
            end = text.size();
        std::string_view piece = text.substr(start, end - start);
        if (!piece.empty()) {
            // A piece without "=" becomes a name with an empty value, since substr(0, npos) takes
            // the whole piece. Duplicate names are all kept in order.
            const size_t eq = piece.find('=');
            std::string_view value =
                eq == std::string_view::npos ? std::string_view() : piece.substr(eq + 1);
            fields.emplace_back(DecodeFormPart(piece.substr(0, eq)), DecodeFormPart(value));
        }
        start = end + 1;
    }
    return fields;
}

// Returns the first match of a linear scan. The pointer stays valid only while the list is
// unchanged. Case-blind matching is used for headers only.
const std::string* FindField(const FieldList& list, std::string_view name, bool ignoreCase) {
    for (const auto& [key, value] : list) {
        if (ignoreCase ? SameText(key, name) : key == name)
            return &value;
    }
    return nullptr;
}

// The service runs in the process of its client, so a request's connection is
// one of our own descriptors: the one whose ends match the request's ports.
int FindConnectionSocket(int localPort, int remotePort) {
    // Linux-specific. Entries such as "." and ".." fail the full-number check below and are
    // skipped.
    DIR* dir = opendir("/proc/self/fd");
    if (!dir)
        return -1;
    int found = -1;
    while (const dirent* entry = readdir(dir)) {
        char* end = nullptr;
        const long fd = std::strtol(entry->d_name, &end, 10);
        if (end == entry->d_name || *end != '\0')
            continue;
        sockaddr_in local{}, peer{};
        socklen_t length = sizeof local;
        // The listening socket also has the local port, but getpeername fails on it, so it is
        // passed over. The client's own end in this process has remotePort as its local port, so
        // it is excluded here.
        if (getsockname(static_cast<int>(fd), reinterpret_cast<sockaddr*>(&local), &length) != 0 ||
            local.sin_family != AF_INET || ntohs(local.sin_port) != localPort)
            continue;
        length = sizeof peer;
        if (getpeername(static_cast<int>(fd), reinterpret_cast<sockaddr*>(&peer), &length) == 0 &&
            ntohs(peer.sin_port) == remotePort) {
            found = static_cast<int>(fd);
            break;
        }
    }
    closedir(dir);
    return found;
}

// The file functions take "\" for a separator too, so it parts steps here as well.
bool HasParentStep(std::string_view relative) {
    // "a\\..\\b" becomes "a/../b" and is caught. Names like "a..b" or "..." are not steps and
    // pass.
    std::string steps(relative);
    std::replace(steps.begin(), steps.end(), '\\', '/');
    for (const std::string& step : Split(steps, "/")) {
        if (step == "..")
            return true;
    }
    return false;
}

} // namespace

// Only runs of "/" shrink to one: "/es//x" becomes "/es/x". A single trailing "/" is kept, and
// empty input stays empty.
std::string NormalizeRoute(std::string_view path) {
    std::string route;
    route.reserve(path.size());
    for (char c : path) {
        if (c == '/' && !route.empty() && route.back() == '/')
            continue;
        route += c;
    }
    return route;
}

// Looks only in the decoded form body, with names matched case-sensitively. A field sent with an
// empty value is "" but hasField still reports it.
std::string ServiceRequest::field(std::string_view name) const {
    const std::string* value = FindField(fields, name, false);
    return value ? *value : std::string();
}

bool ServiceRequest::hasField(std::string_view name) const {
    return FindField(fields, name, false) != nullptr;
}

std::string ServiceRequest::queryField(std::string_view name) const {
    const std::string* value = FindField(queryFields, name, false);
    return value ? *value : std::string();
}

std::string ServiceRequest::header(std::string_view name) const {
    const std::string* value = FindField(headers, name, true);
    return value ? *value : std::string();
}

namespace {

// Every "]]>" of a UTF-8 body becomes "]]>&<]]>" (a byte search: the body
// is no program text).
std::string BreakCDataSections(const std::string& body) {
    // Example: "a]]>b" becomes "a]]>&<]]>b". The search moves on in the original body, so the
    // inserted "]]>" is not found again.
    static constexpr std::string_view end = "]]>";
    std::string broken;
    size_t from = 0;
    for (size_t at = body.find(end); at != std::string::npos; at = body.find(end, from)) {
        broken.append(body, from, at - from).append("]]>&<]]>");
        from = at + end.size();
    }
    return broken.append(body, from);
}

// Only the kind is set; every other field keeps the defaults declared in ServiceFault.
ServiceFault FaultOf(ServiceFault::Kind kind) {
    ServiceFault f;
    f.kind = kind;
    return f;
}

} // namespace

// The kind stays None, so Serve pauses and then answers normally.
ServiceFault ServiceFault::Delay(int ms) {
    ServiceFault f;
    f.delayMs = ms;
    return f;
}

ServiceFault ServiceFault::EmptyReply() {
    return FaultOf(Kind::EmptyReply);
}
ServiceFault ServiceFault::DropConnection() {
    return FaultOf(Kind::Drop);
}

ServiceFault ServiceFault::HttpStatus(int status) {
    ServiceFault f = FaultOf(Kind::Status);
    f.status = status;
    return f;
}

ServiceFault ServiceFault::RawReply(std::string body) {
    ServiceFault f = FaultOf(Kind::RawReply);
    f.body = std::move(body);
    return f;
}

ServiceFault ServiceFault::Truncated(std::string body, size_t sentBytes) {
    ServiceFault f = FaultOf(Kind::Truncated);
    f.body = std::move(body);
    // Clamping means the provider never reads past the body. CutAnswer cannot clamp, because the
    // answer's size is known only in Serve.
    f.sentBytes = std::min(sentBytes, f.body.size());
    return f;
}

ServiceFault ServiceFault::StallMidBody(std::string body, size_t sentBytes, int stallMs) {
    ServiceFault f = FaultOf(Kind::StallMidBody);
    f.body = std::move(body);
    f.sentBytes = std::min(sentBytes, f.body.size());
    f.stallMs = stallMs;
    return f;
}

ServiceFault ServiceFault::FreezeService() {
    return FaultOf(Kind::Freeze);
}

ServiceFault ServiceFault::BrokenCData() {
    return FaultOf(Kind::BrokenCData);
}

ServiceFault ServiceFault::HugeBody(size_t bytes, bool announced, std::string head) {
    ServiceFault f = FaultOf(Kind::HugeBody);
    f.hugeBytes = bytes;
    f.announced = announced;
    f.head = std::move(head);
    return f;
}

ServiceFault ServiceFault::CutAnswer(size_t keptBytes) {
    ServiceFault f = FaultOf(Kind::CutAnswer);
    f.sentBytes = keptBytes;
    return f;
}

// after and times work on copies, so they chain: HttpStatus(503).after(2).times(1) lets two
// requests pass normally and fails the third only.
ServiceFault ServiceFault::after(int n) const {
    ServiceFault f = *this;
    f.answeredFirst = n;
    return f;
}

ServiceFault ServiceFault::times(int n) const {
    ServiceFault f = *this;
    f.remaining = n;
    return f;
}

// mutex guards every member except listener and heldPort, which only start, stop and the
// destructor touch, and boundPort, which is atomic.
struct TestService::Impl {
    mutable std::mutex mutex;
    std::condition_variable wake; // ends delays early when the service stops or thaws
    bool stopping = false;
    bool frozen = false;
    int slowMinMs = 0;
    int slowMaxMs = 0;
    // slow() reseeds this to 1, so each call to slow restarts the same sequence of holds.
    std::minstd_rand slowSpread;
    std::map<std::string, ServiceHandler> handlers;
    std::vector<std::pair<std::string, std::string>> folders; // route prefix, folder
    // Keyed by normalized route. faultsBelow is searched in insertion order, only when no exact
    // fault exists, and the first matching prefix wins.
    std::map<std::string, ServiceFault> faults;
    std::vector<std::pair<std::string, ServiceFault>> faultsBelow; // route prefix, fault
    std::vector<ServiceRequest> records;

    std::unique_ptr<LoopbackListener> listener;
    // The port of a stopped service, bound but not listening: a client's
    // connection to it is refused, as by a service that died, while the
    // system gives it to no other program asking for any free port; on a
    // busy machine one did, and a test that waited for the dead service
    // found that program answering. A start on the port takes it back.
    int heldPort = -1;
    // The listener's port for handlers, which run on the server's threads and
    // may name the service's own address.
    std::atomic<int> boundPort{0};

    void Serve(const httplib::Request& in, std::string body, httplib::Response& out);
    // Waits real time, ended early when the service stops; false once it stops.
    bool Pause(int ms);
    // Holds the request while the service is frozen; false once it stops.
    bool WaitWhileFrozen();
    // Holds the answer of a slow service; false once it stops.
    bool HoldWhileSlow();
    // Faults that are told in how the body is sent, not in what it holds.
    void SendBodyFault(const ServiceFault& fault, httplib::Response& out);
    ServiceReply Answer(const ServiceRequest& request, const ServiceHandler& handler);
    bool ReadFromFolder(const std::string& route, ServiceReply& reply);
};

namespace {

// The path is the target before "?". Form fields are decoded only when the Content-Type starts
// with the urlencoded type, so a charset parameter is allowed.
ServiceRequest MakeRequest(const httplib::Request& in, std::string body) {
    ServiceRequest r;
    r.method = in.method;
    const size_t question = in.target.find('?');
    r.path = in.target.substr(0, question);
    if (question != std::string::npos)
        r.query = in.target.substr(question + 1);
    r.route = NormalizeRoute(r.path);
    r.queryFields = DecodeForm(r.query);
    r.body = std::move(body);
    if (StartsText("application/x-www-form-urlencoded", in.get_header_value("Content-Type")))
        r.fields = DecodeForm(r.body);
    for (const auto& [name, value] : in.headers)
        r.headers.emplace_back(name, value);
    return r;
}

} // namespace

void TestService::Impl::Serve(const httplib::Request& in, std::string body,
                              httplib::Response& out) {
    // The request is recorded before any fault or wait, so faulted, frozen and unknown requests
    // all appear in requests().
    ServiceRequest request = MakeRequest(in, std::move(body));
    ServiceFault fault;
    ServiceHandler handler;
    {
        std::lock_guard lock(mutex);
        records.push_back(request);
        // The fault of the request, counted down; false when it ends with it.
        const auto take = [&fault](ServiceFault& stored) {
            if (stored.answeredFirst > 0) {
                --stored.answeredFirst;
                return true;
            }
            fault = stored;
            return !(stored.remaining > 0 && --stored.remaining == 0);
        };
        // An exact fault shadows every prefix fault, and the prefix fault is not counted down in
        // that case.
        if (auto f = faults.find(request.route); f != faults.end()) {
            if (!take(f->second))
                faults.erase(f);
        } else {
            for (auto below = faultsBelow.begin(); below != faultsBelow.end(); ++below) {
                if (request.route.starts_with(below->first)) {
                    if (!take(below->second))
                        faultsBelow.erase(below);
                    break;
                }
            }
        }
        // The handler is copied under the lock, so a concurrent handle() on the same path does not
        // affect this request.
        if (auto h = handlers.find(request.route); h != handlers.end())
            handler = h->second;
        // From here on, this request and every later one wait in WaitWhileFrozen until
        // freeze(false) or stop.
        if (fault.kind == ServiceFault::Kind::Freeze)
            frozen = true;
    }
    if (!WaitWhileFrozen() || !HoldWhileSlow())
        return;
    // The result of Pause is ignored: if the service stops during the delay, the request is still
    // answered.
    if (fault.delayMs > 0)
        Pause(fault.delayMs);

    ServiceReply reply;
    switch (fault.kind) {
    case ServiceFault::Kind::Drop: {
        // shutdown, not close: the client sees the connection end without a reply byte, while the
        // descriptor stays httplib's to close.
        const int fd = FindConnectionSocket(in.local_port, in.remote_port);
        if (fd >= 0) {
            ::shutdown(fd, SHUT_RDWR);
            return;
        }
        // When the socket cannot be found, the test gets a visible 500 instead of a silent normal
        // answer.
        reply.status = 500;
        reply.body = "the connection to drop was not found";
        break;
    }
    case ServiceFault::Kind::EmptyReply:
        break;
    case ServiceFault::Kind::Status:
        reply.status = fault.status;
        break;
    case ServiceFault::Kind::RawReply:
        reply.body = fault.body;
        break;
    case ServiceFault::Kind::Truncated:
    case ServiceFault::Kind::StallMidBody:
    case ServiceFault::Kind::HugeBody:
        SendBodyFault(fault, out);
        return;
    case ServiceFault::Kind::Freeze: // thawed: the answer is due
    case ServiceFault::Kind::None:
        reply = Answer(request, handler);
        break;
    case ServiceFault::Kind::CutAnswer:
        reply = Answer(request, handler);
        // Status and headers are kept, and set_content below sizes the reply to the shortened
        // body, so the reply is complete in itself.
        if (reply.body.size() > fault.sentBytes)
            reply.body.resize(fault.sentBytes);
        break;
    case ServiceFault::Kind::BrokenCData:
        reply = Answer(request, handler);
        reply.body = BreakCDataSections(reply.body);
        break;
    }
    out.status = reply.status;
    for (const auto& [name, value] : reply.headers)
        out.set_header(name, value);
    out.set_content(reply.body, reply.contentType);
}

bool TestService::Impl::WaitWhileFrozen() {
    std::unique_lock lock(mutex);
    // The predicate is checked before any wait, so an unfrozen service passes at once. A stopping
    // service returns false even when not frozen.
    wake.wait(lock, [&] { return stopping || !frozen; });
    return !stopping;
}

bool TestService::Impl::HoldWhileSlow() {
    std::unique_lock lock(mutex);
    if (slowMaxMs <= 0)
        return !stopping;
    // With min 100 and max 300, spread is 201 and the hold lies in 100..300 inclusive. The draw
    // happens under the lock, so concurrent requests share one sequence in arrival order.
    const int spread = slowMaxMs - slowMinMs + 1;
    const int hold = slowMinMs + static_cast<int>(slowSpread() % static_cast<unsigned>(spread));
    // On the program's clock, unlike the other delays: the slowness is what
    // a test of the client's patience measures.
    WaitFor(wake, lock, hold, [&] { return stopping; });
    return !stopping;
}

bool TestService::Impl::Pause(int ms) {
    std::unique_lock lock(mutex);
    // wait_for returns the predicate's value, and true means stopping, hence the negation.
    return !wake.wait_for(lock, std::chrono::milliseconds(ms), [&] { return stopping; });
}

void TestService::Impl::SendBodyFault(const ServiceFault& fault, httplib::Response& out) {
    out.status = 200;
    const std::string contentType = "text/html; charset=utf-8";
    if (fault.kind == ServiceFault::Kind::HugeBody) {
        // Made piece by piece as the client reads, so no test holds it whole.
        auto provide = [bytes = fault.hugeBytes, head = fault.head](size_t offset,
                                                                    httplib::DataSink& sink) {
            // One shared 64 KB filler serves every HugeBody reply.
            static const std::string piece(64 * 1024, 'x');
            if (offset >= bytes) {
                sink.done();
                return true;
            }
            // The head goes first, clipped to `bytes` if longer. With an 8-byte head and 100000
            // bytes, the call at offset 0 writes 8 bytes; later calls write filler of up to 64 KB
            // until the total is reached.
            if (offset < head.size())
                return sink.write(head.data() + offset, std::min(head.size(), bytes) - offset);
            return sink.write(piece.data(), std::min(piece.size(), bytes - offset));
        };
        if (fault.announced) {
            out.set_content_provider(fault.hugeBytes, contentType,
                                     [provide](size_t offset, size_t, httplib::DataSink& sink) {
                                         return provide(offset, sink);
                                     });
        } else {
            out.set_chunked_content_provider(contentType, provide);
        }
        return;
    }
    // The whole length is announced, part of the body sent, and then the
    // provider gives up, which closes the connection.
    out.set_content_provider(fault.body.size(), contentType,
                             [this, fault](size_t offset, size_t, httplib::DataSink& sink) {
                                 // With a 1000-byte body and sentBytes 300, the first call writes
                                 // 300 bytes. The next call, at offset 300, returns false, leaving
                                 // 700 announced bytes unsent. `this` is captured only for Pause.
                                 if (offset < fault.sentBytes)
                                     return sink.write(fault.body.data() + offset,
                                                       fault.sentBytes - offset);
                                 // The stall holds this server thread; stop's notify ends it
                                 // early.
                                 if (fault.kind == ServiceFault::Kind::StallMidBody)
                                     Pause(fault.stallMs);
                                 return false;
                             });
}

ServiceReply TestService::Impl::Answer(const ServiceRequest& request,
                                       const ServiceHandler& handler) {
    ServiceReply reply;
    // A std::exception from a handler becomes a 500 carrying its message; other exception types
    // are not caught here.
    if (handler) {
        try {
            return handler(request);
        } catch (const std::exception& e) {
            reply.status = 500;
            reply.body = e.what();
            return reply;
        }
    }
    // Folders are consulted only when no handler exists for the exact route.
    if (ReadFromFolder(request.route, reply))
        return reply;
    reply.status = 404;
    reply.body = "no endpoint " + request.route;
    return reply;
}

bool TestService::Impl::ReadFromFolder(const std::string& route, ServiceReply& reply) {
    std::string folder, relative;
    {
        std::lock_guard lock(mutex);
        for (const auto& [prefix, dir] : folders) {
            // The route must be longer than the prefix, so the folder's own route, such as
            // "/pics/", is not a file. The first registered folder that matches wins.
            if (route.size() > prefix.size() && route.compare(0, prefix.size(), prefix) == 0) {
                folder = dir;
                relative = route.substr(prefix.size());
                break;
            }
        }
    }
    // The route is refused when it leaves no name, when that name starts with "/", or when it has
    // a ".." step, so it cannot reach a file above the folder.
    if (folder.empty() || relative.empty() || relative.front() == '/' || HasParentStep(relative))
        return false;
    std::optional<std::string> bytes = ReadFileBytes(folder + "/" + relative);
    if (!bytes)
        return false;
    reply.body = std::move(*bytes);
    reply.contentType = "application/octet-stream";
    return true;
}

TestService::TestService() : impl_(std::make_unique<Impl>()) {}

// stop binds the old port and ReleasePort then closes it, so destruction leaves no held
// descriptor.
TestService::~TestService() {
    stop();
    ReleasePort();
}

void TestService::start(int port) {
    if (running())
        throw std::logic_error("the test service is already running");
    auto server = std::make_unique<httplib::Server>();
    Impl* impl = impl_.get();
    // Methods without a body reader use the body httplib read itself.
    auto serve = [impl](const httplib::Request& in, httplib::Response& out) {
        impl->Serve(in, in.body, out);
    };
    // Bodies are read here rather than by the library, whose own reading
    // refuses form bodies over 8 KB (a limit built into it); the client posts
    // chart data far longer than that.
    auto serveBody = [impl](const httplib::Request& in, httplib::Response& out,
                            const httplib::ContentReader& read) {
        std::string body;
        const auto append = [&body](const char* data, size_t size) {
            body.append(data, size);
            return true;
        };
        // Multipart reading needs both callbacks. The parts are discarded, so Serve gets an empty
        // body.
        if (in.is_multipart_form_data()) // nothing the client sends; its parts are not kept
            read([](const httplib::MultipartFormData&) { return true; },
                 [](const char*, size_t) { return true; });
        else
            read(append);
        impl->Serve(in, std::move(body), out);
    };
    server->set_payload_max_length(MaxRequestBody);
    server->Get(".*", serve);
    server->Post(".*", serveBody);
    server->Put(".*", serveBody);
    server->Patch(".*", serveBody);
    server->Delete(".*", serve);
    server->Options(".*", serve);
    {
        std::lock_guard lock(impl_->mutex);
        // Resetting this lets waits work after a restart. frozen is not reset, so a service
        // stopped while frozen starts frozen.
        impl_->stopping = false;
    }
    // The held port is released before the listener binds, so start(samePort) can take it back.
    ReleasePort();
    impl_->listener = std::make_unique<LoopbackListener>(std::move(server), port);
    impl_->boundPort = impl_->listener->port();
}

void TestService::stop() {
    if (!impl_->listener)
        return;
    {
        std::lock_guard lock(impl_->mutex);
        // stopping is set under the lock and all waiters are notified; every wait's predicate
        // checks stopping, so none misses it.
        impl_->stopping = true;
    }
    impl_->wake.notify_all();
    // Waiters are woken before the listener goes, so handlers parked in a freeze, slowness or a
    // stall are already returning.
    impl_->listener.reset();
    // exchange leaves port() at 0 after stop while the old port is held.
    HoldPort(impl_->boundPort.exchange(0));
}

void TestService::HoldPort(int port) {
    ReleasePort();
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    // If the socket or the bind fails, nothing is held and the port is simply left free.
    if (fd < 0)
        return;
    // As the listener's own socket: its connections may still wait out their
    // close on the port.
    int yes = 1;
    ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(static_cast<uint16_t>(port));
    if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0)
        impl_->heldPort = fd;
    else
        ::close(fd);
}

void TestService::ReleasePort() {
    // -1 means nothing is held, so calling this twice is harmless.
    if (impl_->heldPort >= 0)
        ::close(impl_->heldPort);
    impl_->heldPort = -1;
}

bool TestService::running() const {
    return impl_->listener != nullptr;
}
int TestService::port() const {
    return impl_->boundPort;
}
std::string TestService::hostAndPort() const {
    return "127.0.0.1:" + std::to_string(port());
}
std::string TestService::baseUrl() const {
    return "http://" + hostAndPort();
}

void TestService::handle(std::string_view path, ServiceHandler handler) {
    std::lock_guard lock(impl_->mutex);
    // Keyed by the normalized path, so "/a//b" and "/a/b" reach the same handler.
    impl_->handlers[NormalizeRoute(path)] = std::move(handler);
}

void TestService::serveBytes(std::string_view path, std::string bytes, std::string contentType) {
    handle(path,
           [bytes = std::move(bytes), contentType = std::move(contentType)](const ServiceRequest&) {
               ServiceReply reply;
               reply.body = bytes;
               reply.contentType = contentType;
               return reply;
           });
}

void TestService::serveFolder(std::string_view prefix, std::string folder) {
    std::string route = NormalizeRoute(prefix);
    // The trailing "/" keeps "/pics" from matching "/pictures/x": the prefix becomes "/pics/".
    if (route.empty() || route.back() != '/')
        route += '/';
    std::lock_guard lock(impl_->mutex);
    impl_->folders.emplace_back(std::move(route), std::move(folder));
}

void TestService::setFault(std::string_view path, ServiceFault fault) {
    std::lock_guard lock(impl_->mutex);
    impl_->faults[NormalizeRoute(path)] = std::move(fault);
}

void TestService::setFaultBelow(std::string_view prefix, ServiceFault fault) {
    std::lock_guard lock(impl_->mutex);
    // Appended, with no removal of duplicates; an earlier matching prefix shadows a later one.
    // clearFault leaves these; only clearFaults removes them.
    impl_->faultsBelow.emplace_back(NormalizeRoute(prefix), std::move(fault));
}

void TestService::clearFault(std::string_view path) {
    std::lock_guard lock(impl_->mutex);
    impl_->faults.erase(NormalizeRoute(path));
}

void TestService::clearFaults() {
    std::lock_guard lock(impl_->mutex);
    impl_->faults.clear();
    impl_->faultsBelow.clear();
}

void TestService::freeze(bool frozen) {
    {
        std::lock_guard lock(impl_->mutex);
        impl_->frozen = frozen;
    }
    impl_->wake.notify_all();
}

void TestService::slow(int minMs, int maxMs) {
    {
        std::lock_guard lock(impl_->mutex);
        // slow(-5, 10) gives 0..10, and slow(50, 20) gives 50..50. slow(0, 0) makes HoldWhileSlow
        // return at once.
        impl_->slowMinMs = std::max(0, minMs);
        impl_->slowMaxMs = std::max(impl_->slowMinMs, maxMs);
        impl_->slowSpread.seed(1);
    }
    impl_->wake.notify_all();
}

bool TestService::frozen() const {
    std::lock_guard lock(impl_->mutex);
    return impl_->frozen;
}

std::vector<ServiceRequest> TestService::requests() const {
    std::lock_guard lock(impl_->mutex);
    // Returns a copy, so the caller may read it while requests keep arriving.
    return impl_->records;
}

std::vector<ServiceRequest> TestService::requestsTo(std::string_view path) const {
    const std::string route = NormalizeRoute(path);
    std::vector<ServiceRequest> result;
    std::lock_guard lock(impl_->mutex);
    for (const ServiceRequest& r : impl_->records) {
        if (r.route == route)
            result.push_back(r);
    }
    return result;
}

void TestService::clearRequests() {
    std::lock_guard lock(impl_->mutex);
    impl_->records.clear();
}

} // namespace korim
