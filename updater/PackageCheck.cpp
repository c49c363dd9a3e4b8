#include "updater/PackageCheck.h"

#include "platform/Files.h"
#include "platform/Text.h"
#include "updater/UpdateFiles.h"

#include <QCryptographicHash>
#include <QFile>

#include <cerrno>
#include <filesystem>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

namespace korim::liveup {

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
    const uintmax_t size =
        std::filesystem::is_regular_file(path, error) ? std::filesystem::file_size(path, error) : 0;
    if (error || !FileExists(fileName)) {
        check.reason = "the package cannot be read";
        return check;
    }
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
    if (offset != facts.onlineSize || hash.result().toHex().toStdString() != facts.onlineSha256) {
        check.reason = "the package's SHA-256 digest differs from the announced one";
        return check;
    }
    check.ok = true;
    return check;
}

} // namespace korim::liveup
