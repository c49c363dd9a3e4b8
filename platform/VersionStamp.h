#pragma once
// Linux executables carry no version resource, so each of our programs carries
// a version stamp instead: a marker followed by the four parts of the version,
// compiled in from the one version the build sets (the project's version). One
// program reads another's stamp back from its file (the client checks the
// updater's, the self-check tool the client's).
#include <cstdint>
#include <optional>
#include <string>

namespace korim {

struct VersionParts {
    uint16_t Major = 0;
    uint16_t Minor = 0;
    uint16_t Release = 0;
    uint16_t Build = 0;
    bool operator==(const VersionParts&) const = default;
};

// The version this program was built with.
VersionParts ProgramVersion();

// The four parts joined by ".", as versions are shown and announced: "5.0.1.0".
std::string VersionText(const VersionParts& version);

// The stamp as it stands in a file: the marker, the four parts joined by "."
// and a NUL byte.
std::string MakeVersionStamp(const VersionParts& version);

// The first well-formed stamp in the file (program text path); nothing when the
// file cannot be read or carries none.
std::optional<VersionParts> ReadVersionStamp(const std::string& fileName);

} // namespace korim
