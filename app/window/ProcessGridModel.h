#pragma once
// The process grid's rows as a Qt table: row 0 of the core's grid is the
// header, the others are the rows; a cell's picture shows as its icon.
#include <QAbstractTableModel>

namespace korim {

class TProcessGrid;

class ProcessGridModel : public QAbstractTableModel {
public:
    explicit ProcessGridModel(const TProcessGrid& grid, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

    // The grid changed: everything is read again.
    void Reload();

private:
    const TProcessGrid& grid_;
};

} // namespace korim
