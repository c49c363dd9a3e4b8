#pragma once
// The decisions of the start-up sequence, as plain functions.
#include "platform/Clock.h"

#include <string>
#include <vector>

namespace korim {

// The account the client asks the service for, and whose name and password
// the login checks: system.ini [Account] uid. Without it the stand-in
// service's test account, as the service hosts default to the stand-in
// (common/settings/Settings.h).
inline constexpr int StandInAccountId = 1001;
int ConfiguredAccountId(const std::string& systemIniFile);

struct BatchCommand {
    bool batch = false;
    std::string command; // first argument, trimmed, upper case
    std::string jobPath; // second argument, trimmed; under appPath when that names no file
};
// Batch mode: exactly two arguments, the first "QR" in any case with blanks
// around, the second an existing job file by itself or under appPath.
BatchCommand RecogniseBatchMode(const std::vector<std::string>& args, const std::string& appPath);

// Asks the service for the account of the user id and makes it the signed-in
// account. The user id (1 or more) only when the service answered Result 1
// with an account of that id; otherwise a value below 1 and the account stays
// as it was.
int LookupAccount(int uid);

// [IsShow] autoLogin (trimmed integer, 0 by default); always 2 in batch mode.
int AutoLoginSetting(const std::string& systemIniFile, bool batch);

// "注册日期：" + the registration date up to its first blank; now's date and
// time when the account gives none.
std::string RegistrationDateLabel(const std::string& regdate, const DateTime& now);

// The first IPv4 address of an active network interface other than loopback;
// "127.0.0.1" when there is none.
std::string MachineIpAddress();

// The base of the reports' record links: the site's address + "/s/R.aspx?src="
// + the user id + "&c=".
std::string MakeSearchLinkBase(const std::string& siteHost, int uid);

} // namespace korim
