/*
 * Builds the home page's database-update grid and watch-keyword grid with their buttons, plus the
 * news and help browsers, and fills each grid from a service request run on a worker thread.
 * StartListLoad gives each load of a grid a ticket from its ListLoads. The worker's OnTerminate
 * runs on the UI thread and fills the grid only while these panels still exist, checked through a
 * weak reference to alive_, and only while its ticket is still the newest. A process-wide counter
 * covers request objects not yet destroyed, which is what ListLoadsOut reports. The watch actions
 * tick, delete or open entries and then reload the watch grid.
 */
#include "app/home/HomePanels.h"

#include "app/widgets/DialogWidgets.h"
#include "client/Chrome.h"
#include "client/HomeLists.h"
#include "common/settings/Settings.h"
#include "common/settings/UserInfo.h"
#include "platform/StatusSink.h"
#include "platform/Thread.h"
#include "platform/gui/Browser.h"
#include "platform/gui/ExceptionSafe.h"
#include "platform/gui/QtText.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include <atomic>
#include <optional>
#include <stdexcept>

namespace korim {

namespace {

// Columns of MyGuanZReport in the order of its headers: 0 is the number, 1 the tick box, 2 the
// keyword, 3 the type and 4 the added time.
constexpr int WatchKeywordColumn = 2;
constexpr int WatchTypeColumn = 3;
constexpr int WatchPickColumn = 1;

// Makes a named grid and passes its translated headers to SetUpHomeGrid; a textColumn of -1 means
// no column stretches, and rows is how many rows must show at least.
QTableWidget* Grid(const char* name, std::initializer_list<const char*> headers, int textColumn,
                   int rows, QWidget* parent) {
    auto* grid = new QTableWidget(parent);
    grid->setObjectName(QString::fromLatin1(name));
    QStringList labels;
    for (const char* header : headers)
        labels << ToQString(header);
    SetUpHomeGrid(grid, labels, textColumn, rows);
    return grid;
}

// List loads of all panels whose request object still lives: its answer is
// not yet taken nor dropped.
std::atomic<int> listLoadsOut{0};

// The grid takes ownership of the item once it is given to setItem.
QTableWidgetItem* Centred(const std::string& text) {
    auto* item = new QTableWidgetItem(ToQString(text));
    item->setTextAlignment(Qt::AlignCenter);
    return item;
}

// A home list's request on a worker: the window's thread never waits for
// the service, whose answer may take the request's attempts of half a
// minute each.
class ListRequest : public TThread {
public:
    // Counted out until the object goes, which is after its OnTerminate ran,
    // or after the UI's dispatcher dropped it unrun (shut down at the
    // program's end): a load whose answer never reaches the UI is not out
    // for ever.
    ~ListRequest() override { --listLoadsOut; }

    // The service's answer, used by OnTerminate only when Error is empty and the thread had no
    // fatal exception.
    std::string Reply;
    std::optional<std::string> Error; // the request's own failure

protected:
    // Runs on the worker. A std::exception from the request is kept in Error rather than leaving
    // the thread; anything else is not caught here, and OnTerminate looks for it in
    // sender.FatalException().
    void Execute() override {
        try {
            Reply = request_();
        } catch (const std::exception& e) {
            Error = e.what();
        }
    }

private:
    // Private, so only the friend TThread, through CreateSuspended, constructs it; each
    // construction raises listLoadsOut, and the destructor lowers it again.
    explicit ListRequest(std::function<std::string()> request) : request_(std::move(request)) {
        ++listLoadsOut;
    }
    friend class TThread;

    const std::function<std::string()> request_;
};

// Throws the text inside RunShowingError, so a failed request shows in the same message box as a
// failed fill.
void ShowLoadError(const std::string& text) {
    RunShowingError([&] { throw std::runtime_error(text); });
}

} // namespace

// The update group (stretch 5) and the watch group (stretch 4) share this widget's row. The
// captions and browsers are created with this as parent, but adding them to `right` moves them
// into NewsAndHelp, which the owner places on its own.
HomePanels::HomePanels(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("HomePanels"));
    // The two grids side by side, each with room for its columns and rows.
    auto* left = new QHBoxLayout(this);
    left->setContentsMargins(0, 0, 0, 0);
    NewsAndHelp = new QWidget(this);
    NewsAndHelp->setObjectName(QStringLiteral("NewsAndHelp"));
    auto* right = new QVBoxLayout(NewsAndHelp);
    right->setContentsMargins(0, 0, 0, 0);

