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

class TMainForm;

inline constexpr int CompareTickLimit = 9;

// With the limit of ticked entries reached only unticking is allowed.
bool MayChangeCompareTick(int ticked, bool tickOn);

class CompareListPanel : public QFrame {
public:
    // The panel floats over the report tabs and starts hidden.
    CompareListPanel(TMainForm& form, QWidget* reportTabs);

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

    TMainForm& form_;
    std::vector<std::string> files_; // report file of each entry, same index
    std::vector<bool> ticks_;        // the tick marks as last allowed
};

} // namespace korim
