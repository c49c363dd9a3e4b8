#pragma once
// Turns the report page's make buttons into running reports: the format
// choice (and the Word file), each kind's make handler, StartReport with the
// tab's run, the busy state of the page's buttons, and the report tabs:
// choosing, closing (which stops the tab's run) and the process grid's
// preview links.
#include "app/reports/ReportInputPanel.h"
#include "common/mainwindow/ReportInputs.h"

#include <QObject>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>

class QModelIndex;

namespace korim {

class MainWindow;
class ReportAutoSave;
class TCreatRpt;
class TMainForm;

// The settings page "扩展选项" opens on for a kind tab: the expansion page of
// the kind's main element, the parameters for the fund and discipline kinds.
int ExtensionSettingsPage(int kindTab);

class ReportLauncher : public QObject {
public:
    // Puts the input panel onto the form's report page and wires the kind
    // tabs, the report tabs and the process grid.
    explicit ReportLauncher(TMainForm& form);

    ReportInputPanel* Panel() const { return panel_; }
    int CurrentKindTab() const;

    // --- format choice and make handlers ---
    void NbtnSimpleClick();
    void NbtnComplexClick();
    void N21Click();
    void NbtnAnalyseClick();
    // The make handler of a kind tab with the current format code.
    void MakeReport(int kindTab);
    bool CheckReportTarget(ReportKind kind);
    // Starts the run of a checked plan in the current report tab.
    void StartReport(const MakePlan& plan);
    void EnableLaunchButtons(bool on);
    // "Generate now" of the home page: with no report pending, clears the
    // section documents of earlier runs and makes the analysis report.
    void act_SaveReport();

    // --- report tabs ---
    void PgCtrMainChange(int index);
    // The tab's close button or "关闭标签".
    void PgCtrMainClose(int index);
    void ACloseTabExecute();
    // A click into the process grid.
    void AdvStringGrid1ClickCell(int row, int column);

    // The run started last in a tab; null when none.
    std::shared_ptr<TCreatRpt> TabRun(const std::string& tabTag) const;

    // Auto-save of fund and comprehensive reports.
    ReportAutoSave* AutoSave() const { return autoSave_; }

private:
    // The Word file of a format "5" run; false when the user declined.
    bool ChooseWordFile(int kindTab);
    // A Word run whose file was not chosen for it (the make button after an
    // earlier Word report) replaces an existing file only when the user
    // agrees; false when the user declined.
    bool ConfirmWordFileReuse(ReportKind kind);
    std::string TabTagAt(int index) const;
    int TabIndexOf(const std::string& tag) const;
    // A finished report in the current tab is saved before the tab takes a
    // new one; false when the launch must not go on now.
    bool SaveBeforeReuse();
    // Offers the current tab's report for saving. False while a save is
    // under way: another one, or the archive of this one, after whose end
    // `then` runs.
    bool OfferSave(std::function<void()> then);
    void ShowInTab(QWidget* tab, const std::string& file);

    TMainForm& form_;
    std::shared_ptr<MainWindow> core_;
    ReportInputPanel* panel_ = nullptr;
    std::map<std::string, std::shared_ptr<TCreatRpt>> runs_;
    int runNumber_ = 0;
    // The Word report file was chosen (or its replacement agreed) for the next
    // run; a started run uses it up.
    bool wordFileChosen_ = false;
    ReportAutoSave* autoSave_ = nullptr;
};

} // namespace korim
