#include "platform/gui/ExitHook.h"

#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <utility>

namespace korim {

namespace {

std::mutex hookMutex;
ExitHook installedHook;

} // namespace

ExitHook SetExitHook(ExitHook hook) {
    std::lock_guard<std::mutex> lock(hookMutex);
    std::swap(installedHook, hook);
    return hook;
}

void ExitProcess(int code) {
    ExitHook hook;
    {
        std::lock_guard<std::mutex> lock(hookMutex);
        hook = installedHook;
    }
    if (hook) {
        hook(code);
        return;
    }
    std::fflush(nullptr);
    std::_Exit(code);
}

} // namespace korim
