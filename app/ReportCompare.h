#pragma once
// The comparison window: a list of report files, a comparison run that builds
// the page of tables and bar charts, its saving and the spreadsheet export.
#include "app/ComparePage.h"

#include <QDialog>

#include <string>
#include <vector>

class QAction;
class QLabel;
class QMenu;
class QListWidget;
class QToolButton;

namespace korim {

class WebBrowser;

class TfrmCompareNew : public QDialog {
public:
    // exePath: the program folder, whose "projtemp/" holds the page.
    TfrmCompareNew(const std::string& exePath, const std::string& exportFolder,
                   QWidget* parent = nullptr);

    // Adds a file (ticked) unless it is listed already; the caption is the
    // file name without folder unless given.
    void AddReportFile(const std::string& path, const std::string& caption = {});

    void N4Click();  // open files
    void N5Click();  // remove the highlighted entries
    void N11Click(); // the comparison run
    void N12Click(); // save the page
    void N23Click(); // spreadsheet export
    void N7Click();  // tick all
    void N8Click();  // untick all
    void N9Click();  // invert the ticks
    void N13Click(); // the help topic in the browser
    void X1Click();  // close

    // The window's menus and the list's pop-up menu, by action name.
    QAction* MenuItem(const char* name) const;
    QMenu* ListPopupMenu() const { return listMenu_; }

    const std::vector<std::string>& ReportFiles() const { return reportFiles_; }
    const CompareRun& LastRun() const { return run_; }
    std::string ComparePageFile() const;

    QListWidget* CompareChkLst;
    WebBrowser* WbMain;
    QLabel* cInfoPanel;
    QLabel* RzStatusPane;
    QToolButton* OpenBtn;
    QToolButton* SaveBtn;
    QToolButton* CompareBtn;
    QToolButton* ExportBtn;
    QLabel* RzClockStatus;

private:
    void SetAllTicks(int mode); // 0 untick, 1 tick, 2 invert
    void BuildMenus();
    void ShowClock();

    QMenu* listMenu_ = nullptr;

    std::string exePath_;
    std::string exportFolder_;
    std::vector<std::string> reportFiles_;
    CompareRun run_;
};

} // namespace korim
