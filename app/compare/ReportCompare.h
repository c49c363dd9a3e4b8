#pragma once
// The comparison window: a list of report files, a comparison run that builds
// the page of tables and bar charts, its saving and the spreadsheet export.
#include "client/ComparePage.h"

#include <QDialog>

#include <cstdint>
#include <string>
#include <vector>

class QAction;
class QLabel;
class QMenu;
class QListWidget;
class QToolButton;

namespace korim {

class TTimer;
class WebBrowser;

class TfrmCompareNew : public QDialog {
public:
    // A comparison run shows its page this long (clock time) after writing it.
    static constexpr int64_t PagePauseMs = 5000;

    // exePath: the program folder, whose "projtemp/" holds the page.
    TfrmCompareNew(const std::string& exePath, const std::string& exportFolder,
                   QWidget* parent = nullptr);
    ~TfrmCompareNew() override;

    // Adds a file (ticked) unless it is listed already; the caption is the
    // file name without folder unless given.
    void AddReportFile(const std::string& path, const std::string& caption = {});

    void N4Click(); // open files, several at once
    void N5Click(); // remove the highlighted entries
    // The comparison run: reads the ticked files and writes the page; after
    // PagePauseMs the browser shows it. Meanwhile the window takes no input
    // and shows the busy cursor.
    void N11Click();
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
    // A written page waits for its pause to end.
    bool PagePending() const;

    QListWidget* CompareChkLst;
    WebBrowser* WbMain;
    QLabel* cInfoPanel;
    QLabel* RzStatusPane;
    QToolButton* OpenBtn;
    QToolButton* SaveBtn;
    QToolButton* CompareBtn;
    QToolButton* ExportBtn;
    QLabel* RzClockStatus;
    TTimer* PageTimer; // the pause before the page is shown

protected:
    void showEvent(QShowEvent* event) override;

private:
    void SetAllTicks(int mode); // 0 untick, 1 tick, 2 invert
    void BuildMenus();
    void ShowClock();
    void BeginBusy();
    void EndBusy();
    void ShowPage();

    QMenu* listMenu_ = nullptr;
    bool busy_ = false; // the busy cursor is set and the window disabled

    std::string exePath_;
    std::string exportFolder_;
    std::vector<std::string> reportFiles_;
    CompareRun run_;
};

} // namespace korim
