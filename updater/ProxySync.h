#pragma once
// Brings the updater's proxy in line with the desktop's (which stands in for
// Internet Explorer's) before anything is fetched.
#include <functional>
#include <string>

namespace korim::liveup {

// The proxy dialog, its server and port fields filled with the desktop's
// proxy and its proxy turned on; true when it was saved (it writes system.ini
// and reloads the proxy settings itself).
using ProxyDialogFn = std::function<bool(const std::string& host, int port)>;
using StatusFn = std::function<void(const std::string& text)>;

void SyncProxyWithIE(const StatusFn& status, const ProxyDialogFn& proxyDialog);

} // namespace korim::liveup
