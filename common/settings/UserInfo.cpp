#include "common/settings/UserInfo.h"

namespace korim {

Guarded<TSysUserInfoRec> SysUserInfoRec;

} // namespace korim
