#pragma once
// What the self-check tool asks the machine: the system, its processors,
// memory, free disk, connection and whether it is a virtual machine. File
// readers take the root folder of the system ("/" in the program, a test's
// folder of fake system files in tests); what uname and sysinfo give comes in
// plain structures, so the report lines can be made from any values.
#include <cstdint>
#include <string>
#include <string_view>

namespace korim::check {

// The product of two non-negative decimal numbers given as digit texts,
// exact at any size (free bytes of large disks); leading zeros dropped. An
// empty text or one with a character other than a digit counts as 0.
std::string MultiplyDecimalStrings(std::string_view a, std::string_view b);

// --- the system's name and kind ---

// The platforms of the type-name table: the two families of the other
// system the tool was first written for, and ours.
enum class OsPlatform { Win9x, WinNT, Linux, Other };

// "wvWin7", "wvLinux", ... ; "wvUnknown" when no row matches.
// servicePack: the service-pack text, of which only Win9x 4.10 reads the
// second character.
std::string OsTypeName(OsPlatform platform, int major, int minor, std::string_view servicePack);

// What uname tells.
struct KernelName {
    std::string release; // "6.1.0-18-amd64"
    std::string machine; // "x86_64"
};
KernelName CurrentKernelName();

// Major and minor number at the start of a kernel release; 0 for a missing one.
void KernelVersion(std::string_view release, int& major, int& minor);
// The distribution's name: PRETTY_NAME of etc/os-release (or
// usr/lib/os-release) below root, else its NAME, else "Linux"; program text.
std::string OsPrettyName(const std::string& root);

// True for a machine name of a 64-bit processor.
bool Is64BitMachine(std::string_view machine);
// The processor type number the report shows for a machine name: 386, 486,
// 586 (any later x86), 8664 (x86-64), 2200 (IA-64); 0 for any other.
int ProcessorTypeNumber(std::string_view machine);

// 0 workstation, 1 server, 2 domain server, from the files below root: 2 when
// Samba is set up as a domain controller (etc/samba/smb.conf, "server role");
// 1 for a server edition of the distribution (VARIANT_ID of os-release), a
// machine named a server (CHASSIS of etc/machine-info) or a server chassis in
// the firmware (sys/class/dmi/id/chassis_type); 0 otherwise.
int GetServerLevel(const std::string& root);
// The product's identifier of this installation of the system: the machine's
// identifier (etc/machine-id, else var/lib/dbus/machine-id, below root) as it
// is meant to be shown to an application, hashed with a key of the tool's own
// (HMAC-SHA256), so the machine's own identifier never leaves it and the
// value matches no other program's. A UUID text; "" when the machine has no
// valid identifier.
std::string GetWindowsProductId(const std::string& root);

// True when the firmware's vendor or product names (sys/class/dmi/id below
// root) are VMware's: the machine runs inside VMware. Other virtual machines
// (QEMU, KVM, VirtualBox, Xen, Hyper-V...) answer false, as VMware's own
// backdoor port would. Linux offers no port probe to user programs; the
// firmware names tell the same.
bool IsInsideVMware(const std::string& root);

// The connection text from the network interfaces (sys/class/net below root)
// that are up, other than loopback: "MODEM" for a point-to-point or mobile
// link, "LAN" for any other, "PROXY" when a proxy is in use on top of one;
// "" when no interface is up.
std::string GetConnectionType(const std::string& root, bool proxyInUse);

// Processors online: sys/devices/system/cpu/online below root ("0-3,6"); the
// system's count when that file is missing.
unsigned ProcessorCount(const std::string& root);

// Memory totals in bytes. TotalPageFile is physical memory plus swap, what
// can be committed; TotalVirtual the address space of a user process.
struct MemoryTotals {
    uint64_t totalPhys = 0;
    uint64_t totalPageFile = 0;
    uint64_t totalVirtual = 0;
};
MemoryTotals CurrentMemoryTotals();

// Free bytes of the file system holding the folder, as a digit text; "0"
// when it cannot be asked.
std::string FreeDiskBytes(const std::string& folder);

} // namespace korim::check
