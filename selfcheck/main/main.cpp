// korimcheck: the self-check tool. One window that reports the machine's
// system, network and proxy state and the service's reachability, and mails
// the report to support.
#include "common/service/ProxySettings.h"
#include "common/settings/AppFolders.h"
#include "common/settings/Settings.h"
#include "common/text/TraceFile.h"
#include "platform/gui/ExceptionSafe.h"
#include "platform/gui/QtDispatcher.h"
#include "platform/gui/QtPrompts.h"
#include "platform/gui/QtText.h"
#include "selfcheck/CheckWindow.h"

int main(int argc, char** argv) {
    korim::GuiApplication app(argc, argv, korim::ToQString(korim::check::CheckToolTitle));
    korim::ScopedQtDispatcher dispatcher;
    korim::ScopedQtPrompts prompts;
    const korim::StatusSinkToken trace = korim::InstallTraceFile("korimcheck");
    korim::AppPath.Set(korim::GetAppDir());
    korim::LoadSystemSettings(korim::AppPath.Get() + "system.ini");
    int code = 0;
    {
        korim::check::TMainForm form;
        form.show();
        code = app.exec();
    }
    return code;
}
