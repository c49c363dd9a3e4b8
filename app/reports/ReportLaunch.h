#pragma once
// Turns the report page's make buttons into running reports: the format
// choice (and the Word file), each kind's make handler, StartReport with the
// tab's run and the busy state of the page's buttons.
#include "app/reports/ReportInputPanel.h"
#include "common/mainwindow/ReportInputs.h"

#include <QObject>

#include <cstdint>
#include <memory>
#include <string>

class QPushButton;
class QTabBar;
class QWidget;

namespace korim {

class MainWindow;
class ReportAutoSave;
class ReportSaving;
class ReportSavingHost;
class ReportTabs;
class TCreatRptSrv;
struct RecRptSrvParm;

// The settings page "扩展选项" opens on for a kind tab: the expansion page of
// the kind's main element, the parameters for the fund and discipline kinds.
int ExtensionSettingsPage(int kindTab);

// What launching needs of the window.
class ReportLaunchHost {
public:
    // The kind tabs; the input panel goes below them.
    virtual QTabBar* KindTabBar() const = 0;
    virtual std::string CurrentTabTag() const = 0;
    virtual void SetTabFile(const std::string& tag, const std::string& file) = 0;
    // The window's scratch folder, trailing "/".
    virtual std::string ScratchFolder() const = 0;
    virtual void OpenSettingsDialog(int page) = 0;
    // The lower pane's toggle ("generate now" while a report is pending).
    virtual void BmpBTN_CrossClick() = 0;
    virtual void ShowProcessPane() = 0;
    // The lower pane shown or hidden with the preview grid.
    virtual void SetPreviewPaneShown(bool shown) = 0;
    // The lower pane shown with the process grid; when it had no room, it
    // shares the splitter half and half with the pages.
    virtual void ShowLowerPaneBesidePages() = 0;
    virtual void SetStatusMode(int mode, const std::string& text) = 0;
    // The completion line of the report before goes when one starts.
    virtual void ClearCompletionHint() = 0;
    virtual void ShowPopupMessage(const std::string& text) = 0;
    virtual ReportSaving& ReportSaver() = 0;
    virtual QWidget* DialogOwner() = 0;

protected:
    ~ReportLaunchHost() = default;
};

class ReportLauncher : public QObject {
public:
    // Puts the input panel onto the form's report page and wires the kind
    // tabs. Runs start in the tabs given; auto-save saves through
    // `savingHost`.
    ReportLauncher(ReportLaunchHost& form, ReportTabs& tabs, ReportSavingHost& savingHost,
                   QObject* parent);

    ReportInputPanel* Panel() const { return panel_; }
    int CurrentKindTab() const;

    // --- format choice and make handlers ---
    // The make button itself: the kind's analysis report as the settings
    // choose it (a Word report asks for its file), or, for the fund and
    // combined kinds, the classic edition last chosen on their menu (the
    // simple one at first). What it makes never depends on what a report of
    // another kind left behind.
    void MakeButtonClick(int kindTab);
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

    // "离线报告" (the hidden button Button1): an organisation report of a
    // fixed organisation as a Word document, run offline.
    void Button1Click();
    // Starts the offline run of the record in the current report tab.
    void StartOfflineReport(const RecRptSrvParm& parm);
    // The offline run started last; null when none.
    std::shared_ptr<TCreatRptSrv> OfflineRun() const { return offlineRun_; }
    QPushButton* Button1 = nullptr;

    // Auto-save of fund and comprehensive reports.
    ReportAutoSave* AutoSave() const { return autoSave_; }

private:
    // The Word file of a format "5" run, proposed from the kind's inputs and
    // starting in the report folder; false when the user declined.
    bool ChooseWordFile(int kindTab);

    ReportLaunchHost& form_;
    ReportTabs& tabs_;
    std::shared_ptr<MainWindow> core_;
    ReportInputPanel* panel_ = nullptr;
    int runNumber_ = 0;
    ReportAutoSave* autoSave_ = nullptr;
    std::shared_ptr<TCreatRptSrv> offlineRun_;
};

} // namespace korim
