#pragma once
// The configuration server's files: the folder "/ini3.0/" offers each of the
// client's configuration files under its base name with ".htm", ".cab" and
// ".ini" alike. The update configuration comes wrapped in a small web page,
// as the real server sends it; the client keeps what follows "</html>".
#include <string>
#include <string_view>

namespace korim::standin {

inline constexpr const char* ConfigFolder = "/ini3.0/";

// The body offered for a file (program text, as the client keeps it on disk);
// "" for a name it does not serve and for korimlu.ini, whose page names the
// server (OfferedUpdatePage).
std::string ConfigFileBody(std::string_view fileName);

// The update configuration: "[Ver]" with Ver and bUpdate behind the page
// wrapper.
std::string UpdateConfigPage(std::string_view version, std::string_view bUpdate);

// The stand-in's own korimlu.ini: one build past this one, optional, with the
// keys of the stand-in's update package on that "host:port", so a client of
// this build is offered a real update.
std::string OfferedUpdatePage(const std::string& hostAndPort);
// The version that page offers, four parts joined by ".".
std::string OfferedVersionText();

// "/ini3.0/" + the file's base name + the extension (".htm", ".cab", ".ini").
std::string ConfigFilePath(std::string_view fileName, std::string_view extension);

} // namespace korim::standin
