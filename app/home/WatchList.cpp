/*
 * Fills one three-column grid per watch kind with the account's watch entries, and lets the user
 * tick, untick and delete them. act_MyReportExecute empties every grid, LoadWatchPage packs the
 * entries into cells from left to right, and FitWatchPanels trims blank rows, hides kinds with no
 * entries and sizes each grid to its rows. Ticking a box records the cell ticked last as the pick
 * (kind caption, row, column). A double click in any grid opens that pick's attention page through
 * the ReportViewer callback and then clears the pick. Fills and bulk changes run with the grid's
 * signals blocked, so they never move the pick.
 */
#include "app/home/WatchList.h"

#include "app/home/HomeWidgets.h"
#include "app/home/ReportViewer.h"
#include "app/widgets/DialogWidgets.h"
#include "common/settings/UserInfo.h"
#include "platform/gui/ExceptionSafe.h"
#include "platform/gui/QtText.h"

#include <QGroupBox>
#include <QHeaderView>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTableWidget>
#include <QVBoxLayout>

namespace korim {

namespace {

constexpr int WatchColumns = 3;

// Cells can be ticked but cannot be selected or edited, and they start unticked.
QTableWidgetItem* WatchCell(const std::string& text) {
    auto* item = new QTableWidgetItem(ToQString(text));
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
    item->setCheckState(Qt::Unchecked);
    return item;
}

} // namespace

WatchList::WatchList(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("WatchList"));
    auto* layout = new QVBoxLayout(this);
    RzGBOX = new QGroupBox(ToQString("我的关注"), this);
    RzGBOX->setObjectName(QStringLiteral("RzGBOX"));
    auto* boxLayout = new QVBoxLayout(RzGBOX);
    boxLayout->addLayout(PanelButtonRow(
        RzGBOX, {{&RzBTN_All1, "RzBTN_All1", "全选", [this] { act_SelectAll1Execute(); }},
                 {&RzBTN_UnAll1, "RzBTN_UnAll1", "全不选", [this] { act_UnSelectAllExecute(); }},
                 {&RzBTN_GZ1, "RzBTN_GZ1", "取消关注", [this] { act_CancelGZExecute(); }}}));

    SBox_Mother = new QScrollArea(RzGBOX);
    SBox_Mother->setObjectName(QStringLiteral("SBox_Mother"));
    SBox_Mother->setWidgetResizable(true);
    auto* inner = new QWidget;
    auto* innerLayout = new QVBoxLayout(inner);
    for (int k = 0; k < WatchKindCount; ++k) {
        const WatchKind& kind = WatchKinds()[static_cast<size_t>(k)];
        auto* panel = new QGroupBox(ToQString(kind.GroupCaption), inner);
        panel->setObjectName(QStringLiteral("rzpnl_%1").arg(k));
        auto* panelLayout = new QVBoxLayout(panel);
        auto* grid = new QTableWidget(0, WatchColumns, panel);
        grid->setObjectName(QStringLiteral("AdvStrGrid_%1").arg(k));
        grid->horizontalHeader()->hide();
        grid->verticalHeader()->hide();
        grid->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
        grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
        panelLayout->addWidget(grid);
        innerLayout->addWidget(panel);
        KindPanels[static_cast<size_t>(k)] = panel;
        KindGrids[static_cast<size_t>(k)] = grid;
        // This fires for any change to a cell's data, including a tick. Code that changes cells
        // itself blocks the grid's signals first, so only the user's ticks reach CheckBoxClick.
        connect(grid, &QTableWidget::itemChanged, this,
                SafeSlot("AdvStrGrid_CheckBoxClick", [this, k](QTableWidgetItem* item) {
                    CheckBoxClick(k, item->row(), item->column());
                }));
        // The double-clicked cell is ignored: what opens is the cell ticked last.
        connect(grid, &QTableWidget::cellDoubleClicked, this,
                SafeSlot("AdvStrGrid_DblClick", [this](int, int) { OpenTickedWatchDetail(); }));
    }
    innerLayout->addStretch(1);
    SBox_Mother->setWidget(inner);
    boxLayout->addWidget(SBox_Mother, 1);
    layout->addWidget(RzGBOX, 1);
}

void WatchList::act_MyReportExecute() {
    for (QTableWidget* grid : KindGrids) {
        const QSignalBlocker quiet(grid);
        grid->setRowCount(0);
        grid->setColumnCount(WatchColumns);
    }
    for (QGroupBox* panel : KindPanels)
        panel->show();
    LoadWatchPage();
    FitWatchPanels();
    SBox_Mother->verticalScrollBar()->setValue(0);
}

