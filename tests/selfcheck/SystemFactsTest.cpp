// The machine queries of the self-check tool over fake system files, the
// type-name table and the decimal product of the free-space line.
#include "selfcheck/SystemFacts.h"
#include "platform/Files.h"
#include "platform/Text.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace korim::check {
namespace {

using Files = std::vector<std::pair<std::string, std::string>>;

// Builds a throwaway system root from pairs of relative path and text, creating parent folders as
// needed. The root lasts as long as the object's temporary folder.
class FakeSystem {
public:
    explicit FakeSystem(const Files& files) {
        for (const auto& [relative, text] : files) {
            const std::string path = dir.path() + relative;
            EXPECT_TRUE(ForceDirectories(ExtractFilePath(path)));
            // EXPECT is used instead of ASSERT because ASSERT cannot return from a constructor. A
            // failed write still fails the test.
            EXPECT_TRUE(WriteFileBytes(path, text));
        }
    }
    const std::string& root() const { return dir.path(); }

private:
    test::TempDir dir;
};

// MultiplyDecimalStrings works on digit strings of any length. It drops leading zeros, so "0007"
// times "0012" gives "84", and a zero factor gives "0". Empty, non-digit or signed input also
// gives "0".
TEST(MultiplyDecimalStringsTest, ProductsAreExactAtAnySize) {
    const struct {
        const char* a;
        const char* b;
        const char* product;
    } cases[] = {
        {"0", "0", "0"},
        {"123", "0", "0"},
        {"0", "98765", "0"},
        {"1", "1", "1"},
        {"0007", "0012", "84"},
        {"4294967295", "4096", "17592186040320"}, // above 32 bits
        {"999999999999", "999999999999", "999999999998000000000001"},
        {"123456789012345678901234567890", "987654321098765432109876543210",
         "121932631137021795226185032733622923332237463801111263526900"},
        {"", "5", "0"},
        {"12a", "3", "0"},
        {"-2", "3", "0"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.a) + " x " + c.b);
        EXPECT_EQ(MultiplyDecimalStrings(c.a, c.b), c.product);
        // Every pair is checked in both orders, so the result must not depend on which factor
        // comes first.
        EXPECT_EQ(MultiplyDecimalStrings(c.b, c.a), c.product);
    }
}

