// korimliveup: the online updater. Sets up the Qt application, the UI
// dispatcher, the message boxes and the trace, starts the updater and runs the
// message loop.
#include "common/service/ProxySettings.h"
#include "common/text/TraceFile.h"
#include "platform/gui/Browser.h"
#include "platform/gui/ExceptionSafe.h"
#include "platform/gui/QtDispatcher.h"
#include "platform/gui/QtPrompts.h"
#include "platform/gui/QtText.h"
#include "updater/LiveUp.h"
#include "updater/MainForm.h"

#include <string>

int main(int argc, char** argv) {
    korim::GuiApplication app(argc, argv, korim::ToQString(korim::liveup::LiveUpTitle));
    korim::ScopedQtDispatcher dispatcher;
    korim::ScopedQtPrompts prompts;
    const korim::StatusSinkToken trace = korim::InstallTraceFile("korimliveup");
    korim::SetProcessProxyListener([] {
        std::string host;
        int port = 0;
        korim::GetIEProxyFor("http", host, port);
        korim::ApplyBrowserProxy(host, port);
    });
    int code = 0;
    {
        const korim::liveup::LiveUpOutcome outcome = korim::liveup::StartLiveUp({});
        code = outcome.runLoop ? app.exec() : 0;
    }
    return code;
}
