#pragma once
// The stand-in update server's package, and the keys by which an update
// configuration announces it.
#include <string>
#include <string_view>

namespace korim::standin {

inline constexpr const char* UpdateConfigPath = "/ini3.0/korimlu.htm";
inline constexpr const char* UpdatePackagePath = "/update/korimUpdate";
// Answers 404, as a package taken off the server does.
inline constexpr const char* WithdrawnPackagePath = "/update/korimUpdate-withdrawn";
inline constexpr const char* ReleaseNotesPath = "/tip/ver.html";

// The package: a small installer script that writes "installed" into
// "korimUpdate.installed" of the folder it runs in.
std::string_view UpdatePackage();
// Its SHA-256 digest in lower-case hexadecimal.
std::string UpdatePackageSha256();

// The [Ver] lines that announce the package: its address on the given
// "host:port" (onlineUrl), size (onlineSize) and digest (onlineSha256).
std::string UpdatePackageKeys(const std::string& hostAndPort);
// An update configuration for a version: [Ver] with Ver, bUpdate 0 and the
// package's keys.
std::string UpdateConfig(std::string_view version, const std::string& hostAndPort);

} // namespace korim::standin
