#pragma once
// Saves the process-wide settings (common/settings/Settings.h: the system.ini
// values, the proxy and the service hosts), the signed-in account, the search
// mode, the download and mail time-outs, and puts them all back when it dies.
// A test or fixture holds one and changes settings freely. The settings of the
// layers above (a program's time-outs) join with Keep.
#include <atomic>
#include <functional>
#include <vector>

namespace korim::test {

class ScopedSettings {
public:
    ScopedSettings();
    ~ScopedSettings();
    ScopedSettings(const ScopedSettings&) = delete;
    ScopedSettings& operator=(const ScopedSettings&) = delete;

    // Puts this setting back as well; returns it, to be changed at once.
    template <typename T> std::atomic<T>& Keep(std::atomic<T>& setting) {
        restore_.push_back([&setting, value = setting.load()] { setting.store(value); });
        return setting;
    }

private:
    std::vector<std::function<void()>> restore_;
};

} // namespace korim::test
