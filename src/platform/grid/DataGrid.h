#pragma once
#include "CellDraw.h"
#include "GridStyle.h"

#include <QTableView>
#include <functional>

namespace db {
class Query;
}

namespace grid {

class QueryModel;

// A read-only data grid over a query: one row per row of the query, the query's current row
// following the grid's current row and back, bold column titles, a title-click signal with the
// column's field name, a double-click signal for the data area, the colours of a style sheet and
// a hook that may recolour any data cell.
class DataGrid : public QTableView {
    Q_OBJECT
public:
    explicit DataGrid(QWidget* parent = nullptr);

    QueryModel* queryModel() const { return m_model; }
    void setQuery(db::Query* query); // not owned; see QueryModel::setQuery
    db::Query* query() const;

    // Selects the query's current row in the grid.
    void followQuery();

    const GridStyle& gridStyle() const { return m_style; }
    void setGridStyle(const GridStyle& style);

    // Called for every data cell before it is painted, with the colours the style gives it.
    using CellDrawHook = std::function<void(const CellDrawInfo&, CellColors&)>;
    void setCellDrawHook(CellDrawHook hook);
    // The colours the cell is painted with (style, then hook).
    CellColors cellColors(int row, int column) const;

    // Where a check-box cell draws its box, in viewport coordinates (empty for other cells).
    QRect checkBoxRect(int row, int column) const;

    // On: the columns share the grid's width. Off: each column fits its content.
    void setAutoWidth(bool on);
    bool autoWidth() const { return m_autoWidth; }

signals:
    void titleClicked(int column, const QString& fieldName);
    void dblClicked();

protected:
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    void applyColumns();
    void applyHeaderStyle();

    QueryModel* m_model;
    GridStyle m_style;
    CellDrawHook m_hook;
    bool m_autoWidth = false;
    bool m_following = false;
};

} // namespace grid
