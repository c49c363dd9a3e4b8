#pragma once
// Saves the process-wide settings (common/settings/Settings.h: the system.ini
// values, the proxy and the service hosts), the signed-in account, the search
// mode and the download time-out, and puts them all back when it dies. A test
// or fixture holds one and changes settings freely.
#include <functional>
#include <vector>

namespace korim::test {

class ScopedSettings {
public:
    ScopedSettings();
    ~ScopedSettings();
    ScopedSettings(const ScopedSettings&) = delete;
    ScopedSettings& operator=(const ScopedSettings&) = delete;

private:
    std::vector<std::function<void()>> restore_;
};

} // namespace korim::test
