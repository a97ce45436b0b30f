/*
 * Keeps an in-memory copy of a query's rows and serves it to a view, so that painting never moves
 * the query. Opening the query fires the after-open hook, which runs refresh() and then emits
 * opened(); refresh() walks the query once and stores each field both as value and as text.
 * Columns name their fields, and the name is turned into a position at each read. A tick goes the
 * other way: setData() calls setCheckedValue(), which posts through the query and re-reads that
 * row.
 */
#include "QueryModel.h"

#include "db/Query.h"
#include "ui/Guard.h"

#include <stdexcept>

namespace grid {

QueryModel::QueryModel(QObject* parent) : QAbstractTableModel(parent) {}

QueryModel::~QueryModel()
{
    // The hook captures this model, so it must be cleared here; otherwise the next open would call
    // a destroyed object.
    if (m_query)
        m_query->setAfterOpen(nullptr);
}

// Moves the after-open hook from the old query to the new one, then reads at once: a query that is
// already open shows its rows without waiting for the hook, while null or a closed query empties
// the grid.
void QueryModel::setQuery(db::Query* query)
{
    if (m_query == query)
        return;
    if (m_query)
        m_query->setAfterOpen(nullptr);
    m_query = query;
    if (m_query)
        m_query->setAfterOpen([this](db::Query&) {
            refresh();
            emit opened();
        });
    refresh();
}

void QueryModel::setColumns(const QList<GridColumn>& columns)
{
    beginResetModel();
    m_automatic = false;
    m_columns = columns;
    endResetModel();
}

void QueryModel::setAutomaticColumns()
{
    beginResetModel();
    m_automatic = true;
    rebuildAutomaticColumns();
    endResetModel();
}

// Replaces the list without signalling, so callers keep a model reset open around it. Captions,
// visibility and bindings changed on automatic columns last only until the next refresh().
void QueryModel::rebuildAutomaticColumns()
{
    m_columns.clear();
    for (const QString& f : m_fieldNames) {
        GridColumn c;
        c.name = f;
        c.fieldName = f;
        m_columns.append(c);
    }
}

int QueryModel::columnByName(const QString& name) const
{
    for (int i = 0; i < m_columns.size(); ++i)
        if (m_columns.at(i).name == name)
            return i;
    return -1;
}

int QueryModel::columnOfField(const QString& fieldName) const
{
    for (int i = 0; i < m_columns.size(); ++i)
        if (!m_columns.at(i).fieldName.isEmpty() && m_columns.at(i).fieldName.compare(fieldName, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

QString QueryModel::fieldNameOf(int column) const
{
    return column >= 0 && column < m_columns.size() ? m_columns.at(column).fieldName : QString();
}

void QueryModel::bindColumn(int column, const QString& fieldName)
{
    if (column < 0 || column >= m_columns.size())
        throw std::out_of_range("List index out of bounds (" + std::to_string(column) + ")");
    m_columns[column].fieldName = fieldName;
    emit dataChanged(index(0, column), index(qMax(0, rowCount() - 1), column));
    emit headerDataChanged(Qt::Horizontal, column, column);
    emit columnsChanged();
}

void QueryModel::setColumnVisible(int column, bool visible)
{
    if (column < 0 || column >= m_columns.size())
        throw std::out_of_range("List index out of bounds (" + std::to_string(column) + ")");
    if (m_columns.at(column).visible == visible)
        return;
    m_columns[column].visible = visible;
    emit columnsChanged();
}

void QueryModel::setColumnCaption(int column, const QString& caption)
{
    if (column < 0 || column >= m_columns.size())
        throw std::out_of_range("List index out of bounds (" + std::to_string(column) + ")");
    m_columns[column].caption = caption;
    emit headerDataChanged(Qt::Horizontal, column, column);
}

// Reads the row the query stands on, so the caller positions it first. Both lists must follow the
// order of m_fieldNames, because fieldIndex() yields one position for all three.
QueryModel::Row QueryModel::readCurrentRow() const
{
    Row r;
    const int n = m_query->fieldCount();
    r.values.resize(n);
    r.texts.resize(n);
    for (int i = 0; i < n; ++i) {
        const db::Field f = m_query->field(i);
        r.values[i] = f.value();
        r.texts[i] = f.asString();
    }
    return r;
}

void QueryModel::refresh()
{
    beginResetModel();
    m_rows.clear();
    m_fieldNames.clear();
    if (m_query && m_query->isOpen()) {
        // Names are taken even when there are no rows, so automatic columns still appear for an
        // empty result.
        m_fieldNames = m_query->fieldNames();
        if (!m_query->isEmpty()) {
            // The walk moves the query, so its place is saved first and restored afterwards; a
            // negative bookmark means there was none, and the query ends on its first row.
            const db::Query::Bookmark current = m_query->bookmark();
            m_query->first();
            while (!m_query->eof()) {
                m_rows.append(readCurrentRow());
                m_query->next();
            }
            if (current >= 0)
                m_query->gotoBookmark(current);
            else
                m_query->first();
        }
    }
    if (m_automatic)
        rebuildAutomaticColumns();
    endResetModel();
}

// Row numbers double as bookmarks: grid row 3 is read at bookmark 3, so the query's bookmarks must
// count its rows from 0. Afterwards the query returns to where it stood.
void QueryModel::refreshRow(int row)
{
    if (!m_query || !m_query->isOpen() || row < 0 || row >= m_rows.size())
        return;
    const db::Query::Bookmark current = m_query->bookmark();
    m_query->gotoBookmark(row);
    m_rows[row] = readCurrentRow();
    if (current >= 0 && current != row)
        m_query->gotoBookmark(current);
    emit dataChanged(index(row, 0), index(row, columnCount() - 1));
}

int QueryModel::fieldIndex(const QString& fieldName) const
{
    if (fieldName.isEmpty())
        return -1;
    for (int i = 0; i < m_fieldNames.size(); ++i)
        if (m_fieldNames.at(i).compare(fieldName, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

QVariant QueryModel::fieldValue(int row, const QString& fieldName) const
{
    const int f = fieldIndex(fieldName);
    if (row < 0 || row >= m_rows.size() || f < 0)
        return {};
    return m_rows.at(row).values.value(f);
}

QString QueryModel::fieldText(int row, const QString& fieldName) const
{
    const int f = fieldIndex(fieldName);
    if (row < 0 || row >= m_rows.size() || f < 0)
        return {};
    return m_rows.at(row).texts.value(f);
}

QString QueryModel::displayText(int row, int column) const
{
    if (column < 0 || column >= m_columns.size())
        return {};
    return fieldText(row, m_columns.at(column).fieldName);
}

// Compares texts, not typed values: with a checked value of 1, a field text of "1" is ticked and
// any other text is not, whether or not it equals the unchecked value.
bool QueryModel::isChecked(int row, int column) const
{
    if (column < 0 || column >= m_columns.size())
        return false;
    return displayText(row, column) == m_columns.at(column).checkedValue.toString();
}

// Leaves the query on the written row, unlike refreshRow(). The caller must pass an existing
// column; only the row is tested here.
void QueryModel::setCheckedValue(int row, int column, bool checked)
{
    if (!m_query || !m_query->isOpen() || row < 0 || row >= m_rows.size())
        return;
    const GridColumn& c = m_columns.at(column);
    m_query->gotoBookmark(row);
    m_query->edit();
    m_query->setFieldValue(c.fieldName, checked ? c.checkedValue : c.uncheckedValue);
    m_query->post();
    // Read back after the post, so the copy shows what the query now holds; if an earlier step
    // throws, the copy stays as it was.
    m_rows[row] = readCurrentRow();
    emit dataChanged(index(row, 0), index(row, columnCount() - 1));
}

int QueryModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : static_cast<int>(m_rows.size()); }

int QueryModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : static_cast<int>(m_columns.size()); }

QVariant QueryModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= m_rows.size() || index.column() >= m_columns.size())
        return {};
    const GridColumn& c = m_columns.at(index.column());
    switch (role) {
    // A check-box column returns no text, or its stored value would be drawn beside the box.
    case Qt::DisplayRole: return c.checkBox ? QVariant() : QVariant(displayText(index.row(), index.column()));
    case Qt::EditRole: return fieldValue(index.row(), c.fieldName);
    case Qt::CheckStateRole:
        if (!c.checkBox)
            return {};
        return isChecked(index.row(), index.column()) ? Qt::Checked : Qt::Unchecked;
    case Qt::TextAlignmentRole: {
        // Alignment follows this row's value, not the column, so a cell without a typed value is
        // left-aligned even among numbers.
        const QVariant v = fieldValue(index.row(), c.fieldName);
        const int t = v.typeId();
        if (c.checkBox)
            return QVariant::fromValue(Qt::Alignment(Qt::AlignCenter));
        if (t == QMetaType::Double || t == QMetaType::LongLong || t == QMetaType::Int)
            return QVariant::fromValue(Qt::Alignment(Qt::AlignRight | Qt::AlignVCenter));
        return QVariant::fromValue(Qt::Alignment(Qt::AlignLeft | Qt::AlignVCenter));
    }
    default: return {};
    }
}

QVariant QueryModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Vertical)
        return role == Qt::DisplayRole ? QVariant(QString()) : QVariant();
    if (section < 0 || section >= m_columns.size())
        return {};
    const GridColumn& c = m_columns.at(section);
    // An uncaptioned column is titled with its field name, except a check-box column, which stays
    // blank.
    if (role == Qt::DisplayRole)
        return c.caption.isEmpty() && !c.checkBox ? c.fieldName : c.caption;
    if (role == Qt::TextAlignmentRole)
        return QVariant::fromValue(c.headerAlignment);
    return {};
}

Qt::ItemFlags QueryModel::flags(const QModelIndex& index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    const GridColumn& c = m_columns.at(index.column());
    // A box can be toggled only when it is writable and bound to a field; setData() relies on this
    // same test.
    if (c.checkBox && !c.readOnly && !c.fieldName.isEmpty())
        f |= Qt::ItemIsUserCheckable;
    return f;
}

bool QueryModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (!index.isValid() || role != Qt::CheckStateRole || !(flags(index) & Qt::ItemIsUserCheckable))
        return false;
    // Called from the view's event handling: a failure goes to the module's handler.
    bool done = false;
    // done is set after the write returns, so a write that throws reports false to the view.
    ui::guarded(this, [&] {
        setCheckedValue(index.row(), index.column(), value.toInt() == Qt::Checked);
        done = true;
    });
    return done;
}

} // namespace grid
