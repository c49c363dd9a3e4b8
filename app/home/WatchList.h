#pragma once
// The watch page: every watch entry of the account in six kind grids, three
// to a row, with select, unselect and delete, and the attention page of the
// entry ticked last in a browser of the page.
#include "client/HomeLists.h"

#include <QWidget>

#include <array>
#include <functional>
#include <string>

class QGroupBox;
class QPushButton;
class QScrollArea;
class QTableWidget;

namespace korim {

class TFMyReport;

class WatchList : public QWidget {
public:
    explicit WatchList(QWidget* parent = nullptr);

    // Rebuilds the page from the service.
    void act_MyReportExecute();
    void LoadWatchPage();
    void FitWatchPanels();
    void act_SelectAll1Execute();
    void act_UnSelectAllExecute();
    void act_CancelGZExecute();
    // A box of a kind grid changed; a ticked one becomes the pick.
    void CheckBoxClick(int kindIndex, int row, int column);
    void OpenTickedWatchDetail();
    void OpenWatchDetail(const std::string& caption, const std::string& text, char digit);

    int WatchPickCol = -1;
    int WatchPickRow = -1;
    std::string WatchPickKind;

    QGroupBox* RzGBOX;
    QPushButton* RzBTN_All1;
    QPushButton* RzBTN_GZ1;
    QPushButton* RzBTN_UnAll1;
    QScrollArea* SBox_Mother;
    std::array<QGroupBox*, WatchKindCount> KindPanels{};
    std::array<QTableWidget*, WatchKindCount> KindGrids{};
    // The report viewer the attention pages open in, one tab per title: the
    // main window's one viewer of the watch page, made at its first use.
    std::function<TFMyReport*()> ReportViewer;

private:
    void SetAllTicks(bool on);
};

} // namespace korim
