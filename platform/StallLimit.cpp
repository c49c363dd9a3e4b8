/*
 * Starts the registered stall limit at PageStallLimitDefaultMs, 180000 ms.
 */
#include "platform/StallLimit.h"

namespace korim {

AtomicSetting<int64_t> PageStallLimitMs{PageStallLimitDefaultMs};

} // namespace korim
