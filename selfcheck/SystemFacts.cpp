#include "selfcheck/SystemFacts.h"

#include "platform/Files.h"
#include "platform/Text.h"

#include <QByteArray>
#include <QCryptographicHash>
#include <QMessageAuthenticationCode>

#include <sys/statvfs.h>
#include <sys/sysinfo.h>
#include <sys/utsname.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <optional>
#include <vector>

namespace korim::check {

namespace {

bool AllDigits(std::string_view s) {
    return !s.empty() &&
           std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// A file below root, trimmed; "" when missing.
std::string SystemFileText(const std::string& root, std::string_view relative) {
    const std::optional<std::string> bytes =
        ReadFileBytes(IncludeTrailingPathDelimiter(root) + std::string(relative));
    return bytes ? Trim(*bytes) : std::string();
}

// A value of an os-release file: KEY=value, the value maybe quoted.
std::string OsReleaseValue(const std::string& text, std::string_view key) {
    for (const std::string& raw : Split(ReplaceAll(text, "\r", ""), "\n")) {
        const std::string line = Trim(raw);
        if (line.size() <= key.size() || line.compare(0, key.size(), key) != 0 ||
            line[key.size()] != '=')
            continue;
        std::string value = Trim(line.substr(key.size() + 1));
        if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') &&
            value.back() == value.front())
            value = value.substr(1, value.size() - 2);
        return value;
    }
    return {};
}

// The distribution's os-release file below root; "" when it has none.
std::string OsReleaseText(const std::string& root) {
    std::string text = SystemFileText(root, "etc/os-release");
    return text.empty() ? SystemFileText(root, "usr/lib/os-release") : text;
}

struct TypeRow {
    OsPlatform platform;
    int major;              // -1: any
    int minor;              // -1: any
    char servicePackSecond; // 0: any
    bool majorBelow;        // the row matches every major below `major`
    const char* name;
};

// First match wins, so the 4.10 row with a service-pack mark comes first.
constexpr TypeRow TypeRows[] = {
    {OsPlatform::Win9x, 4, 0, 0, false, "wvWin95"},
    {OsPlatform::Win9x, 4, 10, 'A', false, "wvWin98SE"},
    {OsPlatform::Win9x, 4, 10, 0, false, "wvWin98"},
    {OsPlatform::Win9x, 4, 90, 0, false, "wvWinME"},
    {OsPlatform::WinNT, 5, -1, 0, true, "wvWinNT"},
    {OsPlatform::WinNT, 5, 0, 0, false, "wvWin2000"},
    {OsPlatform::WinNT, 5, 1, 0, false, "wvWinXP"},
    {OsPlatform::WinNT, 6, 0, 0, false, "wvWinVista"},
    {OsPlatform::WinNT, 6, 1, 0, false, "wvWin7"},
    {OsPlatform::Linux, -1, -1, 0, false, "wvLinux"},
};

struct MachineRow {
    const char* machine;
    bool is64;
    int typeNumber;
};

constexpr MachineRow MachineRows[] = {
    {"i386", false, 386},   {"i486", false, 486},  {"i586", false, 586},     {"i686", false, 586},
    {"x86_64", true, 8664}, {"amd64", true, 8664}, {"ia64", true, 2200},     {"aarch64", true, 0},
    {"arm64", true, 0},     {"ppc64", true, 0},    {"ppc64le", true, 0},     {"s390x", true, 0},
    {"riscv64", true, 0},   {"mips64", true, 0},   {"loongarch64", true, 0}, {"sparc64", true, 0},
};

const MachineRow* FindMachine(std::string_view machine) {
    for (const MachineRow& row : MachineRows) {
        if (SameText(row.machine, machine))
            return &row;
    }
    return nullptr;
}

// The firmware's identity of a VMware virtual machine ("VMware, Inc.",
// "VMware Virtual Platform", "VMware7,1"). Other hypervisors are not VMware
// and are not reported.
constexpr const char* VMwareMark = "VMware";

constexpr const char* DmiFiles[] = {"sys_vendor", "product_name", "board_vendor", "bios_vendor",
                                    "chassis_vendor"};

// Link types (sys/class/net/<name>/type) of point-to-point links.
constexpr int PointToPointTypes[] = {512 /* ppp */, 776 /* sit */, 65534 /* none: tun */};

// Connection flags in the order they are tested; the last one present names
// the connection.
enum ConnectionFlag { ModemFlag = 1, LanFlag = 2, ProxyFlag = 4, ModemBusyFlag = 8 };
constexpr std::pair<int, const char*> ConnectionTexts[] = {
    {ModemFlag, "MODEM"}, {LanFlag, "LAN"}, {ProxyFlag, "PROXY"}, {ModemBusyFlag, "MODEM BUSY"}};

bool IsModemLink(const std::string& folder, const std::string& name) {
    if (DirectoryExists(folder + "wwan") || StartsText("ppp", name) || StartsText("wwan", name))
        return true;
    const int type = StrToIntDef(SystemFileText(folder, "type"), 1);
    return std::find(std::begin(PointToPointTypes), std::end(PointToPointTypes), type) !=
           std::end(PointToPointTypes);
}

// SMBIOS chassis types of servers: main server chassis, rack mount, blade
// and blade enclosure.
constexpr int ServerChassisTypes[] = {17, 23, 28, 29};

// Samba's [global] "server role" names a domain controller. Parameter names
// are read as Samba reads them: without blanks, in any case.
bool IsSambaDomainController(const std::string& smbConf) {
    bool global = true; // parameters before any section count as global
    for (const std::string& raw : Split(ReplaceAll(smbConf, "\r", ""), "\n")) {
        const std::string line = Trim(raw);
        if (line.empty() || line[0] == '#' || line[0] == ';')
            continue;
        if (line[0] == '[') {
            global = SameText(Trim(line.substr(1, line.find(']') - 1)), "global");
            continue;
        }
        const size_t equals = line.find('=');
        if (!global || equals == std::string::npos ||
            !SameText(ReplaceAll(line.substr(0, equals), " ", ""), "serverrole"))
            continue;
        const std::string role = LowerCase(Trim(line.substr(equals + 1)));
        return role.find("domain controller") != std::string::npos || role == "dc";
    }
    return false;
}

// 32 hexadecimal digits, not all zero: a machine identifier that was set up.
bool IsMachineId(const std::string& id) {
    return id.size() == 32 &&
           std::all_of(id.begin(), id.end(), [](char c) { return std::isxdigit(c) != 0; }) &&
           id != std::string(32, '0');
}

// The tool's application identifier: the machine's identifier is hashed with
// it (the machine's identifier as the key), so what the tool reports belongs
// to this tool alone.
constexpr const char* ProductAppId = "0e264f3edf124f45902e44447489118d";

} // namespace

std::string MultiplyDecimalStrings(std::string_view a, std::string_view b) {
    if (!AllDigits(a) || !AllDigits(b))
        return "0";
    // Digits least significant first; each partial product is added in with its carry.
    std::vector<int> x, y;
    for (auto it = a.rbegin(); it != a.rend(); ++it)
        x.push_back(*it - '0');
    for (auto it = b.rbegin(); it != b.rend(); ++it)
        y.push_back(*it - '0');
    std::vector<int> product(x.size() + y.size(), 0);
    for (size_t i = 0; i < x.size(); ++i) {
        int carry = 0;
        size_t j = 0;
        for (; j < y.size(); ++j) {
            const int sum = product[i + j] + x[i] * y[j] + carry;
            product[i + j] = sum % 10;
            carry = sum / 10;
        }
        for (size_t k = i + j; carry != 0; ++k) {
            const int sum = product[k] + carry;
            product[k] = sum % 10;
            carry = sum / 10;
        }
    }
    while (product.size() > 1 && product.back() == 0)
        product.pop_back();
    std::string text;
    for (auto it = product.rbegin(); it != product.rend(); ++it)
        text += static_cast<char>('0' + *it);
    return text;
}

std::string OsTypeName(OsPlatform platform, int major, int minor, std::string_view servicePack) {
    for (const TypeRow& row : TypeRows) {
        if (row.platform != platform)
            continue;
        if (row.majorBelow) {
            if (major < row.major)
                return row.name;
            continue;
        }
        if ((row.major >= 0 && row.major != major) || (row.minor >= 0 && row.minor != minor))
            continue;
        if (row.servicePackSecond != 0 &&
            (servicePack.size() < 2 || servicePack[1] != row.servicePackSecond))
            continue;
        return row.name;
    }
    return "wvUnknown";
}

KernelName CurrentKernelName() {
    utsname name{};
    if (uname(&name) != 0)
        return {};
    return {name.release, name.machine};
}

void KernelVersion(std::string_view release, int& major, int& minor) {
    const std::vector<std::string> parts = Split(std::string(release), ".");
    major = parts.empty() ? 0 : StrToIntDef(parts[0], 0);
    minor = 0;
    if (parts.size() > 1) {
        // "18-amd64" after the second dot is not ours, but "1" in "6.1.0" is.
        std::string digits;
        for (char c : parts[1]) {
            if (c < '0' || c > '9')
                break;
            digits += c;
        }
        minor = StrToIntDef(digits, 0);
    }
}

std::string OsPrettyName(const std::string& root) {
    const std::string text = OsReleaseText(root);
    for (const char* key : {"PRETTY_NAME", "NAME"}) {
        const std::string value = Utf8Decode(OsReleaseValue(text, key));
        if (!Trim(value).empty())
            return Trim(value);
    }
    return "Linux";
}

bool Is64BitMachine(std::string_view machine) {
    const MachineRow* row = FindMachine(machine);
    return row ? row->is64 : false;
}

int ProcessorTypeNumber(std::string_view machine) {
    const MachineRow* row = FindMachine(machine);
    return row ? row->typeNumber : 0;
}

int GetServerLevel(const std::string& root) {
    if (IsSambaDomainController(SystemFileText(root, "etc/samba/smb.conf")))
        return 2;
    if (PosI("server", OsReleaseValue(OsReleaseText(root), "VARIANT_ID")) > 0 ||
        SameText(OsReleaseValue(SystemFileText(root, "etc/machine-info"), "CHASSIS"), "server"))
        return 1;
    const int chassis = StrToIntDef(SystemFileText(root, "sys/class/dmi/id/chassis_type"), 0);
    return std::find(std::begin(ServerChassisTypes), std::end(ServerChassisTypes), chassis) !=
                   std::end(ServerChassisTypes)
               ? 1
               : 0;
}

std::string GetWindowsProductId(const std::string& root) {
    std::string id = SystemFileText(root, "etc/machine-id");
    if (!IsMachineId(id))
        id = SystemFileText(root, "var/lib/dbus/machine-id");
    if (!IsMachineId(id))
        return {};
    QByteArray digest = QMessageAuthenticationCode::hash(
        QByteArray::fromHex(QByteArray::fromStdString(ProductAppId)),
        QByteArray::fromHex(QByteArray::fromStdString(id)), QCryptographicHash::Sha256);
    digest.truncate(16);
    // Marked as a random (version 4) UUID, as the system's own
    // application-specific identifiers are.
    digest[6] = static_cast<char>((digest[6] & 0x0F) | 0x40);
    digest[8] = static_cast<char>((digest[8] & 0x3F) | 0x80);
    const std::string hex = digest.toHex().toStdString();
    return hex.substr(0, 8) + "-" + hex.substr(8, 4) + "-" + hex.substr(12, 4) + "-" +
           hex.substr(16, 4) + "-" + hex.substr(20);
}

bool IsInsideVMware(const std::string& root) {
    for (const char* file : DmiFiles) {
        const std::string value = SystemFileText(root, std::string("sys/class/dmi/id/") + file);
        if (PosI(VMwareMark, value) > 0)
            return true;
    }
    return false;
}

std::string GetConnectionType(const std::string& root, bool proxyInUse) {
    const std::string netFolder = IncludeTrailingPathDelimiter(root) + "sys/class/net/";
    int flags = 0;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(ToSystemPath(netFolder), error)) {
        const std::string name = FromSystemPath(entry.path().filename().string());
        const std::string folder = netFolder + name + "/";
        if (name == "lo" || SystemFileText(folder, "type") == "772" /* loopback */)
            continue;
        const std::string state = SystemFileText(folder, "operstate");
        // "unknown" is what point-to-point links that are up report.
        if (state != "up" && !(state == "unknown" && SystemFileText(folder, "carrier") == "1"))
            continue;
        flags |= IsModemLink(folder, name) ? ModemFlag : LanFlag;
    }
    if (flags == 0)
        return {};
    if (proxyInUse)
        flags |= ProxyFlag;
    std::string text;
    for (const auto& [flag, name] : ConnectionTexts) {
        if (flags & flag)
            text = name;
    }
    return text;
}

