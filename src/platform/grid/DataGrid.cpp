/*
 * Keeps a table view and a query's cursor on the same row, and decides the colours of the data
 * cells. After a model reset the column settings are applied and the view then moves to the
 * query's row; when the current row changes in the view, the query is sent there instead. A flag
 * marks the first direction so that it does not set off the second. Colours are worked out at
 * paint time from the style, the current row and the focus, so a change to one of these must
 * repaint the viewport.
 */
#include "DataGrid.h"

#include "GridDelegate.h"
#include "QueryModel.h"

#include "db/Query.h"
#include "ui/Guard.h"

#include <QHeaderView>
#include <QMouseEvent>

namespace grid {

namespace {
QString rgb(const QColor& c) { return QStringLiteral("rgb(%1,%2,%3)").arg(c.red()).arg(c.green()).arg(c.blue()); }
} // namespace

DataGrid::DataGrid(QWidget* parent) : QTableView(parent), m_model(new QueryModel(this)), m_style(GridStyle::repositoryDefault())
{
    setModel(m_model);
    // checkBoxRect casts the item delegate to GridDelegate unchecked, so a replacement must derive
    // from that class.
    setItemDelegate(new GridDelegate(this));
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setWordWrap(false);
    setShowGrid(true);

    QHeaderView* titles = horizontalHeader();
    QFont bold = titles->font();
    bold.setBold(true);
    titles->setFont(bold);
    titles->setSectionsClickable(true);
    titles->setHighlightSections(false);
    titles->setSortIndicatorShown(false);
    verticalHeader()->setFixedWidth(12);
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
    applyHeaderStyle();

    connect(titles, &QHeaderView::sectionClicked, this,
            [this](int column) { emit titleClicked(column, m_model->fieldNameOf(column)); });
    // Columns come first because followQuery looks for a visible one to make current.
    connect(m_model, &QAbstractItemModel::modelReset, this, [this] {
        applyColumns();
        followQuery();
    });
    connect(m_model, &QueryModel::columnsChanged, this, &DataGrid::applyColumns);
}

void DataGrid::setQuery(db::Query* query) { m_model->setQuery(query); }

db::Query* DataGrid::query() const { return m_model->query(); }

void DataGrid::followQuery()
{
    db::Query* q = query();
    m_following = true;
    // The record number serves directly as a zero-based row; one past the model's last row clears
    // the current cell.
    if (q && q->isOpen() && !q->isEmpty() && q->recNo() < m_model->rowCount()) {
        int column = 0;
        // With columns 0 and 1 hidden this stops at 2; with all of three hidden it runs to 3, and
        // qMin brings it back to 2.
        while (column < m_model->columnCount() && isColumnHidden(column))
            ++column;
        setCurrentIndex(m_model->index(q->recNo(), qMin(column, m_model->columnCount() - 1)));
    } else {
        setCurrentIndex(QModelIndex());
    }
    m_following = false;
    viewport()->update();
}

void DataGrid::currentChanged(const QModelIndex& current, const QModelIndex& previous)
{
    QTableView::currentChanged(current, previous);
    if (current.row() != previous.row())
        viewport()->update();
    db::Query* q = query();
    // An equal row means the query is already there, for example after a move to another column,
    // so it is not repositioned.
    if (m_following || !q || !q->isOpen() || !current.isValid() || current.row() == q->recNo())
        return;
    ui::guarded(this, [&] { q->gotoBookmark(current.row()); });
}

void DataGrid::setGridStyle(const GridStyle& style)
{
    m_style = style;
    applyHeaderStyle();
    viewport()->update();
}

void DataGrid::setCellDrawHook(CellDrawHook hook)
{
    m_hook = std::move(hook);
    viewport()->update();
}

CellColors DataGrid::cellColors(int row, int column) const
{
    CellDrawInfo info;
    info.row = row;
    info.column = column;
    info.selected = currentIndex().isValid() && currentIndex().row() == row;
    info.focused = hasFocus();
    info.model = m_model;
    CellColors c;
    if (info.selected) {
        c.background = info.focused ? m_style.selection : m_style.inactiveSelection;
        c.text = info.focused ? m_style.selectionText : m_style.inactiveSelectionText;
    } else {
        c.background = m_style.rowBackground(row);
        c.text = m_style.contentText;
    }
    // Running last, the hook can override the selection colours as well as the row's own.
    if (m_hook)
        m_hook(info, c);
    return c;
}

QRect DataGrid::checkBoxRect(int row, int column) const
{
    const QModelIndex index = m_model->index(row, column);
    if (!index.isValid() || !(m_model->flags(index) & Qt::ItemIsUserCheckable))
        return {};
    // Built from the same option the delegate paints with, so the rectangle matches the box as the
    // style draws it.
    QStyleOptionViewItem option;
    initViewItemOption(&option);
    option.rect = visualRect(index);
    static_cast<GridDelegate*>(itemDelegate())->cellOption(&option, index);
    return style()->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &option, this);
}

void DataGrid::setAutoWidth(bool on)
{
    m_autoWidth = on;
    applyColumns();
}

void DataGrid::applyColumns()
{
    QHeaderView* titles = horizontalHeader();
    for (int i = 0; i < m_model->columnCount(); ++i) {
        const GridColumn& c = m_model->column(i);
        setColumnHidden(i, !c.visible);
        if (m_autoWidth) {
            titles->setSectionResizeMode(i, c.width > 0 ? QHeaderView::Fixed : QHeaderView::Stretch);
        } else {
            titles->setSectionResizeMode(i, QHeaderView::Interactive);
            if (c.width <= 0)
                resizeColumnToContents(i);
        }
        if (c.width > 0)
            setColumnWidth(i, c.width);
        // The minimum is checked last and so wins: width 60 with minWidth 80 ends at 80.
        if (c.minWidth > 0 && columnWidth(i) < c.minWidth)
            setColumnWidth(i, c.minWidth);
    }
}

void DataGrid::applyHeaderStyle()
{
    horizontalHeader()->setStyleSheet(QStringLiteral("QHeaderView::section { background-color: %1; color: %2; font-weight: bold;"
                                                     " border: 1px solid rgb(160,160,160); padding: 2px; }")
                                          .arg(rgb(m_style.header), rgb(m_style.headerText)));
    verticalHeader()->setStyleSheet(
        QStringLiteral("QHeaderView::section { background-color: %1; border: 1px solid rgb(160,160,160); }")
            .arg(rgb(m_style.indicator)));
}

void DataGrid::mouseDoubleClickEvent(QMouseEvent* event)
{
    // No cell is required, so a double click on the empty space below the rows is reported too.
    QTableView::mouseDoubleClickEvent(event);
    emit dblClicked();
}

// Focus can recolour the entire selected row, not just the current cell, hence the full repaint.
void DataGrid::focusInEvent(QFocusEvent* event)
{
    QTableView::focusInEvent(event);
    viewport()->update();
}

void DataGrid::focusOutEvent(QFocusEvent* event)
{
    QTableView::focusOutEvent(event);
    viewport()->update();
}

} // namespace grid
