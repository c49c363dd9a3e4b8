#pragma once
// The start-up splash: a small window that shows each step while the client
// brings its proxy in line, fetches its configuration, checks its version,
// establishes the account and loads the home page's help and news (the work
// is client/SplashSteps.h).
#include "client/SplashSteps.h"

#include <QDialog>

class QLabel;

namespace korim {

class HomePanels;
class TTimer;

class TLoadForm : public QDialog {
public:
    // In batch mode nothing of the splash is shown. `home`: the main window's
    // home page, whose help and news pages the splash starts loading
    // (nullptr: none).
    explicit TLoadForm(bool batch, HomePanels* home = nullptr, QWidget* parent = nullptr);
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
    HomePanels* home_;
    bool once_ = false; // the work runs once, however often the timer fires
    SplashResult result_;
};

} // namespace korim
