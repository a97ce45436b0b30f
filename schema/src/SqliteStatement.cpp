/*
 * Wraps one prepared SQLite statement: bind the parameters, step through the rows, read the
 * columns, then reset to run it again. Return codes other than success become exceptions that
 * carry the connection's current message. The column readers are valid only after step has
 * returned true.
 */
#include "SqliteStatement.h"

#include <sqlite3.h>

#include <stdexcept>

namespace kavroserver {

SqliteStatement::SqliteStatement(sqlite3* db, const char* sql) : m_db(db)
{
    // When preparing fails, SQLite leaves the statement pointer null, so the throw leaks nothing
    // although the destructor won't run.
    check(sqlite3_prepare_v2(db, sql, -1, &m_stmt, nullptr));
}

SqliteStatement::~SqliteStatement() { sqlite3_finalize(m_stmt); }

void SqliteStatement::check(int rc) const
{
    if (rc != SQLITE_OK)
        throw std::runtime_error(sqlite3_errmsg(m_db));
}

void SqliteStatement::bind(int index, const QString& text)
{
    // A null string is stored as NULL, while an empty but non-null one stays an empty text.
    if (text.isNull()) {
        bindNull(index);
        return;
    }
    const QByteArray utf8 = text.toUtf8();
    // SQLite must take its own copy, because utf8 is gone when this method returns.
    check(sqlite3_bind_text(m_stmt, index, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT));
}

void SqliteStatement::bind(int index, double value) { check(sqlite3_bind_double(m_stmt, index, value)); }

void SqliteStatement::bind(int index, qint64 value) { check(sqlite3_bind_int64(m_stmt, index, value)); }

void SqliteStatement::bindNull(int index) { check(sqlite3_bind_null(m_stmt, index)); }

bool SqliteStatement::step()
{
    const int rc = sqlite3_step(m_stmt);
    if (rc == SQLITE_ROW)
        return true;
    if (rc == SQLITE_DONE)
        return false;
    throw std::runtime_error(sqlite3_errmsg(m_db));
}

void SqliteStatement::reset()
{
    sqlite3_reset(m_stmt);
    // A reset alone keeps the old bindings; clearing them makes a parameter not bound again NULL.
    sqlite3_clear_bindings(m_stmt);
}

bool SqliteStatement::isNull(int column) const { return sqlite3_column_type(m_stmt, column) == SQLITE_NULL; }

QString SqliteStatement::text(int column) const
{
    if (isNull(column))
        return {};
    // The text is fetched before its byte count, since the fetch may convert the value and change
    // its length.
    const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(m_stmt, column));
    return QString::fromUtf8(p, sqlite3_column_bytes(m_stmt, column));
}

// NULL reads as 0 here and in integer, so a caller who must tell them apart asks isNull first.
double SqliteStatement::real(int column) const { return sqlite3_column_double(m_stmt, column); }

qint64 SqliteStatement::integer(int column) const { return sqlite3_column_int64(m_stmt, column); }

} // namespace kavroserver
