#pragma once
// The home page's panels: the database-update grid with its "more" button,
// the first watch entries with their actions, and the news and help pages.
// What they show comes from HomeLists.h; this only renders and wires it.
#include "app/home/HomeWidgets.h"

#include <QWidget>

#include <functional>
#include <string>

class QGroupBox;
class QLabel;
class QPushButton;
class QTableWidget;

namespace korim {

class WebBrowser;

class HomePanels : public QWidget {
public:
    explicit HomePanels(QWidget* parent = nullptr);

    // Opens the watch page, and the attention page of an entry when the
    // caption is a kind's ("" for none).
    using WatchPageOpener =
        std::function<void(const std::string& caption, const std::string& text)>;
    void SetWatchPageOpener(WatchPageOpener opener) { openWatchPage_ = std::move(opener); }

    void LoadDatabaseUpdates();
    void LoadWatchKeywords();
    void RemoveEmptyWatchRows();
    void RZ_BTN_DBClick();
    void ShowHelpPage();
    void ShowNewsPage();
    void act_SelectAllExecute();
    void act_CancelExecute();
    void act_MostExecute();
    void MyGuanZReportDblClickCell(int row);

    bool ShowAllUpdates = false;

    QGroupBox* RzGB_DB;
    QTableWidget* StrGridDB;
    QPushButton* RZ_BTN_DB;
    QGroupBox* GrpTRzCheckList;
    QTableWidget* MyGuanZReport;
    QPushButton* RzBTN_All;
    QPushButton* RzBTN_GZ;
    QPushButton* RzBTN_Most;
    WebBrowser* sKJDTWebBrowser;
    WebBrowser* HomeHelpWebBrowser;
    // "更多..." of the news ("前沿科技：") and of the help ("操作说明：");
    // their linkActivated signal is the click.
    QLabel* newsMoreRzLabel;
    QLabel* helpMoreRzLabel;
    // "前沿科技：" and "操作说明：" with their browsers, one over the other:
    // the window places them in the home page's right column.
    QWidget* NewsAndHelp;

private:
    WatchPageOpener openWatchPage_;
};

} // namespace korim
