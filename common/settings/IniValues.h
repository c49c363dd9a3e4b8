#pragma once
// Single values of INI settings files (program-text paths and values).
#include <string>
#include <string_view>

namespace korim {

// The value, trimmed; "" when the file or the key is missing.
std::string ReadIniValue(const std::string& file, std::string_view section, std::string_view key);
// Writes the value, creating the file, section and key as needed. False when the
// file could not be written.
[[nodiscard]] bool WriteIniValue(const std::string& file, std::string_view section,
                                 std::string_view key, std::string_view value);
// The same for a setting the program goes on without when it cannot be
// saved: a failure is told on the status sink ("无法写入" and the file).
void WriteIniSetting(const std::string& file, std::string_view section, std::string_view key,
                     std::string_view value);

// Makes sure system.ini of the running program's folder (not AppPath) has a
// line for the key: when no line has it as its name, "key=0" (for "Read_Date":
// today as yyyy-mm-dd) is inserted as the second line, or appended to a file of
// fewer than two lines. False when system.ini is missing or cannot be saved.
bool EnsureSystemIniKey(std::string_view key);

} // namespace korim
