#pragma once
// The start-up splash: a small window that shows each step while the client
// brings its proxy in line, fetches its configuration, checks its version and
// establishes the account (app/SplashSteps.h does the work).
#include "app/SplashSteps.h"

#include <QDialog>

class QLabel;

namespace korim {

class TTimer;

class TLoadForm : public QDialog {
public:
    // In batch mode nothing of the splash is shown.
    explicit TLoadForm(bool batch, QWidget* parent = nullptr);
    ~TLoadForm() override;

    // Shows the splash modally until its work is done (in batch mode does the
    // work without showing anything) and returns how it ended.
    SplashResult Run();

    QLabel* InfoRzLabel;
    TTimer* OnloadTimer;

protected:
    void showEvent(QShowEvent* event) override;

private:
    class Window;
    void OnloadTimerTick();

    bool batch_;
    bool once_ = false; // the work runs once, however often the timer fires
    SplashResult result_;
};

} // namespace korim
