#include "platform/gui/ExitHook.h"

#include "platform/Guarded.h"

#include <cstdio>
#include <cstdlib>
#include <utility>

namespace korim {

namespace {

Guarded<ExitHook> installedHook;

} // namespace

ExitHook SetExitHook(ExitHook hook) {
    return installedHook.Exchange(std::move(hook));
}

void ExitProcess(int code) {
    if (const ExitHook hook = installedHook.Get()) {
        hook(code);
        return;
    }
    std::fflush(nullptr);
    std::_Exit(code);
}

} // namespace korim
