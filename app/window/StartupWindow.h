#pragma once
// The main window as the start-up sequence sees it: made hidden by a factory,
// so that the sequence (the program's composition root) owns it without
// knowing its widgets, and driven through what a start does with it.
#include <memory>

namespace korim {

class HomePanels;
class TMainForm;

class StartupWindow {
public:
    // The home page, whose help and news pages the splash starts loading.
    virtual HomePanels* HomePage() const = 0;
    // The help and news pages, when the splash loaded none.
    virtual void ShowHelpAndNews() = 0;
    virtual void SwitchMainPage(int page) = 0;
    // The signed-in account on the home page's labels.
    virtual void ShowAccountLabels() = 0;
    // The first display after sign-in and the mini portal on their timers,
    // and the window shown.
    virtual void StartInteractive() = 0;
    // The window stays hidden: its one-time initialisation runs now (the
    // batch runs need its settings all the same), and the first display, the
    // mini portal and the batch run start on their timers.
    virtual void StartBatch() = 0;

protected:
    ~StartupWindow() = default;
};

// Deletes the main window where its type is known, so that its owner need not
// include it.
struct MainFormDeleter {
    void operator()(TMainForm* form) const;
};
using MainFormOwner = std::unique_ptr<TMainForm, MainFormDeleter>;

// The main window, created hidden.
MainFormOwner CreateMainForm();

StartupWindow& StartupSide(TMainForm& form);

} // namespace korim
