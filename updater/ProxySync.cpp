#include "updater/ProxySync.h"

#include "common/service/ProxySettings.h"
#include "common/settings/IniValues.h"
#include "common/settings/Settings.h"
#include "platform/Text.h"
#include "platform/UserPrompts.h"

namespace korim::liveup {

namespace {

bool AskOkCancel(const char* text) {
    MessagePrompt prompt;
    prompt.Icon = PromptIcon::Question;
    prompt.Buttons = PromptButtons::OkCancel;
    prompt.Title = "询问";
    prompt.Text = text;
    return ShowMessage(prompt) == PromptAnswer::Ok;
}

} // namespace

void SyncProxyWithIE(const StatusFn& status, const ProxyDialogFn& proxyDialog) {
    if (status)
        status("检测网络...");
    std::string host;
    int port = 0;
    GetIEProxyFor("http", host, port);
    if (host.empty() || port <= 0) {
        LoadProxySettings();
        if (ProxyEnabled && AskOkCancel("检测到IE已取消代理上网方式,是否与IE上网方式同步？")) {
            ProxyEnabled = false;
            WriteIniValue(AppPath.Get() + "system.ini", "proxy", "useProxy", "0");
        }
        return;
    }
    LoadProxySettings();
    if (ProxyEnabled) {
        // The saved proxy wins over the desktop's.
        SetProcessProxy(ProxyServer.Get() + ":" + IntToStr(ProxyPort.load()));
        return;
    }
    if (!AskOkCancel("系统检测到IE浏览器使用代理上网，是否启用代理？"))
        return;
    // The dialog opens with the proxy turned on. Saved, it has written and
    // reloaded the settings, so what the person saved is in force; left
    // without saving, no proxy is used.
    if (!proxyDialog || !proxyDialog(host, port))
        ProxyEnabled = false;
}

} // namespace korim::liveup
