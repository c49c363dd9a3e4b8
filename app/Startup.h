#pragma once
// The client's start-up sequence, from the single-instance check to the moment
// the message loop can run.
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace korim {

class SingleInstance;
class TMainForm;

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
    std::unique_ptr<TMainForm> mainForm;
};

// Runs the sequence on the UI thread of a running application object: the
// single instance (a later start hands over and ends), the updater swap, batch
// mode, the main window (created hidden), the account and the sign-in, and
// the main window shown (or, in batch mode, the batch timer started).
StartupOutcome StartKorim(const StartupOptions& options);

// The signed-in account on the home page's labels.
void ShowAccountLabels(TMainForm& form);

} // namespace korim
