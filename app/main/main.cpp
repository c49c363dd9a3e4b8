// korim: the client. Sets up the Qt application, the UI dispatcher, the
// message boxes, the trace and the report model, runs the start-up sequence
// and then the message loop.
#include "app/startup/Startup.h"
#include "client/Account.h"
#include "client/StartupState.h"
#include "common/mainwindow/MainWindow.h"
#include "common/service/ProxySettings.h"
#include "common/text/TraceFile.h"
#include "platform/gui/Browser.h"
#include "platform/gui/ExceptionSafe.h"
#include "platform/gui/QtDispatcher.h"
#include "platform/gui/QtPrompts.h"
#include "platform/gui/QtText.h"
#include "reportengine/run/HtmlReportBuilders.h"
#include "reportmodel/ReportModelSetup.h"
#include "reportmodel/ReportRun.h"
#include "wordreports/WordReportBuilders.h"

#include <memory>
#include <string>
#include <vector>

int main(int argc, char** argv) {
    korim::GuiApplication app(argc, argv, korim::ToQString(korim::ProductName));
    korim::ScopedQtDispatcher dispatcher;
    korim::ScopedQtPrompts prompts;
    const korim::StatusSinkToken trace = korim::InstallTraceFile("korim");
    korim::InstallReportModel();
    korim::RegisterHtmlReportBuilders();
    korim::RegisterWordReportBuilders();
    korim::SetCurrentMainWindow(std::make_shared<korim::MainWindow>());
    korim::SetProcessProxyListener([] {
        std::string host;
        int port = 0;
        korim::GetIEProxyFor("http", host, port);
        korim::ApplyBrowserProxy(host, port);
    });

    korim::StartupOptions options;
    for (int i = 1; i < argc; ++i)
        options.args.emplace_back(argv[i]);
    int code = 0;
    {
        // The window and the instance guard go before the application object.
        const korim::StartupOutcome outcome = korim::StartKorim(options);
        code = outcome.runLoop ? app.exec() : outcome.exitCode;
    }
    // The last report run holds the window core: both go now, so that what
    // the core still runs (a wait for the service to come back) ends before
    // the process does.
    korim::SetCurrentReportRun(nullptr);
    korim::SetCurrentMainWindow(nullptr);
    // Usage events still under way (a slow or silent service) end at once:
    // the program does not wait for them, nor ends with their threads running.
    korim::StopUsageLog();
    return code;
}
