#pragma once
#include <QStyledItemDelegate>

namespace grid {

class DataGrid;

// Paints each cell in the colours its grid decides (style sheet, then the grid's colouring hook).
class GridDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    explicit GridDelegate(DataGrid* grid);
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    // The option a cell is painted with.
    void cellOption(QStyleOptionViewItem* option, const QModelIndex& index) const { initStyleOption(option, index); }

private:
    DataGrid* m_grid;
};

} // namespace grid
