#pragma once
// Ending the process at once with an exit code, as the early ends of start-up
// and the batch runner do. Tests install a hook that records the code instead;
// when that hook returns, ExitProcess returns as well, so callers return right
// after calling it.
#include <functional>

namespace korim {

using ExitHook = std::function<void(int code)>;
// Installs the hook (an empty one: the default, which ends the process without
// running any more of its code); returns the one before.
ExitHook SetExitHook(ExitHook hook);
void ExitProcess(int code);

// Ending the message loop, so that the program ends as a closed window ends
// it: main's clean-up runs and the status is 0. A window that closes while
// hidden ends no loop by itself (Qt quits when the last visible window
// closes), so whatever closes it that way asks for the end here. Tests
// install a hook that records the request instead; a request made while no
// loop runs would otherwise end every loop a later test starts.
using QuitHook = std::function<void()>;
QuitHook SetQuitHook(QuitHook hook);
void QuitApplication();

} // namespace korim
