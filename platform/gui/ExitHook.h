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

} // namespace korim
