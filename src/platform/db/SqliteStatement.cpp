/*
 * Runs one SQL statement through the engine's C library, on the handle borrowed from the Qt
 * driver. prepare() compiles the text, refuses a second statement and binds the values; next()
 * then steps one row at a time into the caller's vector, and execute() does both to the end. The
 * end, an error or an interruption sets m_done, after which next() only answers false. The
 * destructor finalizes the statement unless abandon() has cleared m_stmt.
 */
#include "SqliteStatement.h"

#include "DbError.h"
#include "DriverHandle.h"
#include "Interruption.h"

#include <QByteArray>
#include <QSqlDatabase>
#include <QSqlDriver>
#include <sqlite3.h>

namespace db {

namespace {

// Engine steps between two questions to the Interruption: a few hundred microseconds of work.
constexpr int kStepsBetweenQuestions = 4000;

QString engineMessage(sqlite3* db) { return QString::fromUtf8(sqlite3_errmsg(db)).trimmed(); }

// Message and code both come from the connection's last call, so this must run before anything
// else uses the connection.
DbError engineError(sqlite3* db) { return DbError::fromServer(engineMessage(db), sqlite3_errcode(db)); }

void bind(sqlite3* db, sqlite3_stmt* stmt, int index, const QVariant& v)
{
    int rc = SQLITE_OK;
    if (v.isNull()) {
        rc = sqlite3_bind_null(stmt, index);
    } else {
        switch (v.typeId()) {
        case QMetaType::Double:
        case QMetaType::Float: rc = sqlite3_bind_double(stmt, index, v.toDouble()); break;
        case QMetaType::Int:
        case QMetaType::UInt:
        case QMetaType::LongLong:
        case QMetaType::ULongLong:
        case QMetaType::Bool: rc = sqlite3_bind_int64(stmt, index, v.toLongLong()); break;
        case QMetaType::QByteArray: {
            const QByteArray b = v.toByteArray();
            // SQLITE_TRANSIENT makes the engine take its own copy; `b` is gone at the end of this
            // case, long before the first step.
            rc = sqlite3_bind_blob64(stmt, index, b.constData(), static_cast<sqlite3_uint64>(b.size()), SQLITE_TRANSIENT);
            break;
        }
        // Whatever has no case of its own, dates included, is bound as the text QVariant makes of
        // it.
        default: {
            const QByteArray t = v.toString().toUtf8();
            if (t.contains('\0'))
                throw DbError(QStringLiteral("Um texto contém o caractere NUL, que o servidor não aceita."));
            rc = sqlite3_bind_text64(stmt, index, t.constData(), static_cast<sqlite3_uint64>(t.size()), SQLITE_TRANSIENT,
                                     SQLITE_UTF8);
            break;
        }
        }
    }
    if (rc != SQLITE_OK)
        throw engineError(db);
}

} // namespace

std::unique_ptr<SqliteStatement> SqliteStatement::prepare(const QSqlDatabase& db, const QString& positionalSql,
                                                          const QVector<QVariant>& values)
{
    sqlite3* handle = db.driver() ? driverHandle<sqlite3>(db.driver()->handle(), {"sqlite3*"}) : nullptr;
    if (!handle)
        return nullptr;
    const QByteArray sql = positionalSql.toUtf8();
    sqlite3_stmt* stmt = nullptr;
    const char* tail = nullptr;
    if (sqlite3_prepare_v2(handle, sql.constData(), static_cast<int>(sql.size()), &stmt, &tail) != SQLITE_OK)
        throw engineError(handle);
    // Owned from here on, so each throw below finalizes the statement. `stmt` is null when the
    // text holds only blanks or comments, which the constructor and destructor allow for.
    std::unique_ptr<SqliteStatement> s(new SqliteStatement(handle, stmt));
    if (!stmt)
        throw DbError(QStringLiteral("O comando SQL está vazio."));
    // One statement only: what follows it may hold blanks, semicolons and comments, nothing else.
    const char* end = sql.constData() + sql.size();
    // After "SELECT 1; -- end" the rest compiles to no statement and the loop runs out; after
    // "SELECT 1; SELECT 2" it yields a second one, which is finalized and refused. A rest that
    // does not compile is refused in the same way.
    while (tail && tail < end) {
        sqlite3_stmt* next = nullptr;
        const char* after = nullptr;
        const int rc = sqlite3_prepare_v2(handle, tail, static_cast<int>(end - tail), &next, &after);
        if (next)
            sqlite3_finalize(next);
        if (rc != SQLITE_OK || next)
            throw DbError(QStringLiteral("O comando SQL contém mais de uma instrução."),
                          QStringLiteral("Unable to execute multiple statements at a time"));
        // Without progress the same tail would be compiled for ever.
        if (after == tail)
            break;
        tail = after;
    }
    if (sqlite3_bind_parameter_count(stmt) != values.size())
        throw DbError(QStringLiteral("O número de valores não confere com os parâmetros do comando SQL."),
                      QStringLiteral("Parameter count mismatch"));
    // The engine numbers its parameters from 1, the vector from 0.
    for (int i = 0; i < values.size(); ++i)
        bind(handle, stmt, i + 1, values.at(i));
    return s;
}

void SqliteStatement::execute(const QSqlDatabase& db, const QString& positionalSql, const QVector<QVariant>& values)
{
    std::unique_ptr<SqliteStatement> s = prepare(db, positionalSql, values);
    if (!s)
        throw DbError(QStringLiteral("A conexão não é do banco de dados embutido."));
    // With no columns the row is empty, and the first step does all the work of a statement that
    // changes data.
    QVector<QVariant> row(sqlite3_column_count(s->m_stmt));
    while (s->next(row)) {}
}

bool SqliteStatement::hasColumns() const { return sqlite3_column_count(m_stmt) > 0; }

SqliteStatement::SqliteStatement(sqlite3* db, sqlite3_stmt* stmt) : m_db(db), m_stmt(stmt)
{
    // One memo entry per column, since next() looks texts up by column index.
    m_texts.reset(stmt ? sqlite3_column_count(stmt) : 0);
}

SqliteStatement::~SqliteStatement()
{
    if (m_stmt)
        sqlite3_finalize(m_stmt);
}

QStringList SqliteStatement::fieldNames() const
{
    QStringList names;
    const int n = sqlite3_column_count(m_stmt);
    for (int i = 0; i < n; ++i)
        names << QString::fromUtf8(sqlite3_column_name(m_stmt, i));
    return names;
}

namespace {

// The engine keeps dates as text; a column is a date when it is declared one (a table's column,
// read through views and sub-queries as it stands), never because a text looks like a date.
QVector<bool> declaredDates(sqlite3_stmt* stmt)
{
    QVector<bool> dates;
    const int n = stmt ? sqlite3_column_count(stmt) : 0;
    for (int i = 0; i < n; ++i) {
        // An expression has no declared type: the engine returns null, which becomes an empty
        // string and so no date. DATETIME counts as one because it contains DATE.
        const QString type = QString::fromUtf8(sqlite3_column_decltype(stmt, i));
        dates << (type.contains(QLatin1String("DATE"), Qt::CaseInsensitive)
                  || type.contains(QLatin1String("TIMESTAMP"), Qt::CaseInsensitive));
    }
    return dates;
}

} // namespace

QVector<bool> SqliteStatement::dateColumns() const { return declaredDates(m_stmt); }

bool SqliteStatement::next(QVector<QVariant>& row)
{
    // Stepping a finished statement again could start it over from the top, repeating its changes.
    if (m_done)
        return false;
    // Asked every few thousand steps of the engine while a row is being worked out.
    const bool watched = Interruption::active();
    if (watched)
        sqlite3_progress_handler(
            m_db, kStepsBetweenQuestions, [](void*) { return Interruption::stopRequested() ? 1 : 0; }, nullptr);
    const int rc = sqlite3_step(m_stmt);
    // The handler belongs to the connection, not to this statement, so it is taken off before
    // other statements run there.
    if (watched)
        sqlite3_progress_handler(m_db, 0, nullptr, nullptr);
    if (rc == SQLITE_INTERRUPT) {
        m_done = true;
        // Ends the half-done run at once instead of leaving it open until the destructor.
        sqlite3_reset(m_stmt);
        throw Interrupted();
    }
    if (rc == SQLITE_DONE) {
        m_done = true;
        return false;
    }
    if (rc != SQLITE_ROW) {
        m_done = true;
        throw engineError(m_db);
    }
    // The caller's vector sets how many columns are read, so it must not be longer than the
    // statement's column count.
    for (int i = 0; i < row.size(); ++i) {
        switch (sqlite3_column_type(m_stmt, i)) {
        case SQLITE_INTEGER: row[i] = QVariant::fromValue<qlonglong>(sqlite3_column_int64(m_stmt, i)); break;
        case SQLITE_FLOAT: row[i] = sqlite3_column_double(m_stmt, i); break;
        case SQLITE_NULL: row[i] = QVariant(); break;
        case SQLITE_BLOB: {
            const void* data = sqlite3_column_blob(m_stmt, i);
            row[i] = QByteArray(static_cast<const char*>(data), sqlite3_column_bytes(m_stmt, i));
            break;
        }
        default: {
            // The text is fetched before its length because this call may convert the value to
            // UTF-8, and the length must be that of the converted bytes. The pointer holds only
            // until the next step, so the memo keeps a copy.
            const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(m_stmt, i));
            TextMemo::assign(row[i], m_texts.value(i, text, sqlite3_column_bytes(m_stmt, i),
                                                   [](const char* p, int n) { return QVariant(QString::fromUtf8(p, n)); }));
            break;
        }
        }
    }
    return true;
}

} // namespace db
