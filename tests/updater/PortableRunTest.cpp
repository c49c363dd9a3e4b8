// The portable run's drive test over a fake sysfs, the drive's mount point and
// the program a restart starts.
#include "updater/PortableRun.h"
#include "UpdaterTestSupport.h"
#include "platform/Files.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/sysmacros.h>

#include <filesystem>
#include <string>

namespace korim::liveup {
namespace {

namespace fs = std::filesystem;

// A sysfs of the test's own in which the block device of the test's folder
// is the device given (a path below devices/); removable: its disk's flag.
class FakeSysfs {
public:
    // Stats the folder to learn its device number, then builds devices/<device> under the
    // temporary root. For a partition, the leaf gets a "partition" file and the disk is the parent
    // directory, so the removable flag lands on the disk and not on the partition.
    // dev/block/<major>:<minor> then links, through "../..", from dev/block back to the root's
    // devices tree. For example, a folder on device 8:1 gets dev/block/8:1 pointing at
    // ../../devices/<device>.
    FakeSysfs(const std::string& folder, const std::string& device, bool partition,
              const char* removable) {
        struct stat info {};
        EXPECT_EQ(::stat(folder.c_str(), &info), 0);
        const fs::path root(sys_.path());
        const fs::path at = root / "devices" / device;
        fs::create_directories(at);
        const fs::path disk = partition ? at.parent_path() : at;
        if (partition) {
            EXPECT_TRUE(WriteFileBytes((at / "partition").string(), "1\n"));
        }
        if (removable) {
            EXPECT_TRUE(
                WriteFileBytes((disk / "removable").string(), std::string(removable) + "\n"));
        }
        fs::create_directories(root / "dev" / "block");
        fs::create_symlink(
            fs::path("../..") / "devices" / device,
            root / "dev" / "block" /
                (std::to_string(major(info.st_dev)) + ":" + std::to_string(minor(info.st_dev))));
    }
    std::string root() const { return sys_.path(); }

private:
    // Root of this case's fake tree, which is the second argument that IsOnRemovableDrive
    // receives.
    test::TempDir sys_;
};

// Each case builds a fresh sysfs for the same folder. The USB stick is expected to count as
// removable even though its flag is "0". A partition with no removable file at all is expected not
// to count.
TEST(PortableRunTest, RemovableDrivesFromTheBlockDeviceBehindTheFolder) {
    const std::string ata = "pci0000:00/0000:00:1f.2/ata1/host0/target0:0:0/0:0:0:0/block/sda";
    const std::string usb =
        "pci0000:00/0000:00:14.0/usb1/1-1/1-1:1.0/host6/target6:0:0/6:0:0:0/block/sdb";
    const struct {
        const char* name;
        std::string device;
        bool partition;
        const char* removable;
        bool expected;
    } cases[] = {
        {"fixed disk partition", ata + "/sda1", true, "0", false},
        {"fixed disk", ata, false, "0", false},
        {"card reader partition", ata + "/sda1", true, "1", true},
        {"memory card", "platform/soc/mmc0/mmc0:0001/block/mmcblk0", false, "1", true},
        {"USB stick not flagged removable", usb + "/sdb1", true, "0", true},
        {"no flag at all", ata + "/sda1", true, nullptr, false},
    };
    const test::TempDir folder;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The folder's device number is the same in every case, so each new FakeSysfs makes that
        // number resolve to this case's device.
        const FakeSysfs sys(folder.path(), c.device, c.partition, c.removable);
        EXPECT_EQ(IsOnRemovableDrive(folder.path(), sys.root()), c.expected);
    }
    // A folder whose device sysfs does not know, or no folder at all.
    const test::TempDir emptySys;
    // A sysfs without a dev/block entry for the folder's device gives false.
    EXPECT_FALSE(IsOnRemovableDrive(folder.path(), emptySys.path()));
    const FakeSysfs sys(folder.path(), usb + "/sdb1", true, "1");
    // A folder that does not exist gives false, even beside a sysfs that would report a removable
    // USB partition.
    EXPECT_FALSE(IsOnRemovableDrive(folder.path() + "missing/", sys.root()));
}

// The mount point must end in '/', be a prefix of the folder's canonical path, and share the
// folder's device. Above it, the device must change.
TEST(PortableRunTest, TheDriveRootIsTheMountPointOfTheFolder) {
    const test::TempDir folder;
    ASSERT_TRUE(ForceDirectories(folder.path() + "a/b/"));
    const std::string root = MountPointOf(folder.path() + "a/b/");
    ASSERT_FALSE(root.empty());
    EXPECT_EQ(root.back(), '/');
    const std::string canonical = fs::canonical(folder.path()).string() + "/";
    EXPECT_EQ(canonical.rfind(root, 0), 0u) << root << " " << canonical;
    struct stat inner {
    }, top{}, above{};
    ASSERT_EQ(::stat(folder.path().c_str(), &inner), 0);
    ASSERT_EQ(::stat(root.c_str(), &top), 0);
    EXPECT_EQ(top.st_dev, inner.st_dev);
    // At "/" the parent ".." is "/" again, so the device cannot differ and the check is skipped.
    if (root != "/") {
        ASSERT_EQ(::stat((root + "..").c_str(), &above), 0);
        EXPECT_NE(above.st_dev, top.st_dev);
    }
    EXPECT_EQ(MountPointOf(folder.path() + "missing/"), "");
}

// RestartProgram picks the drive's quick start only when the run is portable, a drive is given,
// and that file is a runnable regular file. Otherwise it returns the client, and it returns ""
// when the client is gone too.
TEST(PortableRunTest, ARestartPrefersTheQuickStartOfAPortableDrive) {
    const test::TempDir dir;
    const std::string drive = dir.path() + "drive/";
    const std::string client = dir.path() + "korim";
    const std::string quickStart = drive + QuickStartFileName;
    test::InstallFakeClient(client);
    test::InstallFakeClient(quickStart);
    EXPECT_EQ(RestartProgram({true, drive}, client), quickStart);
    EXPECT_EQ(RestartProgram({false, drive}, client), client);
    EXPECT_EQ(RestartProgram({true, ""}, client), client);
    // 0600 removes every execute bit, so the quick start is no longer runnable.
    ASSERT_EQ(::chmod(ToSystemPath(quickStart).c_str(), 0600), 0);
    EXPECT_EQ(RestartProgram({true, drive}, client), client) << "not runnable";
    ASSERT_TRUE(DeleteFile(quickStart));
    ASSERT_TRUE(ForceDirectories(quickStart + "/"));
    EXPECT_EQ(RestartProgram({true, drive}, client), client) << "a folder";
    ASSERT_TRUE(DeleteFile(client));
    // The quick start is a folder and the client is deleted, so there is nothing to restart.
    EXPECT_EQ(RestartProgram({true, drive}, client), "");
}

} // namespace
} // namespace korim::liveup
