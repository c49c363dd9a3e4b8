/*
 * Brings the program's proxy settings in line with the desktop's http proxy, asking the user
 * before any change and writing accepted changes to system.ini's [proxy] section.
 */
#include "selfcheck/ProxyAlignment.h"

#include "common/service/ProxySettings.h"
#include "common/settings/IniValues.h"
#include "common/settings/Settings.h"
#include "platform/Text.h"
#include "platform/UserPrompts.h"

#include <string>

namespace korim::check {

namespace {

// Only an Ok answer counts as consent; any other answer is a refusal.
bool Agrees(const char* question) {
    return ShowMessage({PromptIcon::Question, PromptButtons::OkCancel, "询问", question}) ==
           PromptAnswer::Ok;
}

} // namespace

void AlignProxyWithDesktop() {
    const std::string systemIni = AppPath.Get() + "system.ini";
    std::string desktopHost;
    int desktopPort = 0;
    GetIEProxyFor("http", desktopHost, desktopPort);
    LoadProxySettings();
    // A desktop proxy counts only with a host and a positive port; a host with port 0 falls
    // through to the branch below.
    if (!desktopHost.empty() && desktopPort > 0) {
        // The settings' own proxy, when enabled, wins over the desktop's and becomes the process
        // proxy as "server:port".
        if (ProxyEnabled) {
            SetProcessProxy(ProxyServer.Get() + ":" + IntToStr(ProxyPort.load()));
        } else if (Agrees("系统检测到IE浏览器使用代理上网，是否启用代理？")) {
            ProxyServer.Set(desktopHost);
            ProxyPort = desktopPort;
            ProxyEnabled = true;
            // The ini file gets the same three values just set in memory.
            WriteIniSetting(systemIni, "proxy", "useProxy", "1");
            WriteIniSetting(systemIni, "proxy", "proxyServer", desktopHost);
            WriteIniSetting(systemIni, "proxy", "proxyPort", IntToStr(desktopPort));
        }
        return;
    }
    // Reached only when there is no desktop proxy; accepting turns the proxy off but keeps the
    // stored server and port.
    if (ProxyEnabled && Agrees("系统检测使用代理上网，是否同步IE上网方式？")) {
        ProxyEnabled = false;
        WriteIniSetting(systemIni, "proxy", "useProxy", "0");
    }
}

} // namespace korim::check
