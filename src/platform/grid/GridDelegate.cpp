/*
 * Paints a cell by writing the grid's colours into the style option and leaving the drawing to the
 * widget's style.
 */
#include "GridDelegate.h"

#include "CellDraw.h"
#include "DataGrid.h"

#include <QApplication>
#include <QPainter>
#include <QStyle>

namespace grid {

GridDelegate::GridDelegate(DataGrid* grid) : QStyledItemDelegate(grid), m_grid(grid) {}

void GridDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    QStyleOptionViewItem o(option);
    initStyleOption(&o, index);
    const CellColors c = m_grid->cellColors(index.row(), index.column());
    painter->fillRect(o.rect, c.background);
    o.backgroundBrush = QBrush(c.background);
    o.palette.setColor(QPalette::Text, c.text);
    // Both text roles get the same colour, so the style's selected state cannot change what
    // cellColors decided.
    o.palette.setColor(QPalette::HighlightedText, c.text);
    o.palette.setColor(QPalette::Highlight, c.background);
    // Without this the style could mark the current cell apart from its row.
    o.state &= ~QStyle::State_HasFocus;
    const QWidget* w = o.widget;
    QStyle* style = w ? w->style() : QApplication::style();
    style->drawControl(QStyle::CE_ItemViewItem, &o, painter, w);
}

} // namespace grid
