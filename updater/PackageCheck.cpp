/*
 * Checks a downloaded package against the size and SHA-256 digest from the update configuration,
 * either by file name or through an open descriptor, and makes a sealed in-memory copy of a
 * package. SealedCopy produces a descriptor that CheckPackageDescriptor can read, so the bytes
 * checked are the bytes that later run. Every refusal carries a readable reason for the trace.
 */
#include "updater/PackageCheck.h"

#include "platform/Files.h"
#include "platform/Text.h"
#include "updater/UpdateFiles.h"

#include <QCryptographicHash>
#include <QFile>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <sys/mman.h>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>
#include <utility>

// Newer kernels may refuse to run a memory file not made executable on purpose.
#ifndef MFD_EXEC
#define MFD_EXEC 0x0010U
#endif

namespace korim::liveup {

// toHex gives lower-case digits, the same form ParseSha256 keeps, so the digests compare as plain
// strings.
std::optional<std::string> FileSha256(const std::string& fileName) {
    QFile file(QString::fromStdString(ToSystemPath(fileName)));
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    QCryptographicHash hash(QCryptographicHash::Sha256);
    if (!hash.addData(&file))
        return std::nullopt;
    return hash.result().toHex().toStdString();
}

PackageCheck CheckPackage(const std::string& fileName, const PackageFacts& facts) {
    PackageCheck check;
    if (!facts.Checkable()) {
        check.reason = "the update configuration gives no size or digest of the package";
        return check;
    }
    std::error_code error;
    const std::filesystem::path path(ToSystemPath(fileName));
    // A path that is no regular file counts as 0 bytes; the error_code overloads report failures
    // instead of throwing.
    const uintmax_t size =
        std::filesystem::is_regular_file(path, error) ? std::filesystem::file_size(path, error) : 0;
    if (error || !FileExists(fileName)) {
        check.reason = "the package cannot be read";
        return check;
    }
    // Example: 1048576 bytes on disk against an onlineSize of 1048000 gives "the package has
    // 1048576 bytes, not 1048000", and the file is not hashed.
    if (size != static_cast<uintmax_t>(facts.onlineSize)) {
        check.reason = "the package has " + IntToStr(static_cast<long long>(size)) +
                       " bytes, not " + IntToStr(facts.onlineSize);
        return check;
    }
    const std::optional<std::string> digest = FileSha256(fileName);
    if (!digest || *digest != facts.onlineSha256) {
        check.reason = "the package's SHA-256 digest differs from the announced one";
        return check;
    }
    check.ok = true;
    return check;
}

PackageCheck CheckPackageDescriptor(int fd, const PackageFacts& facts) {
    PackageCheck check;
    if (!facts.Checkable()) {
        check.reason = "the update configuration gives no size or digest of the package";
        return check;
    }
    // fstat asks the open file itself, so size and type belong to the file that the hash reads,
    // whatever its name points to by now.
    struct stat info {};
    if (fd < 0 || ::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        check.reason = "the package cannot be read";
        return check;
    }
    if (info.st_size != facts.onlineSize) {
        check.reason = "the package has " + IntToStr(static_cast<long long>(info.st_size)) +
                       " bytes, not " + IntToStr(facts.onlineSize);
        return check;
    }
    QCryptographicHash hash(QCryptographicHash::Sha256);
    char buffer[64 * 1024];
    off_t offset = 0;
    for (;;) {
        // pread reads from its own offset, starting at 0, so the descriptor's file position
        // neither matters nor moves; EINTR repeats the same read.
        const ssize_t n = ::pread(fd, buffer, sizeof buffer, offset);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            check.reason = "the package cannot be read";
            return check;
        }
        if (n == 0)
            break;
        hash.addData(QByteArrayView(buffer, n));
        offset += n;
    }
    // Comparing the bytes actually read with onlineSize catches a file whose length changed after
    // the fstat.
    if (offset != facts.onlineSize || hash.result().toHex().toStdString() != facts.onlineSha256) {
        check.reason = "the package's SHA-256 digest differs from the announced one";
        return check;
    }
    check.ok = true;
    return check;
}

namespace {

// Closes the descriptor unless it is let go.
class Descriptor {
public:
    explicit Descriptor(int fd) : fd_(fd) {}
    ~Descriptor() {
        if (fd_ >= 0)
            ::close(fd_);
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int get() const { return fd_; }
    // Hands the descriptor on and leaves -1, so the destructor no longer closes it.
    int release() { return std::exchange(fd_, -1); }

private:
    int fd_;
};

// write may take fewer bytes than asked; the loop moves past what was written and retries after
// EINTR, and a result of 0 or an error gives false with errno kept for the message.
bool WriteAll(int fd, const char* bytes, size_t size) {
    while (size > 0) {
        const ssize_t n = ::write(fd, bytes, size);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        bytes += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

} // namespace

int SealedCopy(const std::string& fileName, int64_t maxBytes, std::string& why) {
    // O_NOFOLLOW makes the open fail when the last path component is a symbolic link.
    Descriptor source(::open(ToSystemPath(fileName).c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
    if (source.get() < 0) {
        why = "the package cannot be read: " + std::string(std::strerror(errno));
        return -1;
    }
    const unsigned flags = MFD_CLOEXEC | MFD_ALLOW_SEALING;
    int memory = ::memfd_create("korimUpdate", flags | MFD_EXEC);
    if (memory < 0 && errno == EINVAL) // a kernel that knows no MFD_EXEC runs any memory file
        memory = ::memfd_create("korimUpdate", flags);
    Descriptor copy(memory);
    if (copy.get() < 0) {
        why = "no sealed copy of the package: " + std::string(std::strerror(errno));
        return -1;
    }
    char buffer[64 * 1024];
    int64_t copied = 0;
    for (;;) {
        const ssize_t n = ::read(source.get(), buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            why = "the package cannot be read: " + std::string(std::strerror(errno));
            return -1;
        }
        if (n == 0)
            break;
        if (!WriteAll(copy.get(), buffer, static_cast<size_t>(n))) {
            why = "no sealed copy of the package: " + std::string(std::strerror(errno));
            return -1;
        }
        copied += n;
        // Stops once more than maxBytes were copied, so an oversized file leaves a copy larger
        // than the announced size, which the size check then refuses.
        if (copied > maxBytes)
            break;
    }
    // Mode 0700 lets the owner run the memory file; the seals must come after the copy, since
    // F_SEAL_WRITE forbids every later write.
    if (::fchmod(copy.get(), 0700) != 0 ||
        ::fcntl(copy.get(), F_ADD_SEALS,
                F_SEAL_WRITE | F_SEAL_SHRINK | F_SEAL_GROW | F_SEAL_SEAL) != 0) {
        why = "the package's copy cannot be sealed: " + std::string(std::strerror(errno));
        return -1;
    }
    // The memory file stays open for the caller; the source descriptor is closed by its destructor
    // on every path.
    return copy.release();
}

} // namespace korim::liveup
