#pragma once
// The Qt tests' application object, event pumping and hook recorders.
#include "platform/gui/DesktopOpen.h"
#include "platform/gui/ExitHook.h"
#include "tests/support/TestSupport.h"

#include <QObject>
#include <QString>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <typeinfo>
#include <vector>

class QLabel;

namespace korim {
class GuiApplication;
class WebBrowser;
} // namespace korim

namespace korim::test {

// One application object for all tests of a program, on the offscreen
// platform, with the browser's sandbox off when running as root (it refuses to
// start otherwise). A test program registers it by linking
// korim_gui_test_environment.
class QtTestEnvironment : public ::testing::Environment {
public:
    QtTestEnvironment();
    ~QtTestEnvironment() override;
    void SetUp() override;
    void TearDown() override;

private:
    std::unique_ptr<GuiApplication> app_;
};

// Runs Qt's events until done() holds; false when the real-time limit passed.
// The limit is only a safety net below the suite's own time limit: a loaded
// machine (several browser engines beside builds) can take minutes over a
// page that takes a second alone.
bool PumpQtUntil(const std::function<bool()>& done,
                 std::chrono::milliseconds realLimit = std::chrono::seconds(180));
// Runs Qt's events for a while (real time).
void PumpQtFor(std::chrono::milliseconds realTime);

[[noreturn]] void NoSingleControl(const QObject& root, const char* name, const char* type,
                                  int found);

// The one object of type T named `name` below `root`, as a test finds a
// window's controls. None or more than one throws, which fails the test with
// the name.
template <typename T> T* Control(const QObject& root, const char* name) {
    T* match = nullptr;
    int found = 0;
    for (QObject* child : root.findChildren<QObject*>(QString::fromUtf8(name))) {
        if (auto* typed = dynamic_cast<T*>(child)) {
            match = typed;
            ++found;
        }
    }
    if (found != 1)
        NoSingleControl(root, name, typeid(T).name(), found);
    return match;
}

// Drives the browser's watch of a load without progress on the manual clock,
// for a page whose script names the page `title` right before the part of it
// that never ends. The clock stands still until the page has that title (its
// load's signs of progress so far have then reached the browser, however
// slowly the machine loads it), then moves one look of the watch at a time
// until the load is stopped (LoadStalled) or `limit` clock time has passed
// since the last sign of progress: the browser's signs come in their own
// time. The clock time from the last sign to the stop; none when the load
// was not stopped by then.
std::optional<uint64_t> StillUntilStalled(WebBrowser& browser, const QString& title, int64_t limit);

// Records what reaches the desktop instead of handing it over. A desktop
// without programs (desktopOpens false) takes nothing it is handed.
class OpenRecorder {
public:
    explicit OpenRecorder(bool desktopOpens = true);
    ~OpenRecorder();
    OpenRecorder(const OpenRecorder&) = delete;
    OpenRecorder& operator=(const OpenRecorder&) = delete;
    std::vector<OpenRequest> Requests() const;

private:
    struct Store;
    std::shared_ptr<Store> store_;
    OpenHook previous_;
};

// A desktop opener of the test's own, an xdg-open first on PATH while it
// lives: it keeps the target it was handed and ends with the code given (3:
// no program opens such a file), as the desktop's does.
class StandInOpener {
public:
    explicit StandInOpener(int exitCode);
    StandInOpener(const StandInOpener&) = delete;
    StandInOpener& operator=(const StandInOpener&) = delete;
    bool Ran() const;
    // The system path it was last handed ("" before it ran).
    std::string Target() const;

private:
    TempDir bin_;
    ScopedVariable path_{"PATH"};
};

// Records ExitProcess calls and requests to end the message loop instead of
// ending the test.
class ExitRecorder {
public:
    ExitRecorder();
    ~ExitRecorder();
    ExitRecorder(const ExitRecorder&) = delete;
    ExitRecorder& operator=(const ExitRecorder&) = delete;
    std::optional<int> Code() const;
    // How often the message loop was asked to end (QuitApplication).
    int Quits() const;

private:
    struct Store;
    std::shared_ptr<Store> store_;
    ExitHook previous_;
    QuitHook previousQuit_;
};

// Why the shown label cannot show its whole text in the room its window
// gives it (too narrow, too low, or reaching past a parent's edge); empty
// when it can.
std::string TextCutOff(const QLabel& label);

// Where a test leaves files for people to look at (screenshots).
std::string ArtefactFolder();

// The bytes of a PNG picture of the given size in one colour.
std::string PngPicture(int width, int height);

} // namespace korim::test
