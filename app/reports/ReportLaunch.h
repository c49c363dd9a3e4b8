#pragma once
// Turns the report page's make buttons into running reports: the format
// choice (and the Word file), each kind's make handler, StartReport with the
// tab's run and the busy state of the page's buttons.
#include "app/reports/ReportInputPanel.h"
#include "common/mainwindow/ReportInputs.h"

#include <QObject>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

class QPushButton;
class QTabBar;
class QWidget;

namespace korim {

class MainWindow;
class ReportAutoSave;
class ReportSaving;
class ReportSavingHost;
class ReportRunThread;
class ReportTabs;
class TCreatRpt;
class TCreatRptSrv;
struct RecRptSrvParm;

// The settings page "扩展选项" opens on for a kind tab: the expansion page of
// the kind's main element, the parameters for the fund and discipline kinds.
int ExtensionSettingsPage(int kindTab);

// What a make handler did: the run it started in the current report tab, or
// why none started.
struct MakeOutcome {
    std::shared_ptr<ReportRunThread> Run; // null: no run started
    // The refusal of the kind's inputs the user was told (a box or a passing
    // note); "" when none was the reason (another message, a dialog the user
    // declined, a report still pending, or a run started).
    std::string Refusal;
};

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
    // The make button itself: the kind's make handler in the window's
    // current format code (the simple one at first, then the one set last, by
    // whatever set it). A Word run asks for its own file all the same.
    void MakeButtonClick(int kindTab);
    void NbtnSimpleClick();
    void NbtnComplexClick();
    void N21Click();
    MakeOutcome NbtnAnalyseClick();
    // The make handler of a kind tab in a format code, which becomes the
    // window's format code. wordFile: the file of a Word run in batch mode;
    // otherwise the user chooses it.
    MakeOutcome MakeReport(int kindTab, const std::string& format,
                           const std::string& wordFile = {});
    bool CheckReportTarget(ReportKind kind, int kindTab, const std::string& format);
    // Starts the run of a checked plan in the current report tab; null when
    // none started.
    std::shared_ptr<TCreatRpt> StartReport(const MakePlan& plan, const std::string& format,
                                           const std::string& wordFile);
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
    // starting in the report folder; nothing when the user declined.
    std::optional<std::string> ChooseWordFile(int kindTab);

    ReportLaunchHost& form_;
    ReportTabs& tabs_;
    std::shared_ptr<MainWindow> core_;
    ReportInputPanel* panel_ = nullptr;
    int runNumber_ = 0;
    ReportAutoSave* autoSave_ = nullptr;
    std::shared_ptr<TCreatRptSrv> offlineRun_;
};

} // namespace korim
