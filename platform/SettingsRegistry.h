#pragma once
// Process-wide settings and run-wide values register themselves where they are
// defined, so that one snapshot covers every one of them: a test takes it before
// it changes any and restores it when it ends, and a setting added later is
// covered as soon as it is defined as one. Define each as an AtomicSetting (a
// number or flag) or a GuardedSetting (a text, list or record); both read and
// write as the std::atomic or Guarded they are.
#include "platform/Guarded.h"

#include <atomic>
#include <functional>
#include <type_traits>
#include <utility>
#include <vector>

namespace korim {

class SettingsRegistry {
public:
    // Every registered setting's value at one moment.
    class Saved {
    public:
        Saved() = default;

    private:
        friend class SettingsRegistry;
        std::vector<std::function<void()>> restore_;
    };

    static Saved Snapshot();
    // Puts every setting of the snapshot back to its value then.
    static void Restore(const Saved& saved);

    // Registers one setting: `save` returns what puts its current value back.
    // Settings register as they are constructed; a setting must outlive any
    // snapshot taken of it (the settings are globals).
    static void Add(std::function<std::function<void()>()> save);
};

template <typename T> class RegisteredSetting : public T {
public:
    template <typename... Args>
    requires std::is_constructible_v<T, Args...>
    explicit RegisteredSetting(Args&&... args) : T(std::forward<Args>(args)...) {
        SettingsRegistry::Add([this] { return Saver(*this); });
    }
    RegisteredSetting(const RegisteredSetting&) = delete;
    RegisteredSetting& operator=(const RegisteredSetting&) = delete;
    using T::operator=;

private:
    template <typename V> static std::function<void()> Saver(std::atomic<V>& setting) {
        return [&setting, value = setting.load()] { setting.store(value); };
    }
    template <typename V> static std::function<void()> Saver(Guarded<V>& setting) {
        return [&setting, value = setting.Get()] { setting.Set(value); };
    }
};

template <typename V> using AtomicSetting = RegisteredSetting<std::atomic<V>>;
template <typename V> using GuardedSetting = RegisteredSetting<Guarded<V>>;

} // namespace korim
