#include "app/home/HomeWidgets.h"

#include "app/window/DialogWidgets.h"
#include "platform/Text.h"
#include "platform/UserPrompts.h"
#include "platform/gui/ExceptionSafe.h"
#include "platform/gui/QtText.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QTableWidget>

#include <exception>

namespace korim {

std::string CellText(const QTableWidget* grid, int row, int column) {
    const QTableWidgetItem* item = grid->item(row, column);
    return item ? Trim(FromQString(item->text())) : std::string();
}

void RemoveBlankRows(QTableWidget* grid) {
    for (int row = grid->rowCount() - 1; row >= 0; --row)
        if (CellText(grid, row, 0).empty())
            grid->removeRow(row);
}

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
        QObject::connect(button, &QPushButton::clicked, button,
                         SafeSlot(entry.name, [onClick = entry.onClick] { onClick(); }));
        row->addWidget(button);
        *entry.kept = button;
    }
    return row;
}

} // namespace korim
