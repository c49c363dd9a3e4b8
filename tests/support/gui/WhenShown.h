#pragma once
// Acts on a modal dialog from inside its own event loop: the first visible
// top-level widget of the type that is ready gets the action once. A dialog that nobody
// acted on within the real-time limit is closed, so a test fails instead of
// waiting for a person.
#include <QApplication>
#include <QTimer>
#include <QWidget>

#include <chrono>
#include <functional>

namespace korim::test {

template <typename Dialog> class WhenShown {
public:
    explicit WhenShown(std::function<void(Dialog&)> act, std::function<bool(Dialog&)> ready = {},
                       std::chrono::milliseconds realLimit = std::chrono::seconds(20))
        : act_(std::move(act)), ready_(std::move(ready)) {
        poll_.setInterval(5);
        QObject::connect(&poll_, &QTimer::timeout, &poll_, [this] { Poll(); });
        poll_.start();
        limit_.setSingleShot(true);
        QObject::connect(&limit_, &QTimer::timeout, &limit_, [] {
            if (QWidget* modal = QApplication::activeModalWidget())
                modal->close();
        });
        limit_.start(static_cast<int>(realLimit.count()));
    }

    int Acted() const { return acted_; }

private:
    void Poll() {
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            auto* dialog = dynamic_cast<Dialog*>(widget);
            if (dialog == nullptr || !dialog->isVisible() || (ready_ && !ready_(*dialog)))
                continue;
            poll_.stop();
            limit_.stop();
            ++acted_;
            act_(*dialog);
            return;
        }
    }

    std::function<void(Dialog&)> act_;
    std::function<bool(Dialog&)> ready_;
    QTimer poll_;
    QTimer limit_;
    int acted_ = 0;
};

} // namespace korim::test
