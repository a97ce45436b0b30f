#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

struct sqlite3_value;
struct sqlite3_context;
struct sqlite3_stmt;

namespace kavroserver {

// A copy of one SQL value that outlives the call that passed it, and the readers the
// registered functions share.
class SqliteValue {
public:
    enum class Kind { Null, Integer, Real, Text, Blob };

    static SqliteValue from(sqlite3_value* v);

    Kind kind() const { return m_kind; }
    bool isNull() const { return m_kind == Kind::Null; }
    QString text() const;

    // The value as a number the way the server converts: numbers as they are, texts through
    // TO_NUMBER (throws ORA-01722); no value for NULL and empty text.
    std::optional<double> number() const;

    // Hands the value back as a result, or binds it at `index` of a statement.
    void result(sqlite3_context* ctx) const;
    void bindTo(sqlite3_stmt* stmt, int index) const;

    // The value as SQL text of a number, like the server prints a numeric ("1", "2.5").
    QString numberText() const;

private:
    Kind m_kind = Kind::Null;
    qint64 m_integer = 0;
    double m_real = 0.0;
    QByteArray m_bytes;
};

} // namespace kavroserver
