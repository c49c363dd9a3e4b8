#pragma once
// HTTP client of the program: GET to bytes or to a file, form POST, redirects
// followed, idle read time-out and connect time-out, an optional proxy with
// basic authentication, download progress events. Make one client per request;
// clients on different threads never share state.
#include <cstdint>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>

namespace korim {

// A failed exchange. StatusCode() is the HTTP status (400 and above) when the
// server answered with an error, 0 when the connection failed, timed out or
// broke before a complete reply.
class HttpError : public std::runtime_error {
public:
    HttpError(int statusCode, const std::string& message);
    int StatusCode() const { return statusCode_; }

private:
    int statusCode_;
};

class HttpClient {
public:
    // Progress of the reply body being read: begin (expected size, 0 when the
    // server did not announce it), bytes read so far, end. End follows every
    // begin, also when the transfer fails.
    using WorkBeginHandler = std::function<void(int64_t expectedSize)>;
    using WorkHandler = std::function<void(int64_t bytesRead)>;
    using WorkEndHandler = std::function<void()>;

    HttpClient();
    ~HttpClient();
    HttpClient(const HttpClient&) = delete;
    HttpClient& operator=(const HttpClient&) = delete;

    // Each throws HttpError on an error status or a failed connection.
    std::string Get(const std::string& url);
    // Writes the reply body to fileName (program text). The file is replaced
    // only after a complete download; a failure leaves it untouched.
    void GetToFile(const std::string& url, const std::string& fileName);
    std::string Post(const std::string& url, std::string_view body, const std::string& contentType);

    // Longest wait without any byte moving once connected, in ms; 0: no limit.
    void SetReadTimeout(int ms);
    int ReadTimeout() const;
    // Longest wait for the connection to be made, in ms; 0: the library's default.
    void SetConnectTimeout(int ms);
    int ConnectTimeout() const;

    // Sends every request through this HTTP proxy. Without it the client goes
    // direct, whatever the environment's proxy variables say.
    void SetProxy(const std::string& host, int port);
    // Basic authentication towards the proxy.
    void SetProxyBasicAuth(const std::string& user, const std::string& password);

    // Adds or replaces (name compared ignoring ASCII case) a request header.
    void SetRequestHeader(const std::string& name, const std::string& value);

    void OnWorkBegin(WorkBeginHandler handler);
    void OnWork(WorkHandler handler);
    void OnWorkEnd(WorkEndHandler handler);

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

} // namespace korim
