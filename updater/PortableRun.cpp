/*
 * Tells whether a folder lies on a removable or USB drive by following sysfs from the folder's
 * device numbers. It finds the folder's mount point by climbing while the device number stays the
 * same. DriveOf combines both answers into the ProgramDrive that RestartProgram reads to choose
 * what a restart runs.
 */
#include "updater/PortableRun.h"

#include "platform/Files.h"
#include "platform/Text.h"

#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <system_error>

namespace korim::liveup {

namespace {

namespace fs = std::filesystem;

// A missing or unreadable file gives "", which the caller takes as not removable.
std::string FirstLine(const fs::path& file) {
    std::ifstream in(file);
    std::string line;
    std::getline(in, line);
    return Trim(line);
}

} // namespace

bool IsOnRemovableDrive(const std::string& folder, const std::string& sysRoot) {
    struct stat info {};
    if (::stat(ToSystemPath(folder).c_str(), &info) != 0)
        return false;
    // Example: a folder on device 8:17 gives sysRoot/dev/block/8:17, a link that canonical
    // resolves to the device's own folder.
    const fs::path link =
        fs::path(ToSystemPath(IncludeTrailingPathDelimiter(sysRoot))) / "dev" / "block" /
        (std::to_string(major(info.st_dev)) + ":" + std::to_string(minor(info.st_dev)));
    std::error_code deviceError, sysError;
    fs::path device = fs::canonical(link, deviceError);
    const fs::path sys = fs::canonical(ToSystemPath(sysRoot), sysError);
    if (deviceError || sysError)
        return false;
    // A device anywhere below a USB controller is a drive that comes and goes.
    for (const fs::path& part : device.lexically_relative(sys))
        if (part.string().rfind("usb", 0) == 0)
            return true;
    // A partition carries no flag of its own: its disk does.
    std::error_code error;
    // Example: a folder .../sdb/sdb1 holds a partition file, so the removable flag is read from
    // .../sdb.
    if (fs::exists(device / "partition", error))
        device = device.parent_path();
    return FirstLine(device / "removable") == "1";
}

std::string MountPointOf(const std::string& folder) {
    std::error_code error;
    fs::path at = fs::canonical(ToSystemPath(folder), error);
    if (error)
        return {};
    struct stat info {};
    if (::stat(at.c_str(), &info) != 0)
        return {};
    // Up while the parent lies on the same file system.
    while (at.has_parent_path() && at.parent_path() != at) {
        struct stat parent {};
        // Stops at the first parent on another device, or at "/", whose parent path is itself, so
        // the result is the top of the file system holding the folder.
        if (::stat(at.parent_path().c_str(), &parent) != 0 || parent.st_dev != info.st_dev)
            break;
        at = at.parent_path();
    }
    return IncludeTrailingPathDelimiter(FromSystemPath(at.string()));
}

ProgramDrive DriveOf(const std::string& folder) {
    return {IsOnRemovableDrive(folder), MountPointOf(folder)};
}

// The quick-start program is used only when it is a regular file that the user may execute.
std::string RestartProgram(const ProgramDrive& drive, const std::string& client) {
    if (drive.removable && !drive.root.empty()) {
        const std::string quickStart = drive.root + QuickStartFileName;
        struct stat info {};
        if (::stat(ToSystemPath(quickStart).c_str(), &info) == 0 && S_ISREG(info.st_mode) &&
            ::access(ToSystemPath(quickStart).c_str(), X_OK) == 0)
            return quickStart;
    }
    return FileExists(client) ? client : std::string();
}

} // namespace korim::liveup
