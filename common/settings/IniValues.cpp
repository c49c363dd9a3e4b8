/*
 * Reads and writes single INI values, each call opening the file afresh through TIniFile. It adds
 * a missing key line to system.ini by editing the file's lines directly rather than through
 * TIniFile.
 */
#include "common/settings/IniValues.h"

#include "platform/Clock.h"
#include "platform/Files.h"
#include "platform/IniFile.h"
#include "platform/StatusSink.h"
#include "platform/StringList.h"
#include "platform/Text.h"

namespace korim {

std::string ReadIniValue(const std::string& file, std::string_view section, std::string_view key) {
    return Trim(TIniFile(file).ReadString(section, key, ""));
}

bool WriteIniValue(const std::string& file, std::string_view section, std::string_view key,
                   std::string_view value) {
    return TIniFile(file).WriteString(section, key, value);
}

void WriteIniSetting(const std::string& file, std::string_view section, std::string_view key,
                     std::string_view value) {
    // A failed write is only reported on the status sink, never returned, so callers go on with
    // the value they hold in memory.
    if (!WriteIniValue(file, section, key, value))
        ReportStatus(StatusKind::Failure, "无法写入" + file);
}

bool EnsureSystemIniKey(std::string_view key) {
    const std::string systemIniFile = ExecutableFolder() + "system.ini";
    TStringList lines;
    // A system.ini that cannot be loaded gets no line and gives False, the same as a failed save.
    if (!lines.LoadFromFile(systemIniFile))
        return false;
    for (const std::string& line : lines.Lines()) {
        size_t eq = line.find('=');
        // Lines without '=' are skipped; the text before the first '=' is trimmed and compared
        // with the key by SameText.
        if (eq != std::string::npos && SameText(Trim(std::string_view(line).substr(0, eq)), key))
            return true;
    }
    std::string added = std::string(key) + "=" + (key == "Read_Date" ? DateToStr(Now()) : "0");
    // The line belongs below the file's first line (its first section header);
    // a file too short for that gets it at the end.
    if (lines.Count() < 2)
        lines.Add(added);
    else
        lines.Insert(1, added);
    return lines.SaveToFile(systemIniFile);
}

} // namespace korim
