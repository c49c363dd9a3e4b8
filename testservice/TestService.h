#pragma once
// A local stand-in for the report web service and the other servers the client
// talks to. Tests run it in-process on a loopback port; the testservice program
// runs it for a client on this machine. Endpoint files add the answers (see
// EndpointRegistry.h); tests add their own handlers, switch faults on and read
// what the service received.
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace korim {

using FieldList = std::vector<std::pair<std::string, std::string>>;

// One request as received. Texts are the bytes of the wire (UTF-8 where the
// client sends UTF-8).
struct ServiceRequest {
    std::string method;
    std::string path;  // as sent, e.g. "/es//UserFactory.ashx"
    std::string route; // the path with repeated "/" collapsed: the endpoint key
    std::string query; // the raw text after "?"
    FieldList queryFields;
    // The form body decoded as a browser's form decoder does ("+" is a blank,
    // %XX a byte), and then "~^~" turned back into "+": the client sends a "+"
    // of its requests that way.
    FieldList fields;
    std::string body; // raw
    FieldList headers;

    // First value of a name; "" when absent. Header names ignore ASCII case.
    std::string field(std::string_view name) const;
    bool hasField(std::string_view name) const;
    std::string queryField(std::string_view name) const;
    std::string header(std::string_view name) const;
};

struct ServiceReply {
    int status = 200;
    std::string body;
    std::string contentType = "text/html; charset=utf-8";
    FieldList headers;
};

using ServiceHandler = std::function<ServiceReply(const ServiceRequest&)>;

// A fault an endpoint shows instead of its answer.
struct ServiceFault {
    enum class Kind {
        None,
        EmptyReply,
        Status,
        Drop,
        RawReply,
        Truncated,
        StallMidBody,
        HugeBody,
        Freeze,
        CutAnswer,
        BrokenCData
    };
    Kind kind = Kind::None;
    int delayMs = 0;       // waited before anything else (real time, keep it short)
    int status = 500;      // Kind::Status
    std::string body;      // Kind::RawReply, Truncated, StallMidBody
    size_t sentBytes = 0;  // Kind::Truncated, StallMidBody: bytes of the body sent
                           // Kind::CutAnswer: bytes of the answer kept
    int stallMs = 0;       // Kind::StallMidBody
    size_t hugeBytes = 0;  // Kind::HugeBody
    bool announced = true; // Kind::HugeBody: with a Content-Length, else chunked
    std::string head;      // Kind::HugeBody: its first bytes (then filler)
    int remaining = 0;     // requests still affected; 0: until cleared
    int answeredFirst = 0; // requests answered normally before the fault begins

    static ServiceFault Delay(int ms); // then the normal answer
    static ServiceFault EmptyReply();  // status 200, empty body
    static ServiceFault HttpStatus(int status = 500);
    static ServiceFault DropConnection();           // closed before a byte of reply
    static ServiceFault RawReply(std::string body); // status 200 with exactly these bytes
    // Status 200 announcing the whole body's length, then only its first
    // sentBytes bytes, and the connection closes.
    static ServiceFault Truncated(std::string body, size_t sentBytes);
    // The same, but after the first bytes the service falls silent for
    // stallMs (real time; the service's stop ends it early), then closes.
    static ServiceFault StallMidBody(std::string body, size_t sentBytes, int stallMs);
    // Status 200 with a body of that many bytes, made as it is sent (so a
    // test need not hold it), announced in a Content-Length or chunked.
    // `head` begins it (a picture's signature, say).
    static ServiceFault HugeBody(size_t bytes, bool announced = true, std::string head = {});
    // The endpoint's own answer, complete as a reply, but of its body only
    // the first keptBytes: a picture or page cut short at its source.
    static ServiceFault CutAnswer(size_t keptBytes);
    // The whole service freezes at this request (TestService::freeze).
    static ServiceFault FreezeService();
    // The normal answer with every text in a CDATA section ending in "]]>&<"
    // as the service writes such a name, unescaped: the answer still names
    // its format, but is no longer well-formed XML.
    static ServiceFault BrokenCData();
    // The same fault for the next n requests only.
    ServiceFault times(int n) const;
    // The same fault once n more requests were answered normally: a service
    // that fails at a point of the work, however fast the client asks.
    ServiceFault after(int n) const;
};

class TestService {
public:
    TestService();
    ~TestService(); // stops
    TestService(const TestService&) = delete;
    TestService& operator=(const TestService&) = delete;

    // Listens on 127.0.0.1; port 0 takes a free port. Throws std::runtime_error
    // when the port cannot be had.
    void start(int port = 0);
    // Connections to the port are refused from then on, as by a dead service;
    // the port is kept from programs asking the system for a free one until
    // the service starts again or ends.
    void stop();
    bool running() const;
    int port() const;
    std::string hostAndPort() const; // "127.0.0.1:<port>", the form of a host setting
    std::string baseUrl() const;     // "http://127.0.0.1:<port>", no trailing "/"

    // Answers every method on a path; a later handler of the same path replaces it.
    void handle(std::string_view path, ServiceHandler handler);
    void serveBytes(std::string_view path, std::string bytes,
                    std::string contentType = "application/octet-stream");
    // Serves the files below a folder (a program-text path) under a path prefix.
    void serveFolder(std::string_view prefix, std::string folder);

    void setFault(std::string_view path, ServiceFault fault);
    // The fault of every path that begins with the prefix and has no fault of
    // its own (the pictures of a folder whose names a test cannot know).
    void setFaultBelow(std::string_view prefix, ServiceFault fault);
    void clearFault(std::string_view path);
    void clearFaults();

    // A frozen service still accepts connections and reads requests, but
    // answers none of them (those already waiting included) until it thaws
    // or stops: a hung server as a client meets it.
    void freeze(bool frozen);
    bool frozen() const;

    // A slow service: every answer is held between minMs and maxMs of the
    // program's clock (spread evenly, the same spread at every start), so a
    // test on the manual clock decides when each comes. 0, 0: at once.
    void slow(int minMs, int maxMs);

    // Every request received, in order of arrival; also faulted and unknown ones.
    std::vector<ServiceRequest> requests() const;
    std::vector<ServiceRequest> requestsTo(std::string_view path) const;
    void clearRequests();

private:
    void HoldPort(int port);
    void ReleasePort();
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

// How the service matches paths: repeated "/" count once.
std::string NormalizeRoute(std::string_view path);

} // namespace korim
