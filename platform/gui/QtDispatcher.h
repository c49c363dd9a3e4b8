#pragma once
// The programs' UI dispatcher: calls of other threads run in Qt's event loop on
// the thread that made the dispatcher (the thread of the application object).
#include "platform/Thread.h"

#include <memory>

namespace korim {

class QtUiDispatcher : public UiDispatcher {
public:
    // Make it on the UI thread, after the application object.
    QtUiDispatcher();
    ~QtUiDispatcher() override; // shuts down
    QtUiDispatcher(const QtUiDispatcher&) = delete;
    QtUiDispatcher& operator=(const QtUiDispatcher&) = delete;

    bool Post(std::function<void()> call) override;
    bool IsUiThread() const override;
    // Refuses new calls and drops the queued ones unrun, which releases
    // workers waiting for them. UI thread only.
    void Shutdown();

private:
    struct State;
    std::shared_ptr<State> state_;
};

// Installs a Qt dispatcher as the process's dispatcher while it lives; at its
// end the dispatcher shuts down and the one before comes back.
class ScopedQtDispatcher {
public:
    ScopedQtDispatcher();
    ~ScopedQtDispatcher();
    ScopedQtDispatcher(const ScopedQtDispatcher&) = delete;
    ScopedQtDispatcher& operator=(const ScopedQtDispatcher&) = delete;

private:
    std::shared_ptr<QtUiDispatcher> dispatcher_;
    std::shared_ptr<UiDispatcher> previous_;
};

} // namespace korim
