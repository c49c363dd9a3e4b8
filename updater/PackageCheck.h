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

// The same check of a file open on the descriptor, read from its start.
PackageCheck CheckPackageDescriptor(int fd, const PackageFacts& facts);

// A copy of the file in a sealed memory file (memfd_create): no process, its
// owner included, can write, shorten, lengthen or unseal it, so the bytes
// checked through the descriptor are the bytes a run of it runs, whatever
// happens to the file afterwards. The copy takes at most maxBytes + 1 bytes
// (one more tells that the file is larger). The descriptor (close-on-exec),
// or -1 with the reason in `why`.
int SealedCopy(const std::string& fileName, int64_t maxBytes, std::string& why);

} // namespace korim::liveup
