#pragma once
// Shared helpers of the test executables.
#include <optional>
#include <string>
#include <utility>

namespace korim::test {

// A fresh temporary folder (with a trailing "/"), removed when the object dies.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::string& path() const { return path_; }

private:
    std::string path_;
};

// An environment variable set for a test and put back after it.
class ScopedVariable {
public:
    explicit ScopedVariable(const char* name);
    ~ScopedVariable();
    ScopedVariable(const ScopedVariable&) = delete;
    ScopedVariable& operator=(const ScopedVariable&) = delete;
    // nullptr unsets it.
    void Set(const char* value) const;

private:
    const char* name_;
    std::optional<std::string> saved_;
};

// A TCP connection to 127.0.0.1:port, for bytes no HTTP library would send;
// -1 when it cannot be made. The caller closes it.
int ConnectLoopback(int port);

// The width and height a PNG's header gives; {0, 0} for bytes that are no PNG.
std::pair<int, int> PngSize(const std::string& png);

} // namespace korim::test
