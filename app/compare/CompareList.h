#pragma once
// The main window's comparison list: a small panel over the report browser
// that collects saved report tabs, keeps at most nine of them ticked and opens
// the comparison window on the ticked ones.
#include <QFrame>

#include <string>
#include <vector>

class QListWidget;
class QListWidgetItem;
class QToolButton;

namespace korim {

class WebBrowser;

// What the panel needs of the window: the shared report browser it floats
// beside, the current report tab's caption and saved file, and the program
// folder and owner of the comparison window.
class CompareListHost {
public:
    virtual WebBrowser* WbMain() const = 0;
    // The active tab's saved report file; "" when the tab holds no report,
    // or (saying so) when its report is being written or not saved yet.
    virtual std::string SavedTabFile(const std::string& generatingText) = 0;
    virtual std::string CurrentTabCaption() const = 0;
    // Program folder, trailing "/".
    virtual std::string ProgramFolder() const = 0;
    // The owner of the modal comparison window.
    virtual QWidget* DialogOwner() = 0;

protected:
    ~CompareListHost() = default;
};

inline constexpr int CompareTickLimit = 9;

// With the limit of ticked entries reached only unticking is allowed.
bool MayChangeCompareTick(int ticked, bool tickOn);

class CompareListPanel : public QFrame {
public:
    // The panel floats over the report tabs and starts hidden.
    CompareListPanel(CompareListHost& form, QWidget* reportTabs);

    // "加入对比": the active report tab, once it is saved.
    void N10Click();
    // "对比": the ticked entries in a new comparison window, modally.
    void DoCompareBtnClick();
    // "清除"
    void clearCompareLstBtnClick();
    void closeCompareBtnClick();
    // At the top right of the report browser, in front.
    void PlaceComparePanel();

    const std::vector<std::string>& CompareFileList() const { return files_; }
    int TickedCount() const;

    QListWidget* CompareChkLst;
    QToolButton* DoCompareBtn;
    QToolButton* clearCompareLstBtn;
    QToolButton* closeCompareBtn;

private:
    // Every tick change passes here; a refused one is put back.
    void CompareChkLstChanging(QListWidgetItem* item);
    void AddEntry(const std::string& caption, const std::string& file);
    void FitHeight();

    CompareListHost& form_;
    std::vector<std::string> files_; // report file of each entry, same index
    std::vector<bool> ticks_;        // the tick marks as last allowed
};

} // namespace korim
