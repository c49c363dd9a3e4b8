/*
 * Copies the version facts from the downloaded update configuration into a version file and reads
 * them back as PackageFacts. Size and digest are parsed strictly: a malformed value reads as -1 or
 * "", never as a partial number.
 */
#include "updater/UpdateFiles.h"

#include "common/settings/IniValues.h"
#include "platform/Files.h"
#include "platform/Text.h"

namespace korim::liveup {

namespace {

constexpr const char* VerKeys[] = {"Ver", "onlineUrl", "onlineSize", "onlineSha256"};

// A whole decimal number above 0, nothing else; -1 otherwise.
int64_t ParseSize(const std::string& text) {
    // Eighteen digits at most keep value * 10 + digit inside int64_t; "1024" gives 1024, while
    // "0", "+5" or "" give -1.
    if (text.empty() || text.size() > 18)
        return -1;
    int64_t value = 0;
    for (char c : text) {
        if (c < '0' || c > '9')
            return -1;
        value = value * 10 + (c - '0');
    }
    return value > 0 ? value : -1;
}

// 64 hexadecimal digits, lower-cased; "" otherwise.
std::string ParseSha256(const std::string& text) {
    if (text.size() != 64)
        return {};
    const std::string lower = LowerCase(text);
    for (char c : lower) {
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f')))
            return {};
    }
    return lower;
}

} // namespace

bool WriteVersionIni(const std::string& updateConfig, const std::string& versionIni) {
    // The old version file goes first and is removed again after a failed write, so no earlier or
    // half-written facts remain.
    DeleteFile(versionIni);
    if (!FileExists(updateConfig))
        return false;
    for (const char* key : VerKeys) {
        if (!WriteIniValue(versionIni, "Ver", key, ReadIniValue(updateConfig, "Ver", key))) {
            DeleteFile(versionIni);
            return false;
        }
    }
    return true;
}

PackageFacts ReadPackageFacts(const std::string& versionIni) {
    PackageFacts facts;
    facts.Ver = ReadIniValue(versionIni, "Ver", "Ver");
    facts.onlineUrl = ReadIniValue(versionIni, "Ver", "onlineUrl");
    facts.onlineSize = ParseSize(ReadIniValue(versionIni, "Ver", "onlineSize"));
    facts.onlineSha256 = ParseSha256(ReadIniValue(versionIni, "Ver", "onlineSha256"));
    return facts;
}

bool WriteProgressStep(const std::string& updateConfig, const char* step) {
    return WriteIniValue(updateConfig, "Progress", "step", step);
}

} // namespace korim::liveup
