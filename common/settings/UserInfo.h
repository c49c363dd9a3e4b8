#pragma once
// The signed-in account: one process-wide record, reset at start-up, filled
// when the account is established and changed by the account dialog, while
// report threads read the user id. Texts are program text.
#include "platform/SettingsRegistry.h"

#include <cstdint>
#include <string>

namespace korim {

struct TSysUserInfoRec {
    int32_t uid = 0; // 0 when no account
    int32_t regid = 0;
    std::string unitname; // organisation name
    std::string unitadd;  // organisation address
    std::string unitcode; // organisation postcode
    std::string userName;
    std::string displayName;
    std::string userPass;
    std::string sex; // "0" male, "1" female
    std::string linkmail;
    std::string regdate;
    std::string regip;
    int32_t adminid = 0;
    int32_t state = 0;
};

extern GuardedSetting<TSysUserInfoRec> SysUserInfoRec;

} // namespace korim
