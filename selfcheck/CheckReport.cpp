/*
 * Builds the self-check report from a fixed, ordered list of section functions, each of which
 * turns one CheckScanInputs into lines. WriteCheckReport runs them in order, hands each section's
 * lines to the sink, and checks the stop predicate before starting each section. If a section
 * throws, the report ends with an error block. CurrentScanInputs gathers the live machine and
 * settings values. CheckReportHeading also serves the window's first sizing. CheckMailBody turns
 * the finished text into an HTML mail body.
 */
#include "selfcheck/CheckReport.h"

#include "common/files/FileVersion.h"
#include "common/service/ProxySettings.h"
#include "common/settings/AppFolders.h"
#include "common/settings/Settings.h"
#include "common/settings/UserInfo.h"
#include "platform/Files.h"
#include "platform/StringList.h"
#include "platform/Text.h"
#include "selfcheck/CheckService.h"

#include <stdlib.h>

#include <array>
#include <filesystem>
#include <optional>
#include <stdexcept>

namespace korim::check {

namespace {

using Lines = std::vector<std::string>;

// The client whose version the report names, in the program folder.
constexpr const char* ClientFileName = "korim";

// Indexed by GetServerLevel's result. Any value outside 0 to 2 falls back to the first entry.
constexpr const char* ServerLevelLines[] = {"系统级别：非服务器", "系统级别：服务器版",
                                            "系统级别：域服务器"};

// The reachability files live here for the length of one scan only.
class PrivateFolder {
public:
    // mkdtemp replaces the trailing XXXXXX in place and creates the folder with a unique name and
    // owner-only permissions. If the temporary directory is unknown or creation fails, the
    // constructor throws. WriteCheckReport catches that and ends the report with its error block.
    PrivateFolder() {
        std::error_code error;
        std::string pattern =
            (std::filesystem::temp_directory_path(error) / "korimcheck-XXXXXX").string();
        if (error || mkdtemp(pattern.data()) == nullptr)
            throw std::runtime_error("no private temporary folder");
        // The stored path ends in "/", so the fetch function can append file names directly.
        path_ = FromSystemPath(pattern) + "/";
    }
    // The error_code overload of remove_all keeps the destructor from throwing. The folder and
    // anything left in it are removed even if the section fails partway.
    ~PrivateFolder() {
        std::error_code error;
        std::filesystem::remove_all(ToSystemPath(path_), error);
    }
    // Copying is deleted so that only one object owns the folder and removes it.
    PrivateFolder(const PrivateFolder&) = delete;
    PrivateFolder& operator=(const PrivateFolder&) = delete;
    const std::string& path() const { return path_; }

private:
    std::string path_;
};

Lines Heading(const CheckScanInputs&) {
    return CheckReportHeading();
}

Lines SystemSection(const CheckScanInputs& in) {
    int major = 0, minor = 0;
    KernelVersion(in.kernel.release, major, minor);
    Lines lines = {"操作系统：" + OsPrettyName(in.systemRoot),
                   "系统版本：" + IntToStr(major) + "." + IntToStr(minor),
                   "系统类型：" + OsTypeName(OsPlatform::Linux, major, minor, ""),
                   "产品序号：" + GetWindowsProductId(in.systemRoot),
                   Is64BitMachine(in.kernel.machine) ? "系统位数：64" : "系统位数：32"};
    const int level = GetServerLevel(in.systemRoot);
    // For example, a level of -1 or 5 prints the first line, the same as level 0.
    lines.push_back(ServerLevelLines[level >= 0 && level <= 2 ? level : 0]);
    if (IsInsideVMware(in.systemRoot))
        lines.push_back("虚拟环境：是");
    // Every section except the last ends with the separator line.
    lines.push_back(CheckSeparator);
    return lines;
}

Lines ProcessorSection(const CheckScanInputs& in) {
    return {"CPU数量：" + IntToStr(ProcessorCount(in.systemRoot)),
            "CPU类型：" + IntToStr(ProcessorTypeNumber(in.kernel.machine)), CheckSeparator};
}

// std::to_string covers the whole uint64_t range, so large memory totals print in full.
std::string Unsigned(uint64_t value) {
    return std::to_string(value);
}

Lines MemorySection(const CheckScanInputs& in) {
    return {"内存信息：", "TotalPhys:" + Unsigned(in.memory.totalPhys),
            "TotalPageFile:" + Unsigned(in.memory.totalPageFile),
            "TotalVirtual:" + Unsigned(in.memory.totalVirtual), CheckSeparator};
}

Lines DiskSection(const CheckScanInputs& in) {
    return {"硬盘信息：", "当前磁盘容量:" + FreeDiskBytes(in.programFolder), CheckSeparator};
}

Lines NetworkSection(const CheckScanInputs& in) {
    // The folder lives only for this call. It is removed when the function returns, whether or not
    // a fetch failed.
    Lines lines = {"检测网络连接：", "上网类型:" + GetConnectionType(in.systemRoot, in.proxyInUse)};
    const PrivateFolder folder;
    int n = 0;
    for (const std::string& address : in.urls) {
        // n counts blank entries too, so each test keeps its position in urls. For urls {"a", " ",
        // "b"}, the output is line B-1 and line B-3, and the fetched files are named "1" and "3".
        ++n;
        const std::string url = Trim(address);
        if (url.empty())
            continue;
        // The scan's stop predicate is passed through, so a stop can cut a fetch short and not
        // only prevent the next section.
        const bool reached = FetchReachabilityFile(url, folder.path(), IntToStr(n), in.stop);
        lines.push_back("网络测试B-" + IntToStr(n) + (reached ? "连接成功！" : "连接失败！"));
    }
    lines.push_back(CheckSeparator);
    return lines;
}

// Posts a fixed search form to service kind 1. A reply that trims to empty prints the empty-result
// line. Any std::exception raised here becomes a line of this section, so the report continues
// with the next section instead of ending.
Lines DataSection(const CheckScanInputs& in) {
    Lines lines = {"检测数据连接："};
    try {
        TStringList request;
        for (const std::string& line :
             {std::string("type=2"), std::string("dbType=103"), std::string("fmtType=0"),
              "qstr=" + Utf8Encode("硕士"), std::string("pagerecno=1"), std::string("pageno=1"),
              std::string("showup=false")})
            request.Add(line);
        const std::string reply = PostToCheckService(1, request, in.stop);
        lines.push_back(Trim(reply).empty() ? "检索结果：空" : "检索结果：正常");
    } catch (const std::exception& e) {
        lines.push_back(std::string("异常出错：") + e.what());
    }
    lines.push_back(CheckSeparator);
    return lines;
}

Lines ClientSection(const CheckScanInputs& in) {
    // An empty result means no matching file was found. The version then stays unset, and the "not
    // found" line is kept.
    const std::string client = FindFileNoCase(in.programFolder + ClientFileName);
    std::string line = "KORIM版本：未知，没有找到主文件";
    // The version korim itself counts as: an update the updater recorded as
    // installed over this very file counts, as it does at korim's start.
    const std::optional<std::array<int, 4>> version =
        client.empty() ? std::nullopt
                       : InstalledClientVersion(client, in.programFolder + UpdateTempFolderName);
    if (version)
        line = "KORIM版本：" + IntToStr((*version)[0]) + "." + IntToStr((*version)[1]) + "." +
               IntToStr((*version)[2]) + "." + IntToStr((*version)[3]);
    return {"KORIM用户信息：", line, CheckSeparator};
}

Lines EndSection(const CheckScanInputs&) {
    return {"检测完毕！"};
}

// The report's sections in order; the window shows each as soon as it is made.
constexpr Lines (*Sections[])(const CheckScanInputs&) = {
    Heading,        SystemSection, ProcessorSection, MemorySection, DiskSection,
    NetworkSection, DataSection,   ClientSection,    EndSection,
};

// A scan without a stop predicate never stops early.
bool Stopped(const CheckScanInputs& in) {
    return in.stop && in.stop();
}

} // namespace

// systemRoot keeps its default of "/", and stop stays empty. The scan's owner may add a stop
// predicate later.
CheckScanInputs CurrentScanInputs() {
    CheckScanInputs in;
    in.kernel = CurrentKernelName();
    in.memory = CurrentMemoryTotals();
    in.programFolder = AppPath.Get();
    in.urls = {CheckSiteUrl("/ini/korimlu.htm"), CheckSiteUrl("/korimlu.cab")};
    std::string host;
    int port = 0;
    GetIEProxyFor("http", host, port);
    // A proxy counts as in use when the setting enables it, or when the system gives an http proxy
    // with a host name and a port above zero.
    in.proxyInUse = ProxyEnabled || (!host.empty() && port > 0);
    return in;
}

std::vector<std::string> CheckReportHeading() {
    return {"KORIM运行环境检测报告",
            "",
            "本工具的检测内容包括：网络连接检测、软件运行环境检测、KORIM注册账户信息检测等，",
            "但不会提取用户电脑其它文件和隐私信息，请放心使用。",
            "",
            CheckSeparator};
}

// Stop is checked only between sections, so the next section is never started after a stop. The
// catch-all also takes non-std exceptions. After an error, no later section runs, not even the
// closing one.
void WriteCheckReport(const CheckScanInputs& inputs, const CheckSectionSink& section) {
    for (auto make : Sections) {
        if (Stopped(inputs))
            return;
        Lines lines;
        try {
            lines = make(inputs);
        } catch (...) {
            section({CheckSeparator, "检测过程出错！"});
            return;
        }
        section(lines);
    }
}

std::string CheckMailBody(const std::string& reportText, const TSysUserInfoRec& account) {
    // Escaping happens before the line breaks are replaced, so the inserted "<br>" tags stay
    // markup. A lone LF is left as it is.
    std::string body = "=========================<br><br>" +
                       ReplaceAll(EscapeMarkup(reportText), "\r\n", "<br>") +
                       "<br>=========================<br>注册信息：<br><br>";
    const std::pair<const char*, std::string> rows[] = {
        {"单位名称：", account.unitname},    {"单位地址：", account.unitadd},
        {"单位邮编：", account.unitcode},    {"用户名称：", account.userName},
        {"用户昵称：", account.displayName}, {"e-Mail：", Trim(account.linkmail)},
        {"注册日期：", account.regdate},
    };
    // Labels are added as they are, while every account value is escaped. The mail address is also
    // trimmed first.
    for (const auto& [label, value] : rows)
        body += label + EscapeMarkup(value) + "<br>";
    return body;
}

} // namespace korim::check
