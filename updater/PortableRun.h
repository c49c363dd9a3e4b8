#pragma once
// A portable run: the program folder lies on a removable drive (a USB stick,
// a memory card). Such a run keeps the update package in the program folder
// and starts the client again through the drive's quick-start program when
// the drive has one.
#include <functional>
#include <string>

namespace korim::liveup {

// The quick-start program at the root of a portable drive.
inline constexpr const char* QuickStartFileName = "快速启动 KORIM";

// The drive a folder lies on.
struct ProgramDrive {
    bool removable = false;
    std::string root; // the drive's mount point, with a trailing "/"; "" when unknown
};

// True when the block device behind the file system holding the folder is
// removable (its disk's `removable` flag in sysfs) or sits on a USB bus. The
// device is looked up below sysRoot ("/sys/" on the machine; tests give a
// folder of their own): dev/block/<major>:<minor> and the device it leads to.
// False for a folder on no block device (a network or memory file system) or
// that cannot be asked.
bool IsOnRemovableDrive(const std::string& folder, const std::string& sysRoot = "/sys/");

// The mount point of the file system that holds the folder (program text,
// trailing "/"); "" when the folder cannot be asked.
std::string MountPointOf(const std::string& folder);

// The drive of the folder as the machine tells it.
ProgramDrive DriveOf(const std::string& folder);

// The drive test the updater runs; tests put their own in its place.
using DriveTestFn = std::function<ProgramDrive(const std::string& folder)>;

// The program the restart starts: on a portable drive its quick-start program
// when that is a runnable file, else the client; "" when neither exists.
std::string RestartProgram(const ProgramDrive& drive, const std::string& client);

} // namespace korim::liveup