    RzGB_DB = new QGroupBox(ToQString("数据库更新"), this);
    RzGB_DB->setObjectName(QStringLiteral("RzGB_DB"));
    auto* dbLayout = new QVBoxLayout(RzGB_DB);
    dbLayout->setContentsMargins(6, 4, 6, 4);
    dbLayout->setSpacing(4);
    // Every column whole: the names, totals and dates are short; the four
    // rows before "more" show.
    StrGridDB = Grid("StrGridDB", {"序号", "资源名称", "数据总量", "更新数据量", "更新日期"}, -1, 4,
                     RzGB_DB);
    RZ_BTN_DB = NamedButton("RZ_BTN_DB", "更多", RzGB_DB);
    dbLayout->addWidget(StrGridDB);
    dbLayout->addWidget(RZ_BTN_DB, 0, Qt::AlignRight);
    left->addWidget(RzGB_DB, 5);

    GrpTRzCheckList = new QGroupBox(ToQString("我的关注"), this);
    GrpTRzCheckList->setObjectName(QStringLiteral("GrpTRzCheckList"));
    auto* watchLayout = new QVBoxLayout(GrpTRzCheckList);
    watchLayout->setContentsMargins(6, 4, 6, 4);
    watchLayout->setSpacing(4);
    // The keyword column takes the spare width, there is no sideways scroll bar, and at least
    // three rows show.
    MyGuanZReport = Grid("MyGuanZReport", {"序号", "选择", "关键词", "类型", "添加时间"},
                         WatchKeywordColumn, 3, GrpTRzCheckList);
    watchLayout->addWidget(MyGuanZReport);
    // PanelButtonRow writes each new button into RzBTN_All, RzBTN_GZ and RzBTN_Most through their
    // addresses.
    watchLayout->addLayout(PanelButtonRow(
        GrpTRzCheckList, {{&RzBTN_All, "RzBTN_All", "全选", [this] { act_SelectAllExecute(); }},
                          {&RzBTN_GZ, "RzBTN_GZ", "取消关注", [this] { act_CancelExecute(); }},
                          {&RzBTN_Most, "RzBTN_Most", "更多", [this] { act_MostExecute(); }}}));
    left->addWidget(GrpTRzCheckList, 4);

    // Each browser under its caption, with "更多..." at the caption's right.
    const auto captionRow = [this, right](const char* caption, QLabel*& more, const char* name) {
        auto* row = new QHBoxLayout;
        row->addWidget(new QLabel(ToQString(caption), this));
        row->addStretch(1);
        more = NamedLink(name, "更多...", this);
        row->addWidget(more);
        right->addLayout(row);
    };
    captionRow("前沿科技：", newsMoreRzLabel, "newsMoreRzLabel");
    sKJDTWebBrowser = new WebBrowser(this);
    sKJDTWebBrowser->setObjectName(QStringLiteral("sKJDTWebBrowser"));
    right->addWidget(sKJDTWebBrowser, 1);
    captionRow("操作说明：", helpMoreRzLabel, "helpMoreRzLabel");
    HomeHelpWebBrowser = new WebBrowser(this);
    HomeHelpWebBrowser->setObjectName(QStringLiteral("HomeHelpWebBrowser"));
    right->addWidget(HomeHelpWebBrowser, 1);

    connect(RZ_BTN_DB, &QPushButton::clicked, this,
            SafeSlot("RZ_BTN_DB", [this] { RZ_BTN_DBClick(); }));
    connect(MyGuanZReport, &QTableWidget::cellDoubleClicked, this,
            SafeSlot("MyGuanZReport", [this](int row, int) { MyGuanZReportDblClickCell(row); }));
}

