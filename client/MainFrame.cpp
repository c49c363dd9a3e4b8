/*
 * Start-up and housekeeping of the main window without the window itself: the start size, a ring
 * of recent report paths under FileLog in the system INI file, removal of temporary reports and of
 * work folders left by ended processes, the report folder, the feedback-offer flag and the agency
 * details. The settings steps read and write the INI file by path on each call.
 */
#include "client/MainFrame.h"

#include "client/SavedReports.h"
#include "common/files/FileVersion.h"
#include "common/settings/IniValues.h"
#include "platform/Files.h"
#include "platform/Text.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

namespace korim {

namespace fs = std::filesystem;

GuardedSetting<AgencyInfo> KjcxAgency;

WindowSize StartWindowSize(int screenWidth) {
    WindowSize size;
    const bool smallScreen = screenWidth < 800;
    if (screenWidth >= 1024)
        size.width = 1000;
    else if (!smallScreen)
        size.width = 760;
    else
        size.width = screenWidth - 40;
    // 1024 pixels or more gives 1000 by 600; 800 to 1023 gives 760 by 456; below 800, 640 for
    // example gives 600 by 360.
    size.height = static_cast<int>(DelphiRound(0.6 * size.width));
    if (smallScreen) {
        // On a small screen the start size is also the smallest.
        size.minWidth = size.width;
        size.minHeight = size.height;
    } else {
        size.minWidth = std::min(FormMinWidth, size.width);
        size.minHeight = std::min(FormMinHeight, size.height);
    }
    return size;
}

// AllCount counts every path ever added, and the path added when AllCount is n goes to slot file(n
// mod HistorySlots + 1). When AllCount equals HistorySlots, the next path overwrites file1.
void AddToReportHistory(const std::string& systemIniFile, const std::string& path) {
    const auto write = [&](const std::string& key, const std::string& value) {
        WriteIniSetting(systemIniFile, "FileLog", key, value);
    };
    bool anySlot = false;
    for (int i = 1; i <= HistorySlots && !anySlot; ++i)
        anySlot = !ReadIniValue(systemIniFile, "FileLog", "file" + IntToStr(i)).empty();
    // With every slot empty, the ring restarts at file1 whatever AllCount says. An unreadable
    // AllCount while slots are filled is reset to 1, so the next path goes to file2.
    if (!anySlot) {
        write("file1", path);
        write("AllCount", "1");
        return;
    }
    int count = StrToIntDef(ReadIniValue(systemIniFile, "FileLog", "AllCount"), -1);
    if (count < 0) {
        write("AllCount", "1");
        count = 1;
    }
    write("file" + IntToStr(count % HistorySlots + 1), path);
    write("AllCount", IntToStr(count + 1));
}

void DeleteTempReports(const std::string& folder, const std::string& prefix,
                       const std::string& extension) {
    if (!DirectoryExists(folder))
        return;
    std::error_code ec;
    for (const fs::directory_entry& entry : fs::directory_iterator(ToSystemPath(folder), ec)) {
        if (!entry.is_regular_file(ec) || entry.is_symlink(ec))
            continue;
        const std::string name = FromSystemPath(entry.path().filename().string());
        struct stat info {};
        // A file is removed only when it has the extension and the prefix and belongs to the
        // effective user; removal errors are held in ec and ignored.
        if (ExtractFileExt(name) == extension && name.compare(0, prefix.size(), prefix) == 0 &&
            ::lstat(entry.path().c_str(), &info) == 0 && info.st_uid == ::geteuid())
            fs::remove(entry.path(), ec);
    }
}

std::string ProcessWorkFolder(const std::string& root) {
    // The process id makes the folder this process's own; RemoveEndedProcessFolders recognises
    // such folders by their all-digit names.
    return root + IntToStr(static_cast<long long>(::getpid())) + "/";
}

void RemoveEndedProcessFolders(const std::string& root) {
    std::error_code ec;
    for (const fs::directory_entry& entry : fs::directory_iterator(ToSystemPath(root), ec)) {
        const std::string name = entry.path().filename().string();
        // At most nine digits keeps std::stol and the pid cast within range.
        if (entry.is_symlink(ec) || !entry.is_directory(ec) || name.empty() || name.size() > 9 ||
            name.find_first_not_of("0123456789") != std::string::npos)
            continue;
        const pid_t pid = static_cast<pid_t>(std::stol(name));
        // A process of this user that still runs answers; an ended one is gone.
        if (pid <= 0 || ::kill(pid, 0) == 0 || errno != ESRCH)
            continue;
        fs::remove_all(entry.path(), ec);
    }
}

bool DeleteFolderTree(const std::string& path) {
    const fs::path target = ToSystemPath(path);
    std::error_code ec;
    // symlink_status makes a link to a folder fail this test, so removal never follows a link. The
    // result is true only when no error occurred and nothing remains at the path.
    if (!fs::is_directory(fs::symlink_status(target, ec)))
        return false;
    fs::remove_all(target, ec);
    return !ec && !fs::exists(fs::symlink_status(target, ec));
}

std::string EnsureReportFolder(const std::string& systemIniFile, const std::string& appPath) {
    std::string folder = ReadIniValue(systemIniFile, "SavePath", "ReportSavePath");
    // A configured folder that no longer exists falls back to Report/ under the application
    // folder.
    if (folder.empty() || !DirectoryExists(folder)) {
        folder = appPath + "Report/";
        ForceDirectories(folder);
    }
    if (!DirectoryExists(folder))
        return std::string();
    // The folder is usable even when it cannot be remembered.
    WriteIniSetting(systemIniFile, "SavePath", "ReportSavePath", folder);
    return folder;
}

bool FeedbackOfferDue(const std::string& systemIniFile) {
    // A missing or non-numeric feedbackBool reads as 0, so the offer stays due until
    // RecordFeedbackOffered writes 1.
    return StrToIntDef(ReadIniValue(systemIniFile, "IsShow", "feedbackBool"), 0) == 0;
}

AgencyInfo ReadAgencyInfo(const std::string& chaxinIniFile, const TSysUserInfoRec& account) {
    AgencyInfo info;
    // When the file exists, its chain_info values are taken as they are, even empty ones. The
    // account fills in only when the file is missing, and then fax and phone stay empty.
    if (FileExists(chaxinIniFile)) {
        auto read = [&](const char* key) { return ReadIniValue(chaxinIniFile, "chain_info", key); };
        info.KjcxCXJG = read("KjcxCXJG");
        info.KjcxTXDZ = read("KjcxTXDZ");
        info.KjcxFZR = read("KjcxFZR");
        info.KjcxLXR = read("KjcxLXR");
        info.KjcxPostCode = read("KjcxPostCode");
        info.KjcxFax = read("KjcxFax");
        info.KjcxPhone = read("KjcxPhone");
        info.KjcxMail = read("KjcxMail");
        return info;
    }
    info.KjcxCXJG = account.unitname;
    info.KjcxTXDZ = account.unitadd;
    // The display name, or the user name when there is none, serves as both responsible person and
    // contact.
    info.KjcxFZR = account.displayName.empty() ? account.userName : account.displayName;
    info.KjcxLXR = info.KjcxFZR;
    info.KjcxPostCode = account.unitcode;
    info.KjcxMail = account.linkmail;
    return info;
}

std::string VersionStatusText() {
    return "当前版本：V" + FileVersionText.Get();
}

} // namespace korim
