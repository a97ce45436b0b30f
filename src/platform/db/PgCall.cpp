/*
 * Runs statements through libpq on the connection that Qt's driver holds. pgExecute sends the text
 * with the arrays of a PgParams, calls pgAwait before fetching each result, and gives the last one
 * to pgChecked, which passes ownership on or throws. Results must be read until PQgetResult
 * returns null, since the connection accepts no new statement before that; pgCancel does the same
 * after an interruption.
 */
#include "PgCall.h"

#include "DbError.h"
#include "DriverHandle.h"
#include "Interruption.h"

#include <QLocale>
#include <QSqlDatabase>
#include <QSqlDriver>
#include <libpq-fe.h>
#include <poll.h>

namespace db {

namespace {
// How long one wait for the server lasts before the Interruption is asked again.
constexpr int kAwaitSliceMs = 50;
} // namespace

pg_conn* pgConnection(const QSqlDatabase& db)
{
    return db.driver() ? driverHandle<PGconn>(db.driver()->handle(), {"pg_conn*", "PGconn*"}) : nullptr;
}

QString pgMessage(const pg_result* result, pg_conn* conn)
{
    const char* primary = result ? PQresultErrorField(result, PG_DIAG_MESSAGE_PRIMARY) : nullptr;
    return QString::fromUtf8(primary ? primary : PQerrorMessage(conn)).trimmed();
}

PgResult pgChecked(pg_result* result, pg_conn* conn)
{
    // Owned before the checks, so that a throw still frees it. A null result reads as a fatal
    // error, and its message then comes from the connection.
    PgResult owned(result, PQclear);
    const ExecStatusType status = PQresultStatus(result);
    if (status == PGRES_EMPTY_QUERY)
        throw DbError(QStringLiteral("O comando SQL está vazio."));
    if (status != PGRES_TUPLES_OK && status != PGRES_COMMAND_OK)
        throw DbError(pgMessage(result, conn));
    return owned;
}

// m_values points into the byte arrays of m_data, which is sized once here and must not change
// afterwards. A null variant leaves its pointer null, which libpq sends as SQL NULL; an empty text
// has a valid pointer and stays an empty text.
PgParams::PgParams(const QVector<QVariant>& values)
    : m_data(values.size()), m_values(values.size(), nullptr), m_lengths(values.size(), 0), m_formats(values.size(), 0)
{
    for (qsizetype i = 0; i < values.size(); ++i) {
        const QVariant& v = values.at(i);
        if (v.isNull())
            continue;
        QByteArray& out = m_data[i];
        switch (v.typeId()) {
        case QMetaType::QByteArray:
            out = v.toByteArray();
            m_formats[i] = 1;
            break;
        case QMetaType::Double:
        // The fewest digits that read back as the same double: 0.1 goes out as 0.1.
        case QMetaType::Float: out = QByteArray::number(v.toDouble(), 'g', QLocale::FloatingPointShortest); break;
        case QMetaType::Int:
        case QMetaType::LongLong:
        case QMetaType::UInt:
        case QMetaType::ULongLong: out = v.toString().toLatin1(); break;
        case QMetaType::Bool: out = v.toBool() ? "true" : "false"; break;
        default: out = v.toString().toUtf8(); break;
        }
        if (m_formats.at(i) == 0 && out.contains('\0'))
            throw DbError(QStringLiteral("Um texto contém o caractere NUL, que o servidor não aceita."));
        m_values[i] = out.constData();
        m_lengths[i] = static_cast<int>(out.size());
    }
}

void pgCancel(pg_conn* conn)
{
    if (PGcancel* c = PQgetCancel(conn)) {
        char error[256];
        PQcancel(c, error, sizeof error);
        PQfreeCancel(c);
    }
    // PQcancel only asks the server to stop; the results, usually the cancellation error, still
    // have to be read.
    while (PGresult* r = PQgetResult(conn))
        PQclear(r);
}

void pgAwait(pg_conn* conn)
{
    if (!Interruption::active())
        return;
    while (PQisBusy(conn)) {
        if (Interruption::stopRequested()) {
            pgCancel(conn);
            throw Interrupted();
        }
        // The wait ends on data or after the slice; either way the loop takes in what has arrived
        // and asks again.
        pollfd socket{PQsocket(conn), POLLIN, 0};
        ::poll(&socket, 1, kAwaitSliceMs);
        if (!PQconsumeInput(conn))
            return; // the connection's failure comes with the next result
    }
}

PgResult pgExecute(pg_conn* conn, const QString& numberedSql, const PgParams& params)
{
    const QByteArray sql = numberedSql.toUtf8();
    if (!PQsendQueryParams(conn, sql.constData(), params.count(), nullptr, params.values(), params.lengths(), params.formats(),
                           0))
        throw DbError(pgMessage(nullptr, conn));
    // As the library's own call: the last result, or the failure if one came.
    PGresult* kept = nullptr;
    for (;;) {
        pgAwait(conn);
        PGresult* r = PQgetResult(conn);
        if (!r)
            break;
        // A failure already held outlasts whatever follows it.
        if (kept && PQresultStatus(kept) == PGRES_FATAL_ERROR) {
            PQclear(r);
            continue;
        }
        if (kept)
            PQclear(kept);
        kept = r;
    }
    return pgChecked(kept, conn);
}

} // namespace db
