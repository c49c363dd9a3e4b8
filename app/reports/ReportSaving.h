#pragma once
// Saving the current report tab under a name of the user's choice: an HTML
// copy of the tab's file (with the chart movie beside it) or the shown page as
// one MHT archive.
#include <functional>
#include <string>

class QWidget;

namespace korim {

class TMainForm;

class ReportSaving {
public:
    explicit ReportSaving(TMainForm& form) : form_(form) {}

    // The handler of the kinds' hidden "保存报告" buttons. True when the tab's
    // report was saved (an MHT archive: when its save started; it reports
    // when it ends).
    bool RW_SaveBtnClick();
    // Set from the dialog's confirmation to the end of the save.
    bool Saving() const { return saving_; }
    // Runs once the archive being written now is saved; dropped when that
    // save fails. Nothing happens without a save under way.
    void WhenSaved(std::function<void()> next);
    // Where the save dialog starts.
    std::string SaveFolder;

private:
    std::string ProposedName(const std::string& caption) const;
    void SaveDone(QWidget* tab, const std::string& tag, const std::string& file);

    TMainForm& form_;
    bool saving_ = false;
    std::function<void()> afterSave_;
};

} // namespace korim
