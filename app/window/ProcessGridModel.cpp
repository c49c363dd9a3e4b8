/*
 * Presents a TProcessGrid as a Qt table model, holding it by reference. Grid row 0 supplies the
 * column headers, and grid rows from 1 on become model rows from 0, so every lookup adds one.
 * Cells show their text with markup stripped and their picture as an icon, with column 2 centred
 * in red. The model keeps no copy of the grid, so Reload must run after the grid changes.
 */
#include "app/window/ProcessGridModel.h"

#include "app/widgets/Artwork.h"
#include "common/mainwindow/ProcessGrid.h"
#include "platform/gui/QtText.h"

#include <QColor>
#include <QRegularExpression>

namespace korim {

namespace {

// Cells may carry link markup ("<a>【预览】</a>"); the grid shows its text.
QString CellText(const std::string& cell) {
    // Static, so the pattern is compiled once. Every tag is removed, so "<a>【预览】</a>" shows as
    // "【预览】".
    static const QRegularExpression tags(QStringLiteral("<[^>]*>"));
    return ToQString(cell).remove(tags).trimmed();
}

} // namespace

ProcessGridModel::ProcessGridModel(const TProcessGrid& grid, QObject* parent)
    : QAbstractTableModel(parent), grid_(grid) {}

int ProcessGridModel::rowCount(const QModelIndex& parent) const {
    // A grid holding only its header row, or no rows at all, gives 0; the max keeps an empty grid
    // from yielding -1.
    return parent.isValid() ? 0 : std::max(grid_.RowCount() - 1, 0);
}

int ProcessGridModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : TProcessGrid::ColCount;
}

QVariant ProcessGridModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid())
        return {};
    const int row = index.row() + 1;
    switch (role) {
    case Qt::DisplayRole:
        return CellText(grid_.Cell(index.column(), row));
    case Qt::DecorationRole: {
        const int picture = grid_.Picture(index.column(), row);
        if (picture == TProcessGrid::NoPicture)
            return {};
        return GridPicture(picture);
    }
    // The action column: centred, in the links' red.
    case Qt::ForegroundRole:
        return index.column() == 2 ? QVariant(QColor(255, 117, 117)) : QVariant();
    case Qt::TextAlignmentRole:
        return index.column() == 2 ? QVariant(Qt::AlignCenter) : QVariant();
    default:
        return {};
    }
}

QVariant ProcessGridModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QAbstractTableModel::headerData(section, orientation, role);
    return CellText(grid_.Cell(section, 0));
}

void ProcessGridModel::Reload() {
    // An empty reset makes attached views drop what they hold and query the counts and cells
    // again.
    beginResetModel();
    endResetModel();
}

} // namespace korim
