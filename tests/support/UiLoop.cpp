/*
 * Installs a pumped dispatcher as the UI dispatcher while it lives, with Pump and PumpUntil
 * forwarding to it. The destructor shuts it down before putting the previous dispatcher back.
 */
#include "tests/support/UiLoop.h"

namespace korim::test {

TestUiLoop::TestUiLoop()
    : dispatcher_(std::make_shared<PumpedDispatcher>()), previous_(SetUiDispatcher(dispatcher_)) {}

TestUiLoop::~TestUiLoop() {
    dispatcher_->Shutdown();
    SetUiDispatcher(previous_);
}

size_t TestUiLoop::Pump() {
    return dispatcher_->RunPending();
}

bool TestUiLoop::PumpUntil(const std::function<bool()>& done, std::chrono::milliseconds realLimit) {
    return dispatcher_->PumpUntil(done, realLimit);
}

} // namespace korim::test
