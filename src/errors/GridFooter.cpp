/*
 * Keeps a strip of labels in line with the columns of a table view. Row changes in the model lead
 * to refresh, which rewrites the counts and then calls place; changes of column geometry or
 * scrolling lead to place alone, which only moves the labels. Both walk the same list of
 * summaries.
 */
#include "GridFooter.h"

#include "report/DisplayFormat.h"

#include <QHeaderView>
#include <QLabel>
#include <QScrollBar>
#include <QTableView>

GridFooter::GridFooter(QTableView* view, QWidget* parent) : QFrame(parent), m_view(view)
{
    setFrameShape(QFrame::NoFrame);
    setFixedHeight(view->verticalHeader()->defaultSectionSize() + 4);
    // The view must have its model by now: the signals are taken from this model object, so one
    // set on the view later isn't listened to.
    QAbstractItemModel* model = view->model();
    connect(model, &QAbstractItemModel::modelReset, this, &GridFooter::refresh);
    connect(model, &QAbstractItemModel::rowsInserted, this, &GridFooter::refresh);
    connect(model, &QAbstractItemModel::rowsRemoved, this, &GridFooter::refresh);
    connect(model, &QAbstractItemModel::layoutChanged, this, &GridFooter::refresh);
    QHeaderView* titles = view->horizontalHeader();
    connect(titles, &QHeaderView::sectionResized, this, &GridFooter::place);
    connect(titles, &QHeaderView::sectionMoved, this, &GridFooter::place);
    connect(titles, &QHeaderView::geometriesChanged, this, &GridFooter::place);
    connect(view->horizontalScrollBar(), &QScrollBar::valueChanged, this, &GridFooter::place);
}

QString GridFooter::formatCount(qint64 count, const QString& displayFormat)
{
    return report::DisplayFormat(displayFormat).format(QVariant::fromValue<qlonglong>(count));
}

QLabel* GridFooter::addCountSummary(int column, const QString& displayFormat, const QString& objectName)
{
    // The footer is the label's parent and deletes it; the summary list only points to it.
    auto* label = new QLabel(this);
    label->setObjectName(objectName);
    label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    m_summaries.append({column, displayFormat, label});
    // Fills and places the new label at once, without waiting for a signal.
    refresh();
    return label;
}

QString GridFooter::summaryText(int column) const
{
    // With two summaries under one column, the first one added answers.
    for (const Summary& s : m_summaries)
        if (s.column == column)
            return s.label->text();
    return {};
}

void GridFooter::refresh()
{
    const int rows = m_view->model() ? m_view->model()->rowCount() : 0;
    for (const Summary& s : m_summaries)
        s.label->setText(formatCount(rows, s.format));
    place();
}

void GridFooter::place()
{
    // The view's cells start after its frame and its row indicator.
    const int origin = m_view->frameWidth() + (m_view->verticalHeader()->isVisible() ? m_view->verticalHeader()->width() : 0);
    for (const Summary& s : m_summaries) {
        // The column may lie beyond the model's current count, for example after a reset to fewer
        // columns; its label is then hidden but stays in the list.
        const bool shown = s.column < m_view->model()->columnCount() && !m_view->isColumnHidden(s.column);
        s.label->setVisible(shown);
        // The viewport position already takes scrolling into account. With an origin of 31, a
        // column at 100 and 80 wide gets a label from x = 133 that is 76 wide, 2 pixels in from
        // each side.
        if (shown)
            s.label->setGeometry(origin + m_view->columnViewportPosition(s.column) + 2, 0, m_view->columnWidth(s.column) - 4,
                                 height());
    }
}

void GridFooter::resizeEvent(QResizeEvent* event)
{
    QFrame::resizeEvent(event);
    // The labels take their height from the footer, so they are laid out again.
    place();
}
