#pragma once
// The client's start-up sequence, from the single-instance check to the moment
// the message loop can run.
#include "app/window/StartupWindow.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace korim {

class ScopedConsolePrompts;
class SingleInstance;

// The exit statuses of a batch run (`korim QR <job file>`) that ends before
// any job ran. An interactive start that ends early ends with 0.
inline constexpr int ExitJobFileMissing = 10; // the job file is missing or unreadable
inline constexpr int ExitAlreadyRunning = 11; // another korim of this user runs
// no service, configuration or account, or no private folder for the instance lock
inline constexpr int ExitStartFailed = 12;

// The command line names a batch run: two arguments, the first "QR" in any
// case with blanks around; whether its job file exists is not asked.
bool IsBatchCommandLine(const std::vector<std::string>& args);

struct StartupOptions {
    std::vector<std::string> args; // the command line without the program name
    std::string instanceFolder;    // "" : the user's instance folder
    // Told the name of each step as it begins.
    std::function<void(const std::string& step)> onStep;
};

struct StartupOutcome {
    StartupOutcome();
    ~StartupOutcome();
    StartupOutcome(StartupOutcome&&) noexcept;
    StartupOutcome& operator=(StartupOutcome&&) noexcept;

    bool runLoop = false; // false: end now with exitCode
    int exitCode = 0;
    std::unique_ptr<SingleInstance> instance;
    MainFormOwner mainForm;
    // A batch command line answers every box on standard error while the
    // program runs (platform/UserPrompts.h).
    std::unique_ptr<ScopedConsolePrompts> consolePrompts;
};

// Runs the sequence on the UI thread of a running application object: the
// single instance (a later start leaves the running one alone and ends), the
// updater swap, batch mode, the main window (created hidden), the account and the sign-in, and
// the main window shown (or, in batch mode, the batch timer started). With a
// batch command line no box waits for an answer, and a start that ends early
// gives one of the exit statuses above.
StartupOutcome StartKorim(const StartupOptions& options);

} // namespace korim
