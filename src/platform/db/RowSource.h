#pragma once
#include <QStringList>
#include <QVariant>
#include <QVector>

namespace db {

// Rows of a query read forward straight through a server's own library, a row at a time.
class RowSource {
public:
    virtual ~RowSource() = default;
    virtual QStringList fieldNames() const = 0;
    // Whether the server sends the column's numbers as exact decimal text.
    virtual QVector<bool> numericColumns() const { return QVector<bool>(fieldNames().size()); }
    // Whether the engine keeps the column's dates as text (the column is declared a date).
    virtual QVector<bool> dateColumns() const { return QVector<bool>(fieldNames().size()); }
    // The next row into `row` (sized to the field count); false at the end. Throws on the server's errors.
    virtual bool next(QVector<QVariant>& row) = 0;
    // The connection is wanted for another statement: rows still to come are set aside first.
    virtual void release() {}
    // Forgets the server's side without asking the server (the connection is gone).
    virtual void abandon() = 0;
};

} // namespace db
