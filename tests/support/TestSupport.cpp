/*
 * Implements the shared test helpers: an environment variable restored from its saved value, a
 * mkdtemp folder removed recursively, a loopback TCP connect, and a reader for the PNG header.
 */
#include "tests/support/TestSupport.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <stdexcept>

namespace korim::test {

ScopedVariable::ScopedVariable(const char* name) : name_(name) {
    if (const char* value = std::getenv(name))
        saved_ = value;
}

ScopedVariable::~ScopedVariable() {
    // A variable that was unset at construction is unset again here.
    Set(saved_ ? saved_->c_str() : nullptr);
}

void ScopedVariable::Set(const char* value) const {
    if (value)
        ::setenv(name_, value, 1);
    else
        ::unsetenv(name_);
}

TempDir::TempDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "korimtest-XXXXXX").string();
    // mkdtemp fills in the XXXXXX in place, so pattern then holds the created path.
    if (!mkdtemp(pattern.data()))
        throw std::runtime_error("mkdtemp failed");
    path_ = pattern + "/";
}

TempDir::~TempDir() {
    std::error_code ec;
    // Errors go into ec, so removal failures never throw out of the destructor.
    std::filesystem::remove_all(path_, ec);
}

int ConnectLoopback(int port) {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    if (fd < 0)
        return -1;
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(static_cast<uint16_t>(port));
    if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

std::pair<int, int> PngSize(const std::string& png) {
    // The width and height are big-endian words at offsets 16 and 20, inside IHDR after the 8-byte
    // signature. Checking 24 bytes covers both words.
    if (png.size() < 24 || png.compare(0, 8, "\x89PNG\r\n\x1a\n") != 0)
        return {0, 0};
    auto word = [&](size_t at) {
        int value = 0;
        for (size_t i = at; i < at + 4; ++i)
            value = (value << 8) | static_cast<unsigned char>(png[i]);
        return value;
    };
    return {word(16), word(20)};
}

} // namespace korim::test