void WatchList::LoadWatchPage() {
    RunShowingError([this] {
        const WatchPageEntries entries =
            WatchPageEntriesOf(RequestWatchKeywords(SysUserInfoRec.Get().uid));
        for (size_t k = 0; k < entries.size(); ++k) {
            QTableWidget* grid = KindGrids[k];
            const QSignalBlocker quiet(grid);
            // Each entry goes into the first cell after the n non-empty cells, at row n / 3 and
            // column n % 3. For example, with 4 filled cells and one row, row 4 / 3 = 1 does not
            // exist yet, so the grid grows to 2 rows and the entry lands in row 1, column 1. The
            // count assumes the filled cells are packed from the first one.
            for (const std::string& text : entries[k]) {
                int n = 0;
                for (int row = 0; row < grid->rowCount(); ++row)
                    for (int column = 0; column < WatchColumns; ++column)
                        n += CellText(grid, row, column).empty() ? 0 : 1;
                if (n / WatchColumns >= grid->rowCount())
                    grid->setRowCount(n / WatchColumns + 1);
                grid->setItem(n / WatchColumns, n % WatchColumns, WatchCell(text));
            }
        }
    });
}

void WatchList::FitWatchPanels() {
    for (size_t k = 0; k < KindGrids.size(); ++k) {
        QTableWidget* grid = KindGrids[k];
        RemoveBlankRows(grid);
        KindPanels[k]->setVisible(grid->rowCount() > 0);
        const int rowHeight = grid->verticalHeader()->defaultSectionSize();
        // The height holds every row, one more row height and 5 pixels. With 2 rows of 30 pixels
        // it is 2 * 30 + 30 + 5 = 95. A grid with no rows keeps rowHeight + 5, but its panel is
        // hidden.
        grid->setFixedHeight(grid->rowCount() * rowHeight + rowHeight + 5);
    }
}

void WatchList::SetAllTicks(bool on) {
    for (QTableWidget* grid : KindGrids) {
        // Blocking signals keeps these ticks from reaching CheckBoxClick and changing the pick.
        // Cells without an item are skipped.
        const QSignalBlocker quiet(grid);
        for (int column = 0; column < grid->columnCount(); ++column)
            for (int row = 0; row < grid->rowCount(); ++row)
                if (QTableWidgetItem* item = grid->item(row, column))
                    item->setCheckState(on ? Qt::Checked : Qt::Unchecked);
    }
}

void WatchList::act_SelectAll1Execute() {
    SetAllTicks(true);
}

void WatchList::act_UnSelectAllExecute() {
    SetAllTicks(false);
}

void WatchList::act_CancelGZExecute() {
    RunShowingError([this] {
        for (size_t k = 0; k < KindGrids.size(); ++k) {
            if (KindPanels[k]->isHidden())
                continue;
            QTableWidget* grid = KindGrids[k];
            const QSignalBlocker quiet(grid);
            for (int row = 0; row < grid->rowCount(); ++row) {
                for (int column = 0; column < grid->columnCount(); ++column) {
                    QTableWidgetItem* item = grid->item(row, column);
                    const std::string text = CellText(grid, row, column);
                    // Only ticked cells that have text are sent for deletion. A cell is cleared
                    // only when the service answers "1"; any other answer leaves its entry and
                    // tick in place.
                    if (!item || item->checkState() != Qt::Checked || text.empty())
                        continue;
                    // An emptied cell stays a gap until the page is opened again.
                    if (DeleteWatchEntry(WatchKinds()[k].Digit, text, SysUserInfoRec.Get().uid) ==
                        "1")
                        grid->setItem(row, column, new QTableWidgetItem);
                }
            }
        }
    });
}

void WatchList::CheckBoxClick(int kindIndex, int row, int column) {
    const QTableWidgetItem* item = KindGrids[static_cast<size_t>(kindIndex)]->item(row, column);
    // Unticking returns here and leaves the pick as it was, so the pick stays the cell ticked
    // last, even if it has been unticked since.
    if (!item || item->checkState() != Qt::Checked)
        return;
    WatchPickCol = column;
    WatchPickRow = row;
    WatchPickKind = WatchKinds()[static_cast<size_t>(kindIndex)].Caption;
}

void WatchList::OpenTickedWatchDetail() {
    if (WatchPickCol == -1 || WatchPickRow == -1)
        return;
    const WatchKind* kind = WatchKindOfCaption(WatchPickKind);
    if (kind) {
        // The pointer difference from the start of WatchKinds() gives the kind's index, which is
        // also its grid's index. The cell text is read now, so a cell emptied by deletion gives an
        // empty text.
        const QTableWidget* grid = KindGrids[static_cast<size_t>(kind - WatchKinds().data())];
        OpenWatchDetail(kind->Caption, CellText(grid, WatchPickRow, WatchPickCol), kind->Digit);
    }
    // The pick is cleared even when no kind has its caption, so the next double click opens
    // nothing until a box is ticked again.
    WatchPickCol = -1;
    WatchPickRow = -1;
}

void WatchList::OpenWatchDetail(const std::string& caption, const std::string& text, char digit) {
    TFMyReport* viewer = ReportViewer ? ReportViewer() : nullptr;
    if (!viewer)
        return;
    // Kinds without an attention page open the viewer on an empty page.
    const std::string address = AttentionAddress(digit, text, SysUserInfoRec.Get().uid);
    // The title joins caption and text with an underscore, as "caption_text". The viewer opens a
    // tab only for a title that has none yet.
    viewer->RequestPage(caption + "_" + text, address.empty() ? "about:blank" : address);
}

} // namespace korim
