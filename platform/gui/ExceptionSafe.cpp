/*
 * Runs callables so that any exception they throw ends up as a trace line naming where it came
 * from, never escaping. GuiApplication sends every event through RunGuarded and does its Qt set-up
 * before the QApplication base is built.
 */
#include "platform/gui/ExceptionSafe.h"

#include "platform/Files.h"
#include "platform/StatusSink.h"
#include "platform/gui/QtTranslations.h"

#include <exception>
#include <string>

namespace korim {

namespace {

// RunGuarded is noexcept, so a throw from ReportStatus escaping here would terminate the program;
// it is swallowed instead.
void TraceException(const char* where, const char* what) {
    try {
        ReportStatus(StatusKind::Trace, std::string(where) + ": " + what);
    } catch (...) {
    }
}

// Called inside the base-class initializer, so it runs before QApplication's constructor. It hands
// argc back so it can stand in that argument.
int& PrepareQt(int& argc) {
    // Before Qt and its browser engine read them, and before their threads.
    KeepAbsoluteUserFolders();
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    return argc;
}

} // namespace

void RunGuarded(const char* where, const std::function<void()>& fn) noexcept {
    try {
        fn();
    } catch (const std::exception& e) {
        TraceException(where, e.what());
    } catch (...) {
        TraceException(where, "unknown exception");
    }
}

GuiApplication::GuiApplication(int& argc, char** argv, const QString& title)
    : QApplication(PrepareQt(argc), argv) {
    setApplicationName(title);
    setApplicationDisplayName(title);
    InstallQtTranslations();
}

bool GuiApplication::notify(QObject* receiver, QEvent* event) {
    bool handled = false;
    // When a handler throws, handled stays false and the event counts as not handled.
    RunGuarded("event", [&] { handled = QApplication::notify(receiver, event); });
    return handled;
}

} // namespace korim
