#include "tests/support/gui/QtTestSupport.h"

#include "platform/Clock.h"
#include "platform/Files.h"
#include "platform/gui/Browser.h"
#include "platform/gui/ClockTimer.h"
#include "platform/gui/ExceptionSafe.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QImage>
#include <QLabel>
#include <QString>

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <stdexcept>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace korim::test {

QtTestEnvironment::QtTestEnvironment() = default;
QtTestEnvironment::~QtTestEnvironment() = default;

void QtTestEnvironment::SetUp() {
    // The overwrite flag 0 keeps any platform already chosen in the environment.
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    if (::geteuid() == 0)
        setenv("QTWEBENGINE_DISABLE_SANDBOX", "1", 1);
    // argc and argv are static because the Qt application object keeps references to them for its
    // whole lifetime.
    static int argc = 1;
    static char name[] = "korim_qt_tests";
    static char* argv[] = {name, nullptr};
    app_ = std::make_unique<GuiApplication>(argc, argv, QStringLiteral("Velmora"));
}

void QtTestEnvironment::TearDown() {
    app_.reset();
}

void NoSingleControl(const QObject& root, const char* name, const char* type, int found) {
    // The message tells none from several, for example: 2 controls named "ok" of type X below
    // "main".
    throw std::runtime_error((found == 0 ? std::string("no control named \"")
                                         : std::to_string(found) + " controls named \"") +
                             name + "\" of type " + type + " below \"" +
                             root.objectName().toStdString() + "\"");
}

bool PumpQtUntil(const std::function<bool()>& done, std::chrono::milliseconds realLimit) {
    QElapsedTimer elapsed;
    elapsed.start();
    while (!done()) {
        // The limit is checked only between rounds, so the loop can run past it by up to one
        // round.
        if (elapsed.elapsed() > realLimit.count())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        // Pending deleteLater deletions are delivered explicitly in each round, after events have
        // been processed for up to 20 ms.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    return true;
}

void PumpQtFor(std::chrono::milliseconds realTime) {
    QElapsedTimer elapsed;
    elapsed.start();
    // Unlike PumpQtUntil, this loop does not force deferred deletions.
    while (elapsed.elapsed() < realTime.count())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
}

StandInOpener::StandInOpener(int exitCode) {
    const std::string bin = ToSystemPath(bin_.path());
    const std::string opener = bin_.path() + "xdg-open";
    // The script writes its first argument, without a newline, to "target" in the temp folder and
    // exits with exitCode. Ran() and Target() read that file.
    if (!WriteFileBytes(opener, "#!/bin/sh\nprintf '%s' \"$1\" > '" + bin + "target'\nexit " +
                                    std::to_string(exitCode) + "\n") ||
        ::chmod(ToSystemPath(opener).c_str(), 0755) != 0)
        throw std::runtime_error("cannot write the stand-in opener " + opener);
    const char* path = ::getenv("PATH");
    // The temp folder goes first so that its xdg-open wins. The path_ member puts PATH back when
    // the opener dies.
    path_.Set((bin + ":" + (path ? path : "")).c_str());
}

bool StandInOpener::Ran() const {
    return FileExists(bin_.path() + "target");
}

std::string StandInOpener::Target() const {
    return ReadFileBytes(bin_.path() + "target").value_or("");
}

std::optional<uint64_t> StillUntilStalled(WebBrowser& browser, const QString& title,
                                          int64_t limit) {
    TTimer* watch = Control<TTimer>(browser, "pageStallWatch");
    // Waits in real time, with the clock untouched, until the page has set the title.
    if (!PumpQtUntil([&] { return browser.title() == title; }))
        return std::nullopt;
    uint64_t lastSign = GetTickCount();
    std::optional<uint64_t> still;
    // listening owns both connections. It is declared after lastSign and still, so the connections
    // end before those captured locals do.
    const QObject listening;
    QObject::connect(&browser, &QWebEngineView::loadProgress, &listening,
                     [&] { lastSign = GetTickCount(); });
    QObject::connect(&browser, &WebBrowser::LoadStalled, &listening,
                     [&] { still = GetTickCount() - lastSign; });
    // Each round moves the clock by one watch interval and pumps until the watch ticks again, so
    // progress signals can update lastSign in between.
    while (!still && GetTickCount() - lastSign < static_cast<uint64_t>(limit)) {
        const int ticks = watch->Ticks();
        AdvanceClock(watch->Interval());
        // A watch that never ticks within PumpQtUntil's limit gives no result.
        if (!PumpQtUntil([&] { return watch->Ticks() > ticks; }))
            return std::nullopt;
    }
    return still;
}

// The store is held by shared_ptr, so the copy inside the hook keeps it alive beyond the recorder.
struct OpenRecorder::Store {
    mutable std::mutex mutex;
    std::vector<OpenRequest> requests;
};

OpenRecorder::OpenRecorder(bool desktopOpens) : store_(std::make_shared<Store>()) {
    // Every request is recorded under the mutex, and the hook returns desktopOpens for each one.
    previous_ = SetOpenHook([store = store_, desktopOpens](const OpenRequest& request) {
        std::lock_guard<std::mutex> lock(store->mutex);
        store->requests.push_back(request);
        return desktopOpens;
    });
}

OpenRecorder::~OpenRecorder() {
    SetOpenHook(previous_);
}

std::vector<OpenRequest> OpenRecorder::Requests() const {
    std::lock_guard<std::mutex> lock(store_->mutex);
    return store_->requests;
}

struct ExitRecorder::Store {
    mutable std::mutex mutex;
    std::optional<int> code;
    int quits = 0;
};

ExitRecorder::ExitRecorder() : store_(std::make_shared<Store>()) {
    previous_ = SetExitHook([store = store_](int code) {
        std::lock_guard<std::mutex> lock(store->mutex);
        // Only the last exit code is kept, while every quit request is counted.
        store->code = code;
    });
    previousQuit_ = SetQuitHook([store = store_] {
        std::lock_guard<std::mutex> lock(store->mutex);
        ++store->quits;
    });
}

ExitRecorder::~ExitRecorder() {
    // The hooks are put back in the reverse order of their installation.
    SetQuitHook(previousQuit_);
    SetExitHook(previous_);
}

std::optional<int> ExitRecorder::Code() const {
    std::lock_guard<std::mutex> lock(store_->mutex);
    return store_->code;
}

int ExitRecorder::Quits() const {
    std::lock_guard<std::mutex> lock(store_->mutex);
    return store_->quits;
}

std::string TextCutOff(const QLabel& label) {
    const auto px = [](int n) { return std::to_string(n) + " px"; };
    if (!label.isVisible())
        return "not shown";
    const QSize needed = label.sizeHint();
    // A wrapping label is checked for height at its current width, and a label without wrapping
    // for width against its size hint.
    if (label.wordWrap()) {
        const int height = label.heightForWidth(label.width());
        if (height > label.height())
            return "needs " + px(height) + " of height, has " + px(label.height());
    } else if (needed.width() > label.width()) {
        return "needs " + px(needed.width()) + " of width, has " + px(label.width());
    }
    // Every parent clips what reaches past its edges.
    for (const QWidget* parent = label.parentWidget(); parent; parent = parent->parentWidget()) {
        // The label's rectangle is mapped into each ancestor in turn, up to and including its
        // window.
        const QRect inParent(label.mapTo(parent, QPoint(0, 0)), label.size());
        if (!parent->rect().contains(inParent))
            return "reaches past the edge of " + parent->objectName().toStdString();
        if (parent->isWindow())
            break;
    }
    return {};
}

std::string ArtefactFolder() {
    // KORIM_ARTEFACT_DIR must be a string literal, because it is joined with "/" at compile time.
    return KORIM_ARTEFACT_DIR "/";
}

std::string PngPicture(int width, int height) {
    // Fills the whole image with one colour and encodes it as PNG into memory.
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return buffer.data().toStdString();
}

} // namespace korim::test
