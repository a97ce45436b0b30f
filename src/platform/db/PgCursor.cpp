/*
 * Reads a query's rows through a named server cursor, fetched in batches and turned into variants
 * by PgRowReader. The declare step converts the values to text, declares the cursor and describes
 * its columns before any row is asked for; next then serves rows from the current batch and
 * fetches another once it is used up. The object owns the batch and the description, and its
 * destructor closes the cursor on the server while a connection is still set.
 */
#include "PgCursor.h"

#include "DbError.h"
#include "DriverHandle.h"

#include <QAtomicInt>
#include <QByteArrayList>
#include <QLocale>
#include <QSqlDatabase>
#include <QSqlDriver>
#include <libpq-fe.h>

namespace db {

namespace {

QAtomicInt g_cursors;
constexpr int kBatch = 5000;

QString resultMessage(const PGresult* r, PGconn* conn)
{
    // A null result, or one without an error field, leaves the connection's own message as the
    // source of the text.
    const char* primary = r ? PQresultErrorField(r, PG_DIAG_MESSAGE_PRIMARY) : nullptr;
    return QString::fromUtf8(primary ? primary : PQerrorMessage(conn)).trimmed();
}

// A bind value as the text the server reads; false for a value of no text form.
bool textForm(const QVariant& v, QByteArray& out)
{
    switch (v.typeId()) {
    case QMetaType::QString: out = v.toString().toUtf8(); return true;
    // The shortest digits that read back as the same double: 0.1 goes out as 0.1, with no binary
    // tail.
    case QMetaType::Double: out = QByteArray::number(v.toDouble(), 'g', QLocale::FloatingPointShortest); return true;
    case QMetaType::Int:
    case QMetaType::LongLong: out = QByteArray::number(v.toLongLong()); return true;
    case QMetaType::Bool: out = v.toBool() ? "true" : "false"; return true;
    default: return false;
    }
}

} // namespace

std::unique_ptr<PgCursor> PgCursor::declare(const QSqlDatabase& db, const QString& numberedSql, const QVector<QVariant>& values)
{
    PGconn* conn = db.driver() ? driverHandle<PGconn>(db.driver()->handle(), {"pg_conn*", "PGconn*"}) : nullptr;
    if (!conn)
        return nullptr;

    // Sized before the loop because params points into these arrays. A null value keeps its
    // nullptr, which the server takes as NULL, while an empty text has a pointer of its own and
    // stays an empty text.
    QByteArrayList texts(values.size());
    QVector<const char*> params(values.size(), nullptr);
    for (int i = 0; i < values.size(); ++i) {
        if (values.at(i).isNull())
            continue;
        if (!textForm(values.at(i), texts[i]))
            return nullptr;
        params[i] = texts.at(i).constData();
    }

    std::unique_ptr<PgCursor> c(new PgCursor(conn, QStringLiteral("estornos_cursor_%1").arg(g_cursors.fetchAndAddRelaxed(1))));
    const QByteArray sql = QStringLiteral("DECLARE %1 NO SCROLL CURSOR WITH HOLD FOR\n%2").arg(c->m_name, numberedSql).toUtf8();
    PGresult* r = PQexecParams(conn, sql.constData(), static_cast<int>(params.size()), nullptr, params.constData(), nullptr,
                               nullptr, 0);
    const bool ok = PQresultStatus(r) == PGRES_COMMAND_OK;
    const QString message = ok ? QString() : resultMessage(r, conn);
    PQclear(r);
    if (!ok) {
        // No cursor was made, so the destructor must not send a CLOSE for it.
        c->abandon();
        throw DbError(message);
    }
    c->m_description = PQdescribePortal(conn, c->m_name.toUtf8().constData());
    if (PQresultStatus(c->m_description) != PGRES_COMMAND_OK)
        throw DbError(resultMessage(c->m_description, conn));
    if (!c->m_reader.attach(c->m_description))
        return nullptr;
    return c;
}

PgCursor::~PgCursor()
{
    clearBatch();
    if (m_description)
        PQclear(m_description);
    if (m_conn)
        PQclear(PQexec(m_conn, QStringLiteral("CLOSE %1").arg(m_name).toUtf8().constData()));
}

void PgCursor::clearBatch()
{
    if (m_batch)
        PQclear(m_batch);
    m_batch = nullptr;
}

bool PgCursor::next(QVector<QVariant>& row)
{
    if (m_done)
        return false;
    // With 12000 rows the batches hold 5000, 5000 and 2000 rows; the fourth fetch comes back empty
    // and ends the reading. At row 4999 of a full batch, 4999 + 1 reaches the count and the next
    // batch is fetched.
    if (!m_batch || m_row + 1 >= PQntuples(m_batch)) {
        clearBatch();
        m_batch = PQexec(m_conn, QStringLiteral("FETCH FORWARD %1 FROM %2").arg(kBatch).arg(m_name).toUtf8().constData());
        if (PQresultStatus(m_batch) != PGRES_TUPLES_OK) {
            const QString message = resultMessage(m_batch, m_conn);
            clearBatch();
            m_done = true;
            throw DbError(message);
        }
        m_row = -1;
        if (PQntuples(m_batch) == 0) {
            clearBatch();
            m_done = true;
            return false;
        }
        m_reader.use(m_batch);
    }
    ++m_row;
    m_reader.readRow(m_row, row, nullptr);
    return true;
}

} // namespace db
