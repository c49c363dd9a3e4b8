#pragma once
// No exception crosses Qt's event loop: slots, timer bodies and queued calls
// run through here. An exception ends only that call; it shows nothing and
// goes to the trace with the place it came from.
#include <QApplication>

#include <functional>
#include <type_traits>
#include <utility>

namespace korim {

void RunGuarded(const char* where, const std::function<void()>& fn) noexcept;

// A slot body wrapped by RunGuarded; it takes the signal's arguments, or none.
template <typename F> auto SafeSlot(const char* where, F fn) {
    return [ where, fn = std::move(fn) ]<typename... Args>(Args && ... args) mutable requires(
        std::is_invocable_v<F&, Args...> || std::is_invocable_v<F&>) {
        RunGuarded(where, [&] {
            if constexpr (std::is_invocable_v<F&, Args...>)
                fn(std::forward<Args>(args)...);
            else
                fn();
        });
    };
}

// The application object of the programs: events whose handlers throw end in
// the trace instead of ending the program.
class GuiApplication : public QApplication {
public:
    // Sets what Qt needs to know before the application object exists (the
    // embedded browser shares its graphics contexts), the display name and
    // Qt's own texts in Chinese (QtTranslations.h).
    GuiApplication(int& argc, char** argv, const QString& title);
    bool notify(QObject* receiver, QEvent* event) override;
};

} // namespace korim
