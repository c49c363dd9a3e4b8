#include "common/service/ProxySync.h"

#include "common/service/ProxySettings.h"
#include "common/settings/IniValues.h"
#include "common/settings/Settings.h"
#include "platform/StatusSink.h"
#include "platform/Text.h"
#include "platform/UserPrompts.h"

namespace korim {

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

void SyncProxyWithDesktop(const ProxyDialogFn& proxyDialog) {
    std::string host;
    int port = 0;
    GetIEProxyFor("http", host, port);
    LoadProxySettings();
    if (host.empty() || port <= 0) {
        if (ProxyEnabled && AskOkCancel("检测到IE已取消代理上网方式,是否与IE上网方式同步？")) {
            ProxyEnabled = false;
            const std::string file = AppPath.Get() + "system.ini";
            if (!WriteIniValue(file, "proxy", "useProxy", "0"))
                ReportFailure("无法写入" + file);
        }
        return;
    }
    if (ProxyEnabled) {
        // The saved proxy wins over the desktop's.
        SetProcessProxy(ProxyServer.Get() + ":" + IntToStr(ProxyPort.load()));
        return;
    }
    if (!AskOkCancel("系统检测到IE浏览器使用代理上网，是否启用代理？"))
        return;
    // The dialog opens with the proxy turned on, so "保存退出" pressed as it
    // opens turns it on and stores useProxy=1; a person who unticks it and
    // saves has chosen no proxy. Saved, the dialog has written and reloaded
    // the settings, so what was saved is in force; left without saving, no
    // proxy is used.
    if (!proxyDialog || !proxyDialog(host, port))
        ProxyEnabled = false;
}

} // namespace korim
