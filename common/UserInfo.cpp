#include "common/UserInfo.h"

namespace korim {

Guarded<TSysUserInfoRec> SysUserInfoRec;

} // namespace korim
