/*
 * Each hook lives in a Guarded slot and, when set, replaces the default way of ending the process
 * or quitting the event loop.
 */
#include "platform/gui/ExitHook.h"

#include "platform/Guarded.h"

#include <QCoreApplication>

#include <cstdio>
#include <cstdlib>
#include <utility>

namespace korim {

namespace {

Guarded<ExitHook> installedHook;
Guarded<QuitHook> installedQuitHook;

} // namespace

ExitHook SetExitHook(ExitHook hook) {
    return installedHook.Exchange(std::move(hook));
}

void ExitProcess(int code) {
    // The hook runs from this local copy, so swapping hooks meanwhile does not touch it.
    if (const ExitHook hook = installedHook.Get()) {
        hook(code);
        return;
    }
    // _Exit runs no atexit handlers and does not flush C streams, so they are flushed here first.
    std::fflush(nullptr);
    std::_Exit(code);
}

QuitHook SetQuitHook(QuitHook hook) {
    return installedQuitHook.Exchange(std::move(hook));
}

void QuitApplication() {
    if (const QuitHook hook = installedQuitHook.Get()) {
        hook();
        return;
    }
    QCoreApplication::quit();
}

} // namespace korim
