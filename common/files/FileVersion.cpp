/*
 * Reads four-part versions from file stamps, parses dotted version texts and compares the two. An
 * ini record in the update folder can raise the client's version above its stamp, but only while
 * the stamp still matches the file the record was made over. CompareFileVersion and
 * CompareClientVersion both end in CompareRecordedVersion, which also publishes the compared
 * version in FileVersionText. ReplaceUpdaterIfNewer uses CompareFileVersion to decide, then
 * renames the new copy over the updater.
 */
#include "common/files/FileVersion.h"

#include "common/settings/IniValues.h"
#include "common/settings/Settings.h"
#include "platform/Files.h"
#include "platform/Text.h"
#include "platform/UserPrompts.h"
#include "platform/VersionStamp.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstdio>

namespace korim {

GuardedSetting<std::string> FileVersionText;

bool GetFileVersionParts(const std::string& fileName, int& major, int& minor, int& release,
                         int& build) {
    const std::optional<VersionParts> version = ReadVersionStamp(fileName);
    if (!version)
        return false;
    major = version->Major;
    minor = version->Minor;
    release = version->Release;
    build = version->Build;
    return true;
}

std::array<int, 4> ParseVersionText(std::string_view text) {
    // Every piece counts, also the last of a text with fewer than four parts:
    // "5.0.2" is newer than 5.0.1.9, not 5.0.0.0.
    std::array<int, 4> parts{};
    // Pieces past the fourth are ignored ("1.2.3.4.5" gives 1,2,3,4), and each piece is trimmed
    // before conversion, so a piece such as " 7" still counts 7.
    const std::vector<std::string> pieces = Split(text, ".");
    for (size_t i = 0; i < parts.size() && i < pieces.size(); ++i)
        parts[i] = StrToIntDef(Trim(pieces[i]), 0);
    return parts;
}

namespace {

// Records the version as FileVersionText and compares the text with it.
int CompareRecordedVersion(const std::array<int, 4>& version, std::string_view versionText) {
    // Set before comparing, so it shows the last compared version whatever the result.
    FileVersionText.Set(IntToStr(version[0]) + "." + IntToStr(version[1]) + "." +
                        IntToStr(version[2]) + "." + IntToStr(version[3]));
    const std::array<int, 4> text = ParseVersionText(versionText);
    for (size_t i = 0; i < version.size(); ++i) {
        if (version[i] < text[i])
            return 1;
        if (version[i] > text[i])
            return 2;
    }
    return 0;
}

std::array<int, 4> PartsOf(const VersionParts& version) {
    return {version.Major, version.Minor, version.Release, version.Build};
}

std::string InstalledVersionFile(const std::string& updateFolder) {
    return IncludeTrailingPathDelimiter(updateFolder) + InstalledVersionFileName;
}

} // namespace

int CompareFileVersion(const std::string& fileName, std::string_view versionText) {
    if (!FileExists(fileName))
        return -1;
    return CompareRecordedVersion(PartsOf(ReadVersionStamp(fileName).value_or(VersionParts{})),
                                  versionText);
}

bool RecordInstalledVersion(const std::string& clientFile, const std::string& updateFolder,
                            std::string_view version) {
    if (updateFolder.empty() || !FileExists(clientFile))
        return false;
    const std::string record = InstalledVersionFile(updateFolder);
    const VersionParts file = ReadVersionStamp(clientFile).value_or(VersionParts{});
    // The && skips the FileVer write when the Ver write fails.
    return WriteIniValue(record, "Installed", "Ver", Trim(version)) &&
           WriteIniValue(record, "Installed", "FileVer", VersionText(file));
}

std::optional<std::array<int, 4>> InstalledClientVersion(const std::string& clientFile,
                                                         const std::string& updateFolder) {
    if (!FileExists(clientFile))
        return std::nullopt;
    std::array<int, 4> version = PartsOf(ReadVersionStamp(clientFile).value_or(VersionParts{}));
    if (!updateFolder.empty()) {
        // The record counts only for the file it was made over: a client
        // replaced since (by hand, or by a package that brought its own
        // version) is what its stamp says.
        const std::string record = InstalledVersionFile(updateFolder);
        const std::string over = ReadIniValue(record, "Installed", "FileVer");
        const std::string installed = ReadIniValue(record, "Installed", "Ver");
        if (!installed.empty() && ParseVersionText(over) == version)
            version = std::max(version, ParseVersionText(installed));
    }
    return version;
}

int CompareClientVersion(const std::string& clientFile, const std::string& updateFolder,
                         std::string_view versionText) {
    const std::optional<std::array<int, 4>> version =
        InstalledClientVersion(clientFile, updateFolder);
    if (!version)
        return -1;
    return CompareRecordedVersion(*version, versionText);
}

bool ReplaceUpdaterIfNewer() {
    const std::string appPath = AppPath.Get();
    const std::string newCopy = appPath + NewUpdaterFileName;
    const std::string updater = appPath + UpdaterFileName;
    if (!FileExists(newCopy))
        return false;
    const VersionParts copy = ReadVersionStamp(newCopy).value_or(VersionParts{});
    // Only a strictly newer copy (result 1) replaces the updater; a missing updater gives -1, so
    // nothing is replaced.
    if (CompareFileVersion(updater, VersionText(copy)) != 1)
        return false;
    ShowInfoBox("检测到新版本的KORIM在线升级组件，系统将进行升级！\n\r"
                "程序已经过杀毒软件安全检测，请放心绝无病毒！");
    // rename() replaces the target in one step: at every moment the folder holds
    // a whole updater, the old one or the new one.
    const std::string target = ToSystemPath(updater);
    const std::string source = ToSystemPath(newCopy);
    // The new copy takes the old updater's permission bits before the rename; if the updater
    // cannot be read with stat, the copy keeps its own mode.
    struct stat old {};
    if (::stat(target.c_str(), &old) == 0)
        ::chmod(source.c_str(), old.st_mode & 07777);
    // When the rename fails, both files stay as they were and false is returned.
    return std::rename(source.c_str(), target.c_str()) == 0;
}

} // namespace korim
