#pragma once
// A downloaded package is run only when it is what the update configuration
// announced: its size and its SHA-256 digest must both match.
#include <optional>
#include <string>

namespace korim::liveup {

struct PackageFacts;

// The SHA-256 digest of the file in lower-case hexadecimal; nothing when it
// cannot be read.
std::optional<std::string> FileSha256(const std::string& fileName);

struct PackageCheck {
    bool ok = false;
    std::string reason; // why it was refused, for the trace; "" when ok
};

PackageCheck CheckPackage(const std::string& fileName, const PackageFacts& facts);

// The same check of a file open on the descriptor, read from its start: the
// bytes checked are those a run of the descriptor runs.
PackageCheck CheckPackageDescriptor(int fd, const PackageFacts& facts);

} // namespace korim::liveup
