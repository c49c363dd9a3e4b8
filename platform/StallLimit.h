#pragma once
// How long a wait of the program's may go without progress before it gives
// up and says so (clock time, 3 minutes): a report page whose load moves no
// further (a script of the page that never ends, say), and a report thread's
// wait for the window's thread to take a step of it. One setting, so that the
// bounds cannot drift apart.
#include "platform/SettingsRegistry.h"

#include <cstdint>

namespace korim {

extern AtomicSetting<int64_t> PageStallLimitMs;
inline constexpr int64_t PageStallLimitDefaultMs = 3 * 60 * 1000;

} // namespace korim
