/*
 * Runs calls from any thread in the Qt event loop of the thread that built the dispatcher, by
 * queueing lambdas on a private receiver object. Each queued lambda keeps only a weak pointer to
 * the shared state, so it does nothing once the dispatcher is gone or shut down. Shutdown sets the
 * flag under the mutex and deletes the receiver. ScopedQtDispatcher installs one while it lives,
 * then puts the previous one back before shutting its own down.
 */
#include "platform/gui/QtDispatcher.h"

#include "platform/gui/ExceptionSafe.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QObject>
#include <QThread>

#include <mutex>

namespace korim {

struct QtUiDispatcher::State {
    std::mutex mutex;
    bool shutDown = false;
    // Queued calls are posted to it; deleting it discards those still queued.
    QObject* receiver = nullptr;
    // Set once in the constructor and never changed, so IsUiThread reads it without the mutex.
    QThread* uiThread = nullptr;

    // Takes its own lock because the queued lambda runs after Post has released the mutex.
    bool IsShutDown() {
        std::lock_guard<std::mutex> lock(mutex);
        return shutDown;
    }
};

QtUiDispatcher::QtUiDispatcher() : state_(std::make_shared<State>()) {
    state_->receiver = new QObject();
    state_->uiThread = QThread::currentThread();
}

QtUiDispatcher::~QtUiDispatcher() {
    Shutdown();
}

bool QtUiDispatcher::Post(std::function<void()> call) {
    // The lock is held across invokeMethod, so Shutdown cannot delete the receiver between the
    // flag check and the post.
    std::lock_guard<std::mutex> lock(state_->mutex);
    if (state_->shutDown)
        return false;
    std::weak_ptr<State> weakState = state_;
    QMetaObject::invokeMethod(
        state_->receiver,
        [weakState, call = std::move(call)] {
            const auto state = weakState.lock();
            if (!state || state->IsShutDown())
                return;
            RunGuarded("UI call", call);
        },
        Qt::QueuedConnection);
    return true;
}

bool QtUiDispatcher::IsUiThread() const {
    return QThread::currentThread() == state_->uiThread;
}

// A second call finds the receiver already null and deletes nothing, so the destructor after
// ScopedQtDispatcher's Shutdown is harmless.
void QtUiDispatcher::Shutdown() {
    QObject* receiver = nullptr;
    {
        std::lock_guard<std::mutex> lock(state_->mutex);
        state_->shutDown = true;
        std::swap(receiver, state_->receiver);
    }
    // Its posted calls are destroyed with it: their waiters are let go.
    delete receiver;
}

ScopedQtDispatcher::ScopedQtDispatcher()
    : dispatcher_(std::make_shared<QtUiDispatcher>()), previous_(SetUiDispatcher(dispatcher_)) {}

// The previous dispatcher comes back first, so the hook stops handing out this one before it
// refuses calls.
ScopedQtDispatcher::~ScopedQtDispatcher() {
    SetUiDispatcher(previous_);
    dispatcher_->Shutdown();
}

} // namespace korim
