#pragma once
#include <QString>
#include <functional>

class QIODevice;

namespace db {
class Field;
class Query;
} // namespace db

namespace estorno {

// A query result as comma-separated text: a header line with the column names in order, then one
// line per row; numbers in full precision with a dot, dates as YYYY-MM-DD HH:MM:SS, text quoted
// where it holds a comma, a quote or a line break, nothing for null. A text that a spreadsheet
// would take for a formula (it begins with =, +, -, @, a TAB or a CR) gets the apostrophe in front
// that spreadsheets read as "this cell is text"; numbers are numbers and keep their sign.
class CsvWriter {
public:
    // Reads the open query from its current row to its end; returns the number of rows written.
    // Throws db::DbError when the server fails while rows are read, std::runtime_error when the
    // device refuses to write.
    // `rowsWritten`, if given, hears the count every few thousand rows. A query read in parts goes
    // on with `nextPart` at each part's end (it reopens the query on the next part, or says there
    // is none); the header is written once.
    static qint64 write(db::Query& query, QIODevice& out, const std::function<void(qint64)>& rowsWritten = {},
                        const std::function<bool()>& nextPart = {});
    static QString cell(const db::Field& field);
    // "1234.50" -> "1234.5", "100.000" -> "100", "-0.00" -> "0": the same number, written once.
    static QString number(const QString& decimalText);
    static QString text(const QString& value);
    // For writers whose cells all come as text: a cell that is a number as the reports print it
    // ("-1.705,22", "12,0394%", "2031") is written as it stands, any other as text().
    static QString textOrNumber(const QString& value);
};

} // namespace estorno
