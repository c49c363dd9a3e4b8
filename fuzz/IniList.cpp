// INI files and string lists as the client loads them: system.ini into the
// settings, profile reads and writes, and name=value lists. Input: the file's
// bytes, then a section name and a key.
#include "common/settings/Settings.h"
#include "fuzz/FuzzInput.h"
#include "platform/IniFile.h"
#include "platform/StringList.h"

#include <cstdlib>
#include <fstream>
#include <string>

using namespace korim;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::FuzzInput input(data, size);
    const std::string bytes = input.Text();
    const std::string section = input.Text();
    const std::string key = input.Text();
    const std::string file = fuzz::ScratchFile("system.ini");
    std::ofstream(file, std::ios::binary | std::ios::trunc) << bytes;

    LoadSystemSettings(file);

    TIniFile ini(file);
    ini.ReadString(section, key, "default");
    ini.ReadInteger(section, key, 7);
    ini.ReadBool(section, key, true);
    TStringList names;
    ini.ReadSection(section, names);
    TStringList values;
    ini.ReadSectionValues(section, values);
    ini.SectionExists(section);
    ini.ValueExists(section, key);
    if (!section.empty() && !key.empty()) {
        ini.WriteString(section, key, bytes.substr(0, 32));
        ini.DeleteKey(section, key);
        ini.EraseSection(section);
    }

    TStringList list;
    list.LoadFromFile(file);
    list.IndexOfName(key);
    list.Values(key);
    list.SetValue(key, section);
    list.Sort();
    list.SetSorted(true);
    list.IndexOf(key);
    THashedStringList hashed;
    hashed.SetText(bytes);
    hashed.IndexOfName(key);
    hashed.Values(section);
    return 0;
}
