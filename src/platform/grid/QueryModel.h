#pragma once
#include "GridColumn.h"

#include <QAbstractTableModel>
#include <QList>
#include <QStringList>
#include <QVector>

namespace db {
class Query;
}

namespace grid {

// The rows of a db::Query as a table model. The rows are read when the query opens (the model
// takes the query's after-open hook; listen to opened() instead) and on refresh(); a closed query
// shows no rows after refresh(). Columns are either automatic (one read-only column per field,
// rebuilt at every open) or a fixed list bound to fields by name. A check-box column writes
// through the query's cached edits, never to the database. The rows are read with the query's own
// navigation, so a unidirectional query cannot feed a grid.
class QueryModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit QueryModel(QObject* parent = nullptr);
    ~QueryModel() override;

    // Not owned. The query must outlive the model or be detached first (setQuery(nullptr)).
    void setQuery(db::Query* query);
    db::Query* query() const { return m_query; }

    bool automaticColumns() const { return m_automatic; }
    // Fixed columns; automatic columns end.
    void setColumns(const QList<GridColumn>& columns);
    void setAutomaticColumns();
    const QList<GridColumn>& columns() const { return m_columns; }
    const GridColumn& column(int column) const { return m_columns.at(column); }
    int columnByName(const QString& name) const;       // -1 when absent
    int columnOfField(const QString& fieldName) const; // first column bound to it; -1 when none
    QString fieldNameOf(int column) const;

    // Throw std::out_of_range for a column the grid does not have.
    void bindColumn(int column, const QString& fieldName);
    void setColumnVisible(int column, bool visible);
    void setColumnCaption(int column, const QString& caption);

    // Re-reads every row of the query and keeps its current row.
    void refresh();
    // Re-reads one row (the query's cache may have changed under it).
    void refreshRow(int row);

    // Cached values of the rows read.
    QVariant fieldValue(int row, const QString& fieldName) const;
    QString fieldText(int row, const QString& fieldName) const;
    QString displayText(int row, int column) const;
    bool isChecked(int row, int column) const;

    // Writes through the query: moves it to `row`, edits, stores the value and posts.
    void setCheckedValue(int row, int column, bool checked);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;

signals:
    // The query opened and its rows were read.
    void opened();
    // Visibility, captions or bindings of columns changed (the row count did not).
    void columnsChanged();

private:
    struct Row {
        QVector<QVariant> values;
        QVector<QString> texts;
    };
    Row readCurrentRow() const;
    int fieldIndex(const QString& fieldName) const;
    void rebuildAutomaticColumns();

    db::Query* m_query = nullptr;
    bool m_automatic = true;
    QList<GridColumn> m_columns;
    QStringList m_fieldNames;
    QVector<bool> m_numeric;
    QList<Row> m_rows;
};

} // namespace grid
