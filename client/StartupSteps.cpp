/*
 * Plain start-up decisions: reading the configured account id, recognising batch mode from the
 * arguments, looking up the account, the auto-login value, and building the registration label,
 * the machine's IPv4 address and the search link base. Each function stands alone and reads or
 * writes only its arguments, system.ini or SysUserInfoRec.
 */
#include "client/StartupSteps.h"

#include "client/Account.h"
#include "common/settings/IniValues.h"
#include "common/settings/UserInfo.h"
#include "platform/Files.h"
#include "platform/Text.h"

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>

namespace korim {

int ConfiguredAccountId(const std::string& systemIniFile) {
    const std::string value = ReadIniValue(systemIniFile, "Account", "uid");
    // An absent uid falls back to StandInAccountId, and a non-numeric one gives 0.
    return value.empty() ? StandInAccountId : StrToIntDef(value, 0);
}

BatchCommand RecogniseBatchMode(const std::vector<std::string>& args, const std::string& appPath) {
    BatchCommand result;
    if (args.size() != 2)
        return result;
    result.command = UpperCase(Trim(args[0]));
    result.jobPath = Trim(args[1]);
    if (!FileExists(result.jobPath))
        result.jobPath = appPath + result.jobPath;
    result.batch = result.command == "QR" && FileExists(result.jobPath);
    return result;
}

int LookupAccount(int uid) {
    TSysUserInfoRec record = SysUserInfoRec.Get();
    int resultCode = 0;
    GetUserInfo(record, uid, &resultCode);
    // Only Result 1 establishes an account; another positive Result is no user id.
    if (resultCode != 1)
        return resultCode < 1 ? resultCode : 0;
    if (record.uid < 1)
        return 0;
    // The record is stored only here, so a failed lookup leaves SysUserInfoRec as it was.
    SysUserInfoRec.Set(record);
    return record.uid;
}

int AutoLoginSetting(const std::string& systemIniFile, bool batch) {
    if (batch)
        return 2;
    return StrToIntDef(ReadIniValue(systemIniFile, "IsShow", "autoLogin"), 0);
}

std::string RegistrationDateLabel(const std::string& regdate, const DateTime& now) {
    const std::string trimmed = Trim(regdate);
    if (trimmed.empty())
        return "注册日期：" + DateTimeToStr(now);
    const size_t blank = trimmed.find(' ');
    return "注册日期：" + Trim(blank == std::string::npos ? trimmed : trimmed.substr(0, blank));
}

std::string MachineIpAddress() {
    ifaddrs* list = nullptr;
    if (getifaddrs(&list) != 0)
        return "127.0.0.1";
    std::string found;
    // The loop stops at the first address found, so the earliest matching interface in the list
    // wins.
    for (const ifaddrs* entry = list; entry && found.empty(); entry = entry->ifa_next) {
        if (!entry->ifa_addr || entry->ifa_addr->sa_family != AF_INET)
            continue;
        if (!(entry->ifa_flags & IFF_UP) || (entry->ifa_flags & IFF_LOOPBACK))
            continue;
        char text[INET_ADDRSTRLEN] = {};
        const auto* address = reinterpret_cast<const sockaddr_in*>(entry->ifa_addr);
        if (inet_ntop(AF_INET, &address->sin_addr, text, sizeof text))
            found = text;
    }
    freeifaddrs(list);
    return found.empty() ? "127.0.0.1" : found;
}

std::string MakeSearchLinkBase(const std::string& siteHost, int uid) {
    return "http://" + siteHost + "/s/R.aspx?src=" + IntToStr(uid) + "&c=";
}

} // namespace korim