// For Win9x 4.10, only the service pack " A" gives wvWin98SE, while " B" or an empty one gives
// wvWin98. NT 3.51 and 4.0 both give wvWinNT, and NT 6.2 falls outside the table as wvUnknown.
// Linux gives wvLinux whatever the numbers are.
TEST(OsTypeNameTest, TableOfPlatformsAndVersions) {
    const struct {
        OsPlatform platform;
        int major;
        int minor;
        const char* servicePack;
        const char* name;
    } cases[] = {
        {OsPlatform::Win9x, 4, 0, "", "wvWin95"},    {OsPlatform::Win9x, 4, 10, " A", "wvWin98SE"},
        {OsPlatform::Win9x, 4, 10, " B", "wvWin98"}, {OsPlatform::Win9x, 4, 10, "", "wvWin98"},
        {OsPlatform::Win9x, 4, 90, "", "wvWinME"},   {OsPlatform::WinNT, 4, 0, "", "wvWinNT"},
        {OsPlatform::WinNT, 3, 51, "", "wvWinNT"},   {OsPlatform::WinNT, 5, 0, "", "wvWin2000"},
        {OsPlatform::WinNT, 5, 1, "", "wvWinXP"},    {OsPlatform::WinNT, 6, 0, "", "wvWinVista"},
        {OsPlatform::WinNT, 6, 1, "", "wvWin7"},     {OsPlatform::WinNT, 6, 2, "", "wvUnknown"},
        {OsPlatform::Linux, 6, 1, "", "wvLinux"},    {OsPlatform::Linux, 2, 6, "", "wvLinux"},
        {OsPlatform::Other, 6, 1, "", "wvUnknown"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(OsTypeName(c.platform, c.major, c.minor, c.servicePack), c.name);
    }
}

TEST(SystemFactsTest, KernelReleaseAndMachine) {
    const struct {
        const char* release;
        int major;
        int minor;
    } releases[] = {
        {"6.1.0-18-amd64", 6, 1}, {"5.15.0", 5, 15}, {"4.19-rc3", 4, 19}, {"3", 3, 0}, {"", 0, 0}};
    for (const auto& r : releases) {
        SCOPED_TRACE(r.release);
        // Both outputs start at -1, so each row shows that KernelVersion writes them in every
        // case. The function takes the first two dotted numbers: "4.19-rc3" gives 4 and 19, "3"
        // gives a minor of 0, and an empty release gives 0 and 0.
        int major = -1, minor = -1;
        KernelVersion(r.release, major, minor);
        EXPECT_EQ(major, r.major);
        EXPECT_EQ(minor, r.minor);
    }

    const struct {
        const char* machine;
        bool is64;
        int type;
    } machines[] = {{"x86_64", true, 8664}, {"i686", false, 586}, {"i386", false, 386},
                    {"aarch64", true, 0},   {"ia64", true, 2200}, {"armv7l", false, 0}};
    // Machine names outside the table, such as aarch64 and armv7l, give type 0. aarch64 still
    // counts as 64-bit.
    for (const auto& m : machines) {
        SCOPED_TRACE(m.machine);
        EXPECT_EQ(Is64BitMachine(m.machine), m.is64);
        EXPECT_EQ(ProcessorTypeNumber(m.machine), m.type);
    }
}

// OsPrettyName reads etc/os-release, or usr/lib/os-release when that file is missing, and prefers
// PRETTY_NAME over NAME. Single or double quotes and a trailing \r are stripped, and an empty
// PRETTY_NAME falls back to NAME. Keys match only whole, so XPRETTY_NAME is ignored. With no file
// at all, the result is "Linux".
TEST(SystemFactsTest, DistributionNameFromOsRelease) {
    const struct {
        const char* name;
        Files files;
        const char* expected;
    } cases[] = {
        {"quoted pretty name",
         {{"etc/os-release",
           "NAME=\"Debian GNU/Linux\"\nPRETTY_NAME=\"Debian GNU/Linux 12 (bookworm)\"\n"}},
         "Debian GNU/Linux 12 (bookworm)"},
        {"UTF-8 name",
         {{"etc/os-release", "PRETTY_NAME='" + Utf8Encode("麒麟 V10") + "'\r\n"}},
         "麒麟 V10"},
        {"fallback file",
         {{"usr/lib/os-release", "PRETTY_NAME=Fedora Linux 39\n"}},
         "Fedora Linux 39"},
        {"only NAME", {{"etc/os-release", "NAME=Arch Linux\nPRETTY_NAME=\"\"\n"}}, "Arch Linux"},
        {"key inside another", {{"etc/os-release", "XPRETTY_NAME=wrong\nNAME=Right\n"}}, "Right"},
        {"nothing", {}, "Linux"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const FakeSystem system(c.files);
        EXPECT_EQ(OsPrettyName(system.root()), c.expected);
    }
}

// GetServerLevel gives 2 for a Samba domain controller, and that beats a server chassis. It gives
// 1 for a server edition, a server chassis name or a server chassis type, and 0 otherwise. The
// role counts only under [global] and only on a line that is not commented out. Both "server role"
// and "ServerRole" are accepted.
TEST(SystemFactsTest, ServerLevelFromTheDistributionTheMachineAndSamba) {
    const std::string dc = "[global]\n  workgroup = LAB\n  server role = active directory "
                           "domain controller\n";
    const struct {
        const char* name;
        Files files;
        int expected;
    } cases[] = {
        {"desktop", {{"etc/os-release", "NAME=Debian\n"}}, 0},
        {"nothing known", {}, 0},
        {"server edition", {{"etc/os-release", "NAME=Fedora\nVARIANT_ID=server\n"}}, 1},
        {"workstation edition", {{"usr/lib/os-release", "VARIANT_ID=workstation\n"}}, 0},
        {"named a server", {{"etc/machine-info", "CHASSIS=server\n"}}, 1},
        {"named a laptop", {{"etc/machine-info", "CHASSIS=laptop\n"}}, 0},
        {"rack mount chassis", {{"sys/class/dmi/id/chassis_type", "23\n"}}, 1},
        {"desktop chassis", {{"sys/class/dmi/id/chassis_type", "3\n"}}, 0},
        {"Samba domain controller", {{"etc/samba/smb.conf", dc}}, 2},
        {"Samba's short name", {{"etc/samba/smb.conf", "[global]\nServerRole = DC\n"}}, 2},
        {"domain controller on a server chassis",
         {{"etc/samba/smb.conf", dc}, {"sys/class/dmi/id/chassis_type", "17"}},
         2},
        {"Samba member server",
         {{"etc/samba/smb.conf", "[global]\nserver role = member server\n"}},
         0},
        {"role outside [global]", {{"etc/samba/smb.conf", "[share]\nserver role = dc\n"}}, 0},
        {"role commented out", {{"etc/samba/smb.conf", "[global]\n; server role = dc\n"}}, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const FakeSystem system(c.files);
        EXPECT_EQ(GetServerLevel(system.root()), c.expected);
    }
}

// The product identifier is the machine's identifier as systemd gives it to
// one application (`systemd-id128 machine-id --app-specific=...`): the same
// machine always gives the same value, and the machine's own never shows.
TEST(SystemFactsTest, ProductIdIsTheToolsOwnIdentifierOfTheMachine) {
    const std::string id = "4c1a8e0b2f3d4e5f6a7b8c9d0e1f2a3b";
    const std::string expected = "a0d588ec-5da9-4ca8-a5f5-827c1a82d34d";
    // The id can come from etc/machine-id or from the D-Bus copy. Letter case and a trailing
    // newline do not change the result. An uninitialized or too-short id gives an empty string.
    const struct {
        const char* name;
        Files files;
        std::string expected;
    } cases[] = {
        {"machine-id", {{"etc/machine-id", id + "\n"}}, expected},
        {"D-Bus fallback", {{"var/lib/dbus/machine-id", id}}, expected},
        {"upper case", {{"etc/machine-id", UpperCase(id)}}, expected},
        {"another machine",
         {{"etc/machine-id", "00000000000000000000000000000001"}},
         "84f322f5-3181-4c20-9972-6560a93918d3"},
        {"not set up", {{"etc/machine-id", "uninitialized\n"}}, ""},
        {"all zero", {{"etc/machine-id", std::string(32, '0')}}, ""},
        {"too short", {{"etc/machine-id", id.substr(1)}}, ""},
        {"none", {}, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const FakeSystem system(c.files);
        const std::string product = GetWindowsProductId(system.root());
        EXPECT_EQ(product, c.expected);
        // Whatever the row, the raw machine id never appears inside the returned value.
        EXPECT_EQ(product.find(id), std::string::npos);
    }
}

// Only VMware counts; any other hypervisor is reported as a real machine.
TEST(SystemFactsTest, VirtualMachineIsVMwareOnly) {
    // IsInsideVMware looks at sys_vendor, product_name and bios_vendor under sys/class/dmi/id. Any
    // one of them naming VMware is enough, even when sys_vendor is blank. With none of the files
    // present, the result is false.
    const struct {
        const char* name;
        Files files;
        bool expected;
    } cases[] = {
        {"VMware", {{"sys/class/dmi/id/sys_vendor", "VMware, Inc.\n"}}, true},
        {"VMware, by product name only",
         {{"sys/class/dmi/id/sys_vendor", "\n"},
          {"sys/class/dmi/id/product_name", "VMware Virtual Platform\n"}},
         true},
        {"VMware, by firmware vendor", {{"sys/class/dmi/id/bios_vendor", "VMware, Inc.\n"}}, true},
        {"VirtualBox",
         {{"sys/class/dmi/id/sys_vendor", "innotek GmbH\n"},
          {"sys/class/dmi/id/product_name", "VirtualBox\n"}},
         false},
        {"QEMU/KVM",
         {{"sys/class/dmi/id/sys_vendor", "QEMU\n"},
          {"sys/class/dmi/id/product_name", "Standard PC (Q35 + ICH9, 2009)\n"},
          {"sys/class/dmi/id/bios_vendor", "SeaBIOS\n"}},
         false},
        {"KVM", {{"sys/class/dmi/id/product_name", "KVM\n"}}, false},
        {"Xen", {{"sys/class/dmi/id/sys_vendor", "Xen\n"}}, false},
        {"Hyper-V",
         {{"sys/class/dmi/id/sys_vendor", "Microsoft Corporation\n"},
          {"sys/class/dmi/id/product_name", "Virtual Machine\n"}},
         false},
        {"Parallels",
         {{"sys/class/dmi/id/sys_vendor", "Parallels Software International Inc.\n"}},
         false},
        {"a cloud machine", {{"sys/class/dmi/id/sys_vendor", "Amazon EC2\n"}}, false},
        {"real hardware",
         {{"sys/class/dmi/id/sys_vendor", "LENOVO\n"},
          {"sys/class/dmi/id/product_name", "ThinkPad T14\n"}},
         false},
        {"no firmware tables", {}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const FakeSystem system(c.files);
        EXPECT_EQ(IsInsideVMware(system.root()), c.expected);
    }
}

// Builds the type, operstate and carrier files of one network interface under sys/class/net, each
// value ending in a newline. The carrier defaults to "1".
Files Interface(const std::string& name, const std::string& type, const std::string& state,
                const std::string& carrier = "1") {
    const std::string folder = "sys/class/net/" + name + "/";
    return {{folder + "type", type + "\n"},
            {folder + "operstate", state + "\n"},
            {folder + "carrier", carrier + "\n"}};
}

// Joins file lists in the order given, so the interfaces are written in that order.
Files Merge(std::initializer_list<Files> parts) {
    Files all;
    for (const Files& part : parts)
        all.insert(all.end(), part.begin(), part.end());
    return all;
}

// Wired and wireless interfaces both report LAN, and the proxy flag turns that into PROXY. A
// dial-up interface reports MODEM, but with a wired interface also up the result is LAN. A down
// interface or loopback alone gives an empty result, even with a proxy set.
TEST(SystemFactsTest, ConnectionTypeFromInterfaces) {
    const Files lo = Interface("lo", "772", "unknown");
    const Files eth = Interface("eth0", "1", "up");
    const Files ethDown = Interface("eth0", "1", "down", "0");
    const Files wlan = Interface("wlan0", "1", "up");
    const Files ppp = Interface("ppp0", "512", "unknown");
    const struct {
        const char* name;
        Files files;
        bool proxy;
        const char* expected;
    } cases[] = {
        {"wired", Merge({lo, eth}), false, "LAN"},
        {"wireless", Merge({lo, wlan}), false, "LAN"},
        {"wired behind a proxy", Merge({lo, eth}), true, "PROXY"},
        {"dial-up", Merge({lo, ppp}), false, "MODEM"},
        {"dial-up and wired: the later flag", Merge({lo, ppp, eth}), false, "LAN"},
        {"cable out", Merge({lo, ethDown}), false, ""},
        {"loopback only, proxy set", lo, true, ""},
        {"no network folder", {}, false, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const FakeSystem system(c.files);
        EXPECT_EQ(GetConnectionType(system.root(), c.proxy), c.expected);
    }
}

TEST(SystemFactsTest, ProcessorsOnlineAndMachineTotals) {
    const struct {
        const char* online;
        unsigned count;
    } cases[] = {{"0-3,6\n", 5}, {"0\n", 1}, {"0-7", 8}, {"0-1,4-5,9", 5}};
    // ProcessorCount sums the comma-separated ranges of the online list. "0-3,6" is four plus one,
    // giving 5, and "0-1,4-5,9" is two plus two plus one, also 5.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.online);
        const FakeSystem system(Files{{"sys/devices/system/cpu/online", c.online}});
        EXPECT_EQ(ProcessorCount(system.root()), c.count);
    }
    const FakeSystem none(Files{});
    // Even without the online file, the count must come out at least one.
    EXPECT_GE(ProcessorCount(none.root()), 1u);

    // The memory totals come from the real machine, so only their relations are checked. The
    // page-file total must be at least physical memory, and the virtual total must exceed physical
    // divided by 1024.
    const MemoryTotals memory = CurrentMemoryTotals();
    EXPECT_GT(memory.totalPhys, 0u);
    EXPECT_GE(memory.totalPageFile, memory.totalPhys);
    EXPECT_GT(memory.totalVirtual, memory.totalPhys / 1024);

    const test::TempDir dir;
    // FreeDiskBytes returns a decimal string of digits only. It is nonzero for an existing folder
    // and "0" for a missing one.
    const std::string free = FreeDiskBytes(dir.path());
    EXPECT_NE(free, "0");
    EXPECT_EQ(free.find_first_not_of("0123456789"), std::string::npos) << free;
    EXPECT_EQ(FreeDiskBytes(dir.path() + "missing/"), "0");
}

} // namespace
} // namespace korim::check
