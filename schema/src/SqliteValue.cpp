/*
 * Copies an SQL value out of SQLite's hands and gives it back later, as a function result or a
 * statement parameter. The kind recorded while copying decides which member holds the data, and
 * the readers switch on it. Texts and blobs share one byte array, and both are read as UTF-8 when
 * a string or a number is wanted.
 */
#include "SqliteValue.h"

#include "OracleCompat.h"

#include <sqlite3.h>

#include <cmath>

namespace kavroserver {

SqliteValue SqliteValue::from(sqlite3_value* v)
{
    SqliteValue out;
    switch (sqlite3_value_type(v)) {
    case SQLITE_INTEGER:
        out.m_kind = Kind::Integer;
        out.m_integer = sqlite3_value_int64(v);
        break;
    case SQLITE_FLOAT:
        out.m_kind = Kind::Real;
        out.m_real = sqlite3_value_double(v);
        break;
    case SQLITE_TEXT:
        out.m_kind = Kind::Text;
        // The text is asked for before its size, because the first call may convert the encoding
        // and so change the byte count.
        out.m_bytes = QByteArray(reinterpret_cast<const char*>(sqlite3_value_text(v)), sqlite3_value_bytes(v));
        break;
    case SQLITE_BLOB:
        out.m_kind = Kind::Blob;
        out.m_bytes = QByteArray(static_cast<const char*>(sqlite3_value_blob(v)), sqlite3_value_bytes(v));
        break;
    // NULL lands here and keeps the defaults, which already mean Kind::Null.
    default: break;
    }
    return out;
}

QString SqliteValue::text() const
{
    switch (m_kind) {
    case Kind::Null: return {};
    case Kind::Integer: return QString::number(m_integer);
    // Fifteen significant digits hide binary rounding: 0.1 + 0.2 prints as 0.3.
    case Kind::Real: return QString::number(m_real, 'g', 15);
    case Kind::Text:
    case Kind::Blob: return QString::fromUtf8(m_bytes);
    }
    return {};
}

std::optional<double> SqliteValue::number() const
{
    switch (m_kind) {
    case Kind::Null: return std::nullopt;
    case Kind::Integer: return double(m_integer);
    case Kind::Real: return m_real;
    case Kind::Text:
    case Kind::Blob:
        if (const auto n = OracleCompat::toNumber(QString::fromUtf8(m_bytes)))
            return n->value();
        return std::nullopt;
    }
    return std::nullopt;
}

QString SqliteValue::numberText() const
{
    const auto n = number();
    if (!n)
        return {};
    // Whole numbers go through qint64 to avoid an exponent: 1e15 gives "1000000000000000", where
    // the line below would give "1e+15". The limit stays under 2^53, up to which a double holds
    // whole numbers exactly, and keeps the cast in range. 2.5 fails the first test and prints as
    // "2.5".
    if (std::floor(*n) == *n && std::fabs(*n) < 9.0e15)
        return QString::number(qint64(*n));
    return QString::number(*n, 'g', 15);
}

void SqliteValue::result(sqlite3_context* ctx) const
{
    switch (m_kind) {
    case Kind::Null: sqlite3_result_null(ctx); break;
    case Kind::Integer: sqlite3_result_int64(ctx, m_integer); break;
    case Kind::Real: sqlite3_result_double(ctx, m_real); break;
    // SQLITE_TRANSIENT makes SQLite copy the bytes, so this object may be destroyed right after
    // the call; the same holds for blobs and in bindTo.
    case Kind::Text: sqlite3_result_text(ctx, m_bytes.constData(), int(m_bytes.size()), SQLITE_TRANSIENT); break;
    case Kind::Blob: sqlite3_result_blob(ctx, m_bytes.constData(), int(m_bytes.size()), SQLITE_TRANSIENT); break;
    }
}

void SqliteValue::bindTo(sqlite3_stmt* stmt, int index) const
{
    // Parameter indexes start at 1 in SQLite.
    switch (m_kind) {
    case Kind::Null: sqlite3_bind_null(stmt, index); break;
    case Kind::Integer: sqlite3_bind_int64(stmt, index, m_integer); break;
    case Kind::Real: sqlite3_bind_double(stmt, index, m_real); break;
    case Kind::Text: sqlite3_bind_text(stmt, index, m_bytes.constData(), int(m_bytes.size()), SQLITE_TRANSIENT); break;
    case Kind::Blob: sqlite3_bind_blob(stmt, index, m_bytes.constData(), int(m_bytes.size()), SQLITE_TRANSIENT); break;
    }
}

} // namespace kavroserver
