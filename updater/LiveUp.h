#pragma once
// The updater's start: one instance per user (a later start hands the running
// one its command and ends, showing nothing), then the window, shown.
#include "common/service/ProxySync.h"
#include "updater/PortableRun.h"

#include <cstdint>
#include <memory>
#include <string>

namespace korim {
class SingleInstance;
} // namespace korim

namespace korim::liveup {

class TMainForm;

struct LiveUpOptions {
    std::string instanceFolder;       // "" : the user's instance folder
    std::string clientInstanceFolder; // where a running client is looked for
    ProxyDialogFn proxyDialog;        // empty: the network connection dialog
    DriveTestFn driveTest;            // empty: the machine's drive (DriveOf)
    // How long the version check waits for the release notes, in clock
    // time; 0: TMainForm::NotesWaitMs.
    int64_t notesWaitMs = 0;
};

struct LiveUpOutcome {
    LiveUpOutcome();
    ~LiveUpOutcome();
    LiveUpOutcome(LiveUpOutcome&&) noexcept;
    LiveUpOutcome& operator=(LiveUpOutcome&&) noexcept;

    bool runLoop = false; // false: end now with exit code 0
    std::unique_ptr<SingleInstance> instance;
    std::unique_ptr<TMainForm> mainForm;
};

// On the UI thread of a running application object.
LiveUpOutcome StartLiveUp(const LiveUpOptions& options);

} // namespace korim::liveup
