#pragma once
// The self-check tool brings the proxy settings of system.ini in line with
// the desktop's proxy (http_proxy and friends) when its window is shown.

namespace korim::check {

// Follows the desktop: a desktop proxy with the settings' own proxy in use
// makes that the process proxy; a desktop proxy without one offers to take
// the desktop's; no desktop proxy but one in the settings offers to go
// direct. An accepted offer is written to AppPath's system.ini [proxy].
void AlignProxyWithDesktop();

} // namespace korim::check
