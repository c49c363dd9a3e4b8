#pragma once
// What the home page's panels and the watch page both build with: the text
// of a grid cell, the removal of blank rows, loads that show their error,
// and the row of buttons of a panel, each wired to what it does.
#include <QStringList>
#include <QWidget>

#include <functional>
#include <initializer_list>
#include <string>

class QHBoxLayout;
class QPushButton;
class QTableWidget;

namespace korim {

// The trimmed text of a cell; "" for a cell without an item.
std::string CellText(const QTableWidget* grid, int row, int column);

// A grid of the home page: its headers, compact rows, no editing, whole rows
// selected. The text column takes the width the others leave, every other
// column is as wide as its widest text; with no text column (-1) every
// column shows whole and the last takes the rest, the grid scrolling sideways
// when it must. It is never so low that fewer than `rows` rows show.
void SetUpHomeGrid(QTableWidget* grid, const QStringList& headers, int textColumn, int rows);

// Deletes, from the last row up, every row whose first cell is blank.
void RemoveBlankRows(QTableWidget* grid);

// Runs a load of the home page or the watch page: an error is shown in a
// message box with its text, and what was loaded stays.
void RunShowingError(const std::function<void()>& load);

// A button of a panel's row: where it is kept, its name and caption, and
// what a click does.
struct PanelButton {
    QPushButton** kept;
    const char* name;
    const char* caption;
    std::function<void()> onClick;
};

// The buttons in a row pushed to the right, each named and wired to its
// click under its name (an exception of the click is caught and traced).
QHBoxLayout* PanelButtonRow(QWidget* parent, std::initializer_list<PanelButton> buttons);

// The strip below the home page's descriptions with their three page buttons,
// "创新报告(&R)", "相似论文(&S)" and "辅助查新(&C)", each centred in its third.
class DescButtonStrip : public QWidget {
public:
    explicit DescButtonStrip(QWidget* parent = nullptr);

    // With w the strip's width and b that of toCXRzBtn: toCXRzBtn at
    // w/6 - b/2, toLWRzBtn at (w - b)/2 and toKJRzBtn at 5w/6 less half its
    // own width, each rounded up.
    void descBtnRzPanelResize();

    QPushButton* toCXRzBtn;
    QPushButton* toLWRzBtn;
    QPushButton* toKJRzBtn;

protected:
    void resizeEvent(QResizeEvent* event) override;
};

} // namespace korim
