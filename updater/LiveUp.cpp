/*
 * Starts the updater under a per-user single-instance guard. If the guard cannot be taken, either
 * its problem is shown or the running instance is handed the command, and runLoop stays false.
 * Otherwise the window is made, given the caller's hooks or defaults, shown, and its FormShow is
 * run.
 */
#include "updater/LiveUp.h"

#include "dialogs/ProxyDialog.h"
#include "platform/UserPrompts.h"
#include "platform/gui/ClockTimer.h"
#include "platform/gui/QtText.h"
#include "platform/gui/SingleInstance.h"
#include "updater/MainForm.h"

#include <QApplication>

namespace korim::liveup {

LiveUpOutcome::LiveUpOutcome() = default;
LiveUpOutcome::~LiveUpOutcome() = default;
LiveUpOutcome::LiveUpOutcome(LiveUpOutcome&&) noexcept = default;
LiveUpOutcome& LiveUpOutcome::operator=(LiveUpOutcome&&) noexcept = default;

LiveUpOutcome StartLiveUp(const LiveUpOptions& options) {
    LiveUpOutcome outcome;
    outcome.instance = std::make_unique<SingleInstance>(LiveUpTitle, options.instanceFolder);
    // When Acquire fails, the guard is dropped. The caller then ends with code 0 because runLoop
    // is still false.
    if (!outcome.instance->Acquire()) {
        if (const std::string& problem = outcome.instance->Problem(); !problem.empty())
            ShowMessage({PromptIcon::Error, PromptButtons::Ok, LiveUpTitle, problem});
        else
            outcome.instance->HandOver();
        outcome.instance.reset();
        return outcome;
    }
    QApplication::setApplicationDisplayName(ToQString(LiveUpTitle));
    outcome.mainForm = std::make_unique<TMainForm>();
    TMainForm& form = *outcome.mainForm;
    form.ProxyDialog = options.proxyDialog;
    if (!form.ProxyDialog)
        form.ProxyDialog = [&form](const std::string& host, int port) {
            return EditProxyWithDesktopValues(&form, host, port);
        };
    form.ClientInstanceFolder = options.clientInstanceFolder;
    if (options.driveTest)
        form.DriveTest = options.driveTest;
    // A zero or negative wait keeps the timer interval the form set up itself.
    if (options.notesWaitMs > 0)
        form.NotesLimit->SetInterval(options.notesWaitMs);
    // A later start that hands over its command raises this window.
    QObject::connect(outcome.instance.get(), &SingleInstance::Activated, &form,
                     [&form] { form.BringToFront(); });
    form.show();
    // FormShow fetches the configuration synchronously, so the window must already be visible for
    // its status text to show.
    form.FormShow();
    outcome.runLoop = true;
    return outcome;
}

} // namespace korim::liveup
