#pragma once
// Saving the current report tab under a name of the user's choice: an HTML
// copy of the tab's file (with the chart movie beside it) or the shown page as
// one MHT archive.

#include "common/mainwindow/ReportInputs.h"

#include <array>
#include <functional>
#include <map>
#include <string>

class QPushButton;
class QTabWidget;
class QWidget;

namespace korim {

class WebBrowser;

// What saving needs of the window: its report tabs with their files, the
// shared report browser and the inputs a proposed file name is made of.
class ReportSavingHost {
public:
    virtual QTabWidget* ReportTabWidget() const = 0;
    // The current report tab's tag ("" for the fixed tab).
    virtual std::string CurrentTabTag() const = 0;
    virtual std::string TabFile(const std::string& tag) const = 0;
    virtual void SetTabFile(const std::string& tag, const std::string& file) = 0;
    // The page a tab without a report shows.
    virtual std::string EmptyPageFile() const = 0;
    // The window's scratch folder, trailing "/".
    virtual std::string ScratchFolder() const = 0;
    virtual WebBrowser* WbMain() const = 0;

protected:
    ~ReportSavingHost() = default;
};

// What a save of a tab takes from the run that made the tab's report, so that
// a save never pairs a report with the inputs or format of another.
struct TabRunFacts {
    int KindTab = -1;     // the kind tab the run was made on
    std::string Subject;  // the fund or organisation as typed (fund and combined kinds)
    std::string Launched; // the format code asked for ("1" simple, "2" detailed...)
    std::string MadeIn;   // the format code the run was made in
};

class ReportSaving {
public:
    explicit ReportSaving(ReportSavingHost& form) : form_(form) {}

    // The handler of the kinds' hidden "保存报告" buttons. True when the tab's
    // report was saved (an MHT archive: when its save started; it reports
    // when it ends).
    bool RW_SaveBtnClick();
    // The kinds' "保存报告" buttons (`JG_SaveBtn` ... `ZH_SaveBtn`), one on
    // each kind's panel (panelOf) and all hidden; each runs RW_SaveBtnClick.
    void MakeSaveButtons(const std::function<QWidget*(int kindTab)>& panelOf);
    // nullptr before MakeSaveButtons.
    QPushButton* SaveButton(int kindTab) const;
    // What saves a tab for the launch, the tab close and the auto-save: a
    // click of the kind's save button. How the save ended shows, as after
    // RW_SaveBtnClick, in the tab's state and in Saving().
    void ClickSaveButton(int kindTab);
    // Set from the dialog's confirmation to the end of the save.
    bool Saving() const { return saving_; }
    // Runs once the archive being written now is saved; dropped when that
    // save fails. Nothing happens without a save under way.
    void WhenSaved(std::function<void()> next);
    // Where the save dialog starts.
    std::string SaveFolder;
    // The run just started in the tab; its report is saved by these facts.
    void NoteTabRun(const std::string& tag, TabRunFacts facts);

private:
    std::string ProposedName(const std::string& tag, const std::string& caption) const;
    // missing: what an archive left out, in the user's words ("" : nothing).
    void SaveDone(QWidget* tab, const std::string& tag, const std::string& file,
                  const std::string& missing = {});

    ReportSavingHost& form_;
    bool saving_ = false;
    std::function<void()> afterSave_;
    std::map<std::string, TabRunFacts> runs_;
    std::array<QPushButton*, KindTabCount> saveButtons_{};
};

} // namespace korim