// Each call takes the next ticket of loads.started, so a grid's newest load always has the highest
// ticket. ListsLoading reads the grid as busy until answered reaches that ticket.
void HomePanels::StartListLoad(ListLoads& loads, std::function<std::string()> request,
                               std::function<void(const std::string& reply)> fill,
                               std::function<void()> answered) {
    const unsigned ticket = ++loads.started;
    // Held weakly, so a pending answer does not keep alive_ in being. The reference to loads is
    // touched only after lock() shows the panels still exist.
    std::weak_ptr<int> alive = alive_;
    auto thread = TThread::CreateSuspended<ListRequest>(std::move(request));
    // Runs on the UI thread. A window gone since, or a newer load of the same
    // grid, takes nothing from this answer.
    thread->OnTerminate = [alive, &loads, ticket, fill = std::move(fill),
                           answered = std::move(answered)](TThread& sender) {
        // Example: load A gets ticket 1 and load B ticket 2. A answers first, finds started at 2,
        // and returns without filling or calling its answered, so answered stays 0 and the grid
        // reads as loading until B sets it to 2.
        if (!alive.lock() || ticket != loads.started)
            return;
        loads.answered = ticket;
        const auto& done = static_cast<const ListRequest&>(sender);
        // Checked in this order: the request's own exception, shown in a message box; then a fatal
        // exception of the thread, only traced; otherwise the fill, whose exceptions are also
        // shown.
        if (done.Error)
            ShowLoadError(*done.Error);
        else if (!sender.FatalException().empty())
            ReportStatus(StatusKind::Trace, "home list load: " + sender.FatalException());
        else
            RunShowingError([&] { fill(done.Reply); });
        // Runs after a shown or traced failure as well as after a fill.
        if (answered)
            answered();
    };
    // The thread object deletes itself once OnTerminate has run, and its destructor lowers
    // listLoadsOut.
    thread->SetFreeOnTerminate(true);
    // If starting throws, the ticket is marked answered at once so ListsLoading does not stay
    // true; in this case the answered callback is not called.
    try {
        thread->Start();
    } catch (const std::exception& e) {
        loads.answered = ticket;
        ShowLoadError(e.what());
    }
}

// Only the newest ticket of each grid is compared, so an older load that will be dropped never
// counts as pending.
bool HomePanels::ListsLoading() const {
    return updatesLoads_.answered != updatesLoads_.started ||
           watchLoads_.answered != watchLoads_.started;
}

// Shared by every HomePanels, and it includes loads of panels already destroyed.
int HomePanels::ListLoadsOut() {
    return listLoadsOut;
}

void HomePanels::LoadDatabaseUpdates(std::function<void()> answered) {
    // Copied now, so the load keeps the setting it started with even if ShowAllUpdates changes
    // before the answer comes.
    const bool showAll = ShowAllUpdates;
    StartListLoad(
        updatesLoads_, [] { return RequestDatabaseUpdates(); },
        [this, showAll](const std::string& reply) {
            const std::vector<DatabaseUpdateRow> rows = DatabaseUpdateRows(reply, showAll);
            // Repainting is switched off while the rows are rebuilt, then switched back on after
            // the last row.
            StrGridDB->setUpdatesEnabled(false);
            StrGridDB->setRowCount(0);
            for (const DatabaseUpdateRow& row : rows) {
                const int at = StrGridDB->rowCount();
                StrGridDB->insertRow(at);
                int column = 0;
                // Fills columns 0 to 4 in the header order: number, name, total, updated amount
                // and date.
                for (const std::string* cell :
                     {&row.Number, &row.Name, &row.Total, &row.Updated, &row.Date})
                    StrGridDB->setItem(at, column++, Centred(*cell));
            }
            StrGridDB->setUpdatesEnabled(true);
        },
        std::move(answered));
}

