#pragma once
// The files of the update work folder: the update configuration fetched from
// the update server, the version file the updater writes from it, the progress
// steps it records, and the names of the package and of the installed client.
#include <cstdint>
#include <string>

namespace korim::liveup {

inline constexpr const char* UpdateConfigFileName = "korimlu.ini";
inline constexpr const char* VersionFileName = "version.ini";
// The package is saved as the update stub, so the updater waits for it,
// deletes it and starts the client again.
inline constexpr const char* PackageFileName = "korimUpdate";
// The installed client in the program folder.
inline constexpr const char* ClientFileName = "korim";

// [Progress] step of the update configuration.
inline constexpr const char* StepConfigFetched = "1";
inline constexpr const char* StepDownloadStarted = "2";
inline constexpr const char* StepPackageDownloaded = "3";

// What the version file says of the newest package. Texts are trimmed.
struct PackageFacts {
    std::string Ver;
    std::string onlineUrl;
    int64_t onlineSize = -1;  // -1: missing or not a whole number above 0
    std::string onlineSha256; // lower-case hexadecimal; "" when missing or malformed
    // A package is taken only when its size and digest are known.
    bool Checkable() const { return onlineSize > 0 && !onlineSha256.empty(); }
};

// Writes the version file's [Ver] `Ver`, `onlineUrl`, `onlineSize` and
// `onlineSha256` from the update configuration's [Ver]. False, and no version
// file, when the configuration is missing or the file cannot be written.
bool WriteVersionIni(const std::string& updateConfig, const std::string& versionIni);

// The facts of the version file; empty ones when it is missing.
PackageFacts ReadPackageFacts(const std::string& versionIni);

// Records the step in the configuration's [Progress] `step`.
bool WriteProgressStep(const std::string& updateConfig, const char* step);

} // namespace korim::liveup
