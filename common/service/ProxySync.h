#pragma once
// Brings the program's proxy in line with the desktop's (which stands in for
// Internet Explorer's) at start-up, before anything is fetched. The client's
// splash and the updater both do it this way.
#include <functional>
#include <string>

namespace korim {

// The network connection dialog with the desktop's proxy host and port in its
// server and port fields and its use-proxy box ticked; true when it was saved
// ("保存退出"), which writes [proxy] and reloads the proxy settings.
using ProxyDialogFn = std::function<bool(const std::string& host, int port)>;

// A desktop proxy with the program's own proxy in use: the process proxy
// becomes the program's. A desktop proxy the program does not use: asked
// whether to use it, and on OK offered in the dialog; what the dialog saved
// is in force (saved as it opens: the desktop's proxy, turned on), and left
// without saving no proxy is used. A program proxy the desktop gave up:
// asked whether to follow, and on OK [proxy] useProxy becomes "0".
void SyncProxyWithDesktop(const ProxyDialogFn& proxyDialog);

} // namespace korim
