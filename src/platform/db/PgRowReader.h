#pragma once
#include "RowSpool.h"
#include "TextMemo.h"

#include <QByteArray>
#include <QVariant>
#include <QVector>

class QSqlQuery;
struct pg_result;

namespace db {

// One value of a row of a PostgreSQL result, as the server sent it.
Cell pgCell(const pg_result* result, int row, int column);

// Reads rows of a PostgreSQL result straight from the client library: the driver's own reading
// parses every date through the time-zone files and allocates per value, which dominates a report
// of a year of documents. Texts, numbers, truth values, dates and dates with times are read here;
// other types are left to the driver where there is one.
class PgRowReader {
public:
    // A result of the driver's cursor (the whole result it received).
    bool attach(const QSqlQuery& cursor);
    // A result of our own; false when a column has a type only the driver reads.
    bool attach(pg_result* result);
    // Reads row `row` of the attached result into `out`; `driver` reads what only it can.
    void readRow(int row, QVector<QVariant>& out, const QSqlQuery* driver);
    // Reads row `row` of another result with the attached result's columns (a row sent alone).
    void readRow(pg_result* result, int row, QVector<QVariant>& out);
    // Reads a row of the attached result's columns sent apart from it (kept aside, say).
    void readCells(const QVector<Cell>& cells, QVector<QVariant>& out);
    // Column names and whether the server declared them exact numbers (sent as decimal text).
    QStringList fieldNames() const;
    QVector<bool> numericColumns() const;

private:
    enum class Kind { Text, Numeric, Int, BigInt, Float, Bool, Date, Timestamp, Driver };
    QVariant dateValue(int column, Kind kind, const char* text, int length, const QSqlQuery* driver) const;
    template <typename CellAt>
    void read(CellAt cellAt, QVector<QVariant>& out, const QSqlQuery* driver);

    pg_result* m_result = nullptr;
    QVector<Kind> m_kinds;
    TextMemo m_memo; // texts and dates: a document's items share them
};

} // namespace db
