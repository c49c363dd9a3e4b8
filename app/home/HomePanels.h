#pragma once
// The home page's panels: the database-update grid with its "more" button,
// the first watch entries with their actions, and the news and help pages.
// What they show comes from HomeLists.h; this only renders and wires it.
#include "app/home/HomeWidgets.h"

#include <QWidget>

#include <functional>
#include <memory>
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

    // Each load asks the service off the window's thread and fills its grid
    // on the UI thread when the answer comes; `answered` runs after that
    // (also after a failure shown). Only the newest load of a grid fills it:
    // an earlier one still waiting is dropped with its `answered`.
    void LoadDatabaseUpdates(std::function<void()> answered = {});
    void LoadWatchKeywords(std::function<void()> answered = {});
    // A load of either grid still waits for its answer.
    bool ListsLoading() const;
    // Loads of any panels, dropped ones and those of panels gone included,
    // whose answer has not been taken or dropped yet: 0 once every answer
    // asked for came and was handled, or was refused by a UI dispatcher shut
    // down meanwhile (the program's end).
    static int ListLoadsOut();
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
    // The loads of one grid: the newest started and the newest answered.
    struct ListLoads {
        unsigned started = 0;
        unsigned answered = 0;
    };
    void StartListLoad(ListLoads& loads, std::function<std::string()> request,
                       std::function<void(const std::string& reply)> fill,
                       std::function<void()> answered);

    WatchPageOpener openWatchPage_;
    ListLoads updatesLoads_;
    ListLoads watchLoads_;
    // Gone with the panels: an answer that comes later touches nothing.
    std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};

} // namespace korim
