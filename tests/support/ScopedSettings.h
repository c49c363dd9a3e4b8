#pragma once
// Saves every registered setting (platform/SettingsRegistry.h: the system.ini
// values, the proxy and the service hosts, the signed-in account, the report
// inputs the window sets, the start-up state, the time-outs of every layer)
// and puts them all back when it dies. A test or fixture holds one and changes
// settings freely.
#include "platform/SettingsRegistry.h"

namespace korim::test {

class ScopedSettings {
public:
    ScopedSettings() : saved_(SettingsRegistry::Snapshot()) {}
    ~ScopedSettings() { SettingsRegistry::Restore(saved_); }
    ScopedSettings(const ScopedSettings&) = delete;
    ScopedSettings& operator=(const ScopedSettings&) = delete;

private:
    SettingsRegistry::Saved saved_;
};

} // namespace korim::test