unsigned ProcessorCount(const std::string& root) {
    const std::string online = SystemFileText(root, "sys/devices/system/cpu/online");
    unsigned count = 0;
    for (const std::string& range : Split(online, ",")) {
        const std::vector<std::string> ends = Split(range, "-");
        if (ends.empty())
            continue;
        const int first = StrToIntDef(Trim(ends[0]), -1);
        const int last = ends.size() > 1 ? StrToIntDef(Trim(ends[1]), -1) : first;
        if (first >= 0 && last >= first)
            count += static_cast<unsigned>(last - first + 1);
    }
    if (count > 0)
        return count;
    const long system = sysconf(_SC_NPROCESSORS_ONLN);
    return system > 0 ? static_cast<unsigned>(system) : 1u;
}

MemoryTotals CurrentMemoryTotals() {
    MemoryTotals totals;
    struct sysinfo info {};
    if (sysinfo(&info) == 0) {
        const uint64_t unit = info.mem_unit ? info.mem_unit : 1;
        totals.totalPhys = static_cast<uint64_t>(info.totalram) * unit;
        totals.totalPageFile = totals.totalPhys + static_cast<uint64_t>(info.totalswap) * unit;
    }
    // The user half of the address space: 128 TiB with the usual 48-bit
    // addresses of 64-bit Linux, 3 GiB for a 32-bit process.
    totals.totalVirtual = sizeof(void*) == 8 ? uint64_t{1} << 47 : uint64_t{3} << 30;
    return totals;
}

std::string FreeDiskBytes(const std::string& folder) {
    struct statvfs fs {};
    if (statvfs(ToSystemPath(folder).c_str(), &fs) != 0)
        return "0";
    return MultiplyDecimalStrings(IntToStr(static_cast<long long>(fs.f_bavail)),
                                  IntToStr(static_cast<long long>(fs.f_frsize)));
}

} // namespace korim::check
