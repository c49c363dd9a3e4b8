/*
 * Defines the single process-wide signed-in account record that UserInfo.h declares.
 */
#include "common/settings/UserInfo.h"

namespace korim {

GuardedSetting<TSysUserInfoRec> SysUserInfoRec;

} // namespace korim
