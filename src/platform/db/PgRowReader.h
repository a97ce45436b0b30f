#pragma once
#include "RowSpool.h"
#include "TextMemo.h"

#include <QByteArray>
#include <QVariant>
#include <QVector>

struct pg_result;

namespace db {

// One value of a row of a PostgreSQL result, as the server sent it.
Cell pgCell(const pg_result* result, int row, int column);

// Reads rows of a PostgreSQL result straight from the client library: the driver's own reading
// parses every date through the time-zone files and allocates per value, which dominates a report
// of a year of documents. Texts, numbers, truth values, bytes, dates, times and dates with times
// are read as such; a value of any other type as the server's text of it.
class PgRowReader {
public:
    void attach(pg_result* result);
    // Reads row `row` of the attached result into `out`.
    void readRow(int row, QVector<QVariant>& out);
    // Reads row `row` of another result with the attached result's columns (a row sent alone).
    void readRow(pg_result* result, int row, QVector<QVariant>& out);
    // Reads a row of the attached result's columns sent apart from it (kept aside, say).
    void readCells(const QVector<Cell>& cells, QVector<QVariant>& out);
    // Column names and whether the server declared them exact numbers (sent as decimal text).
    QStringList fieldNames() const;
    QVector<bool> numericColumns() const;

private:
    enum class Kind { Text, Numeric, Int, BigInt, Float, Bool, Bytes, Date, Time, Timestamp, TimestampTz, Other };
    static QVariant dateValue(Kind kind, const char* text, int length);
    template <typename CellAt> void read(CellAt cellAt, QVector<QVariant>& out);

    pg_result* m_result = nullptr;
    QVector<Kind> m_kinds;
    TextMemo m_memo; // texts and dates: a document's items share them
};

} // namespace db
