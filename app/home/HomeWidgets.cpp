/*
 * Shared helpers for the home and watch pages: reading grid text, setting up and sizing grids,
 * removing blank rows, showing load errors, and building rows of wired buttons. DescButtonStrip
 * places its three buttons by hand, in thirds of its width, with no layout, and resizeEvent reruns
 * the placement after every size change.
 */
#include "app/home/HomeWidgets.h"

#include "app/widgets/DialogWidgets.h"
#include "platform/Text.h"
#include "platform/UserPrompts.h"
#include "platform/gui/ExceptionSafe.h"
#include "platform/gui/QtText.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QScrollBar>
#include <QStringList>
#include <QTableWidget>

#include <algorithm>
#include <cmath>
#include <exception>

namespace korim {

std::string CellText(const QTableWidget* grid, int row, int column) {
    const QTableWidgetItem* item = grid->item(row, column);
    return item ? Trim(FromQString(item->text())) : std::string();
}

// Rows are a fixed 20 px, so the minimum height below can be computed before any rows exist.
void SetUpHomeGrid(QTableWidget* grid, const QStringList& headers, int textColumn, int rows) {
    // Compact rows: the home page shows several grids at once.
    constexpr int RowHeight = 20;
    grid->setColumnCount(static_cast<int>(headers.size()));
    grid->setHorizontalHeaderLabels(headers);
    grid->verticalHeader()->hide();
    grid->verticalHeader()->setDefaultSectionSize(RowHeight);
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    QHeaderView* header = grid->horizontalHeader();
    header->setSectionResizeMode(QHeaderView::ResizeToContents);
    int scrollBar = 0;
    if (textColumn >= 0) {
        header->setSectionResizeMode(textColumn, QHeaderView::Stretch);
        grid->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    } else {
        header->setStretchLastSection(true);
        grid->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
        // Only this case reserves room for a sideways scroll bar, since with a stretched text
        // column it is turned off.
        scrollBar = grid->horizontalScrollBar()->sizeHint().height();
    }
    // Example: a 24 px header, 4 rows, a 16 px scroll bar and a 1 px frame give 24 + 80 + 16 + 2 =
    // 122 px.
    grid->setMinimumHeight(header->sizeHint().height() + rows * RowHeight + scrollBar +
                           2 * grid->frameWidth());
    // As tall as its rows ask (not a fixed guess), so the page gives the room
    // to the grids that have rows to show.
    grid->setSizeAdjustPolicy(QAbstractScrollArea::AdjustToContents);
}

void RemoveBlankRows(QTableWidget* grid) {
    // Works from the last row upward, so removing a row does not shift rows still to be checked.
    for (int row = grid->rowCount() - 1; row >= 0; --row)
        if (CellText(grid, row, 0).empty())
            grid->removeRow(row);
}

// Only std::exception is caught; any other exception passes on to the caller.
void RunShowingError(const std::function<void()>& load) {
    try {
        load();
    } catch (const std::exception& e) {
        MessagePrompt box;
        box.Icon = PromptIcon::Error;
        box.Text = e.what();
        ShowMessage(box);
    }
}

QHBoxLayout* PanelButtonRow(QWidget* parent, std::initializer_list<PanelButton> buttons) {
    auto* row = new QHBoxLayout;
    row->addStretch(1);
    for (const PanelButton& entry : buttons) {
        QPushButton* button = NamedButton(entry.name, entry.caption, parent);
        // The button is the connection's context, so the connection ends when the button is
        // destroyed; onClick is copied into the slot.
        QObject::connect(button, &QPushButton::clicked, button,
                         SafeSlot(entry.name, [onClick = entry.onClick] { onClick(); }));
        row->addWidget(button);
        *entry.kept = button;
    }
    return row;
}

DescButtonStrip::DescButtonStrip(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("descBtnRzPanel"));
    toCXRzBtn = NamedButton("toCXRzBtn", "创新报告(&R)", this);
    toLWRzBtn = NamedButton("toLWRzBtn", "相似论文(&S)", this);
    toKJRzBtn = NamedButton("toKJRzBtn", "辅助查新(&C)", this);
    // Each button is sized to its hint first, so the widths and heights read here are real before
    // any layout. The strip is 8 px taller than its tallest button and at least as wide as the
    // three side by side.
    int height = 0;
    for (QPushButton* button : {toCXRzBtn, toLWRzBtn, toKJRzBtn}) {
        button->resize(button->sizeHint());
        height = std::max(height, button->height());
    }
    setFixedHeight(height + 8);
    setMinimumWidth(toCXRzBtn->width() + toLWRzBtn->width() + toKJRzBtn->width());
}

void DescButtonStrip::descBtnRzPanelResize() {
    const double w = width();
    const double b = toCXRzBtn->width();
    const auto place = [this](QPushButton* button, double left) {
        // Centred vertically in the strip, and the left edge rounded up.
        button->move(static_cast<int>(std::ceil(left)), (height() - button->height()) / 2);
    };
    // Example: with w = 600 and every button 100 wide, the lefts are 600/6 - 50 = 50, (600 -
    // 100)/2 = 250 and 500 - 50 = 450.
    place(toCXRzBtn, w / 6 - b / 2);
    // The middle button is centred by the first one's width, as the three
    // have one width.
    place(toLWRzBtn, (w - b) / 2);
    place(toKJRzBtn, 5 * w / 6 - toKJRzBtn->width() / 2.0);
}

void DescButtonStrip::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    descBtnRzPanelResize();
}

} // namespace korim