void HomePanels::LoadWatchKeywords(std::function<void()> answered) {
    // Read on the UI thread and captured by value, so the worker never reads SysUserInfoRec.
    const int uid = SysUserInfoRec.Get().uid;
    StartListLoad(
        watchLoads_, [uid] { return RequestWatchKeywords(uid); },
        [this](const std::string& reply) {
            const std::vector<WatchKeywordRow> rows = WatchKeywordRows(reply, Now());
            MyGuanZReport->setUpdatesEnabled(false);
            MyGuanZReport->setRowCount(0);
            for (const WatchKeywordRow& row : rows) {
                const int at = MyGuanZReport->rowCount();
                MyGuanZReport->insertRow(at);
                // The row is kept with no items at all, so its first cell is blank;
                // RemoveEmptyWatchRows (RemoveBlankRows) deletes it later.
                if (row.Number.empty())
                    continue; // an empty row, removed with the other blank rows
                MyGuanZReport->setItem(at, 0, Centred(row.Number));
                // A tick box with no text, starting unticked; act_SelectAllExecute and
                // act_CancelExecute read it.
                auto* pick = Centred("");
                pick->setFlags(pick->flags() | Qt::ItemIsUserCheckable);
                pick->setCheckState(Qt::Unchecked);
                MyGuanZReport->setItem(at, WatchPickColumn, pick);
                MyGuanZReport->setItem(at, WatchKeywordColumn, Centred(row.Keyword));
                MyGuanZReport->setItem(at, WatchTypeColumn, Centred(row.Type));
                MyGuanZReport->setItem(at, 4, Centred(row.Added));
            }
            MyGuanZReport->setUpdatesEnabled(true);
        },
        std::move(answered));
}

void HomePanels::RemoveEmptyWatchRows() {
    RemoveBlankRows(MyGuanZReport);
}

void HomePanels::RZ_BTN_DBClick() {
    // The flag stays set for later loads as well. Once this answer is filled, rows whose first
    // cell is blank are removed.
    ShowAllUpdates = true;
    LoadDatabaseUpdates([this] { RemoveBlankRows(StrGridDB); });
}

void HomePanels::ShowHelpPage() {
    HomeHelpWebBrowser->Navigate(SiteAddress("/home_help.htm"));
}

void HomePanels::ShowNewsPage() {
    sKJDTWebBrowser->Navigate(NewsAddress() + "home_newslist.aspx");
}

void HomePanels::act_SelectAllExecute() {
    // Rows without a tick item, such as blank rows, are passed over.
    for (int row = 0; row < MyGuanZReport->rowCount(); ++row)
        if (QTableWidgetItem* pick = MyGuanZReport->item(row, WatchPickColumn))
            pick->setCheckState(Qt::Checked);
}

void HomePanels::act_CancelExecute() {
    bool anyTicked = false;
    // An exception stops the loop and shows its text; deletions made before it stand.
    RunShowingError([this, &anyTicked] {
        for (int row = 0; row < MyGuanZReport->rowCount(); ++row) {
            QTableWidgetItem* pick = MyGuanZReport->item(row, WatchPickColumn);
            const std::string text = CellText(MyGuanZReport, row, WatchKeywordColumn);
            // Only ticked rows that have a keyword are deleted.
            if (!pick || pick->checkState() != Qt::Checked || text.empty())
                continue;
            anyTicked = true;
            const WatchKind* kind =
                WatchKindOfCaption(CellText(MyGuanZReport, row, WatchTypeColumn));
            // A deletion counts only when the reply is exactly "1". The tick cell is then replaced
            // by a centred cell with no tick box, so the row cannot be ticked again before the
            // reload.
            if (kind && DeleteWatchEntry(kind->Digit, text, SysUserInfoRec.Get().uid) == "1")
                MyGuanZReport->setItem(row, WatchPickColumn, Centred(""));
        }
    });
    // Reloads once if any row was ticked, even when every deletion failed or an error stopped the
    // loop.
    if (anyTicked)
        LoadWatchKeywords();
}

void HomePanels::act_MostExecute() {
    // An empty caption and text open the watch page without an entry.
    if (openWatchPage_)
        openWatchPage_("", "");
}

void HomePanels::MyGuanZReportDblClickCell(int row) {
    const std::string caption = CellText(MyGuanZReport, row, WatchTypeColumn);
    const std::string text = CellText(MyGuanZReport, row, WatchKeywordColumn);
    // Only a row whose type caption is a known kind and which has a keyword opens that entry's
    // page.
    if (!WatchKindOfCaption(caption) || text.empty() || !openWatchPage_)
        return;
    openWatchPage_(caption, text);
}

} // namespace korim
