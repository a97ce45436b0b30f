/*
 * Streams the rows of one statement from the connection as they arrive. The run step prepares and
 * describes the statement, then sends it; next takes rows from the current result and asks receive
 * for another when that is used up. Calling release moves the remaining rows into the spool, after
 * which next reads from there. A set m_conn means the connection is still busy with this
 * statement, and end clears it and lets the settings go.
 */
#include "PgStream.h"

#include "DbError.h"
#include "Interruption.h"
#include "PgCall.h"

#include <libpq-fe.h>
#include <utility>

namespace db {

std::unique_ptr<PgStream> PgStream::run(const QSqlDatabase& db, const QString& numberedSql, const QVector<QVariant>& values,
                                        std::unique_ptr<PgLocalSettings>& settings)
{
    PGconn* conn = pgConnection(db);
    if (!conn)
        return nullptr;
    const PgParams params(values);

    // One statement, prepared on its own: the columns are known before anything runs.
    const QByteArray sql = numberedSql.toUtf8();
    pgChecked(PQprepare(conn, "", sql.constData(), params.count(), nullptr), conn);
    PgResult description = pgChecked(PQdescribePrepared(conn, ""), conn);
    std::unique_ptr<PgStream> s(new PgStream);
    s->m_description = std::move(description);
    s->m_reader.attach(s->m_description.get());

    if (!PQsendQueryPrepared(conn, "", params.count(), params.values(), params.lengths(), params.formats(), 0))
        throw DbError(pgMessage(nullptr, conn));
    // Takes effect only between the sending and the first PQgetResult, so it stands directly after
    // the send.
    PQsetSingleRowMode(conn);
    // Set after a successful send: if anything fails earlier, the destructor has nothing to cancel
    // and the settings stay with the caller.
    s->m_conn = conn;
    s->m_settings = std::move(settings);
    return s;
}

PgStream::~PgStream() { stop(); }

PgResult PgStream::receive()
{
    while (m_conn) {
        try {
            pgAwait(m_conn);
        } catch (const Interrupted&) {
            end(); // cancelled and read to its end: the connection is free
            throw;
        }
        // The connection takes another statement only after a null result has been read, so the
        // loop goes on past errors and empty results until then.
        PGresult* r = PQgetResult(m_conn);
        if (!r) {
            end();
            break;
        }
        PgResult owned(r, PQclear);
        const ExecStatusType status = PQresultStatus(r);
        if (status == PGRES_SINGLE_TUPLE || status == PGRES_TUPLES_OK) {
            // One row each, but the closing result holds them all if the row-by-row mode was refused.
            if (PQntuples(r) > 0 && m_failure.isEmpty())
                return owned;
        } else if (m_failure.isEmpty()) {
            // The first failure is kept, and rows that might follow it are dropped.
            m_failure = pgMessage(r, m_conn);
        }
    }
    return {nullptr, PQclear};
}

void PgStream::end()
{
    m_conn = nullptr;
    // Ending the settings runs statements of its own, which is why this waits until the results
    // have been read or cancelled.
    m_settings.reset(); // the connection is free: the statement's settings end with it
}

void PgStream::stop()
{
    if (!m_conn)
        return;
    pgCancel(m_conn);
    end();
}

bool PgStream::next(QVector<QVariant>& row)
{
    if (m_spooled) {
        if (m_spool.read(m_cells)) {
            m_reader.readCells(m_cells, row);
            return true;
        }
    } else {
        // With one row per result, m_currentRow goes from 0 to 1, reaches the count and the next
        // result is received.
        if (!m_current || ++m_currentRow >= PQntuples(m_current.get())) {
            m_current = receive();
            m_currentRow = 0;
        }
        if (m_current) {
            m_reader.readRow(m_current.get(), m_currentRow, row);
            return true;
        }
    }
    if (!m_failure.isEmpty())
        throw DbError(std::exchange(m_failure, QString()));
    return false;
}

void PgStream::release()
{
    if (m_spooled)
        return;
    // Set before the rows are moved, which also makes a second call do nothing. A server failure
    // met on the way stays in m_failure and is thrown by next after the spooled rows.
    m_spooled = true;
    try {
        m_cells.resize(PQnfields(m_description.get()));
        auto keep = [&](const PGresult* r, int row) {
            for (int i = 0; i < m_cells.size(); ++i)
                m_cells[i] = pgCell(r, row, i);
            m_spool.append(m_cells.constData(), static_cast<int>(m_cells.size()));
        };
        // What is left of the result read last, then every row still to come.
        for (int row = m_currentRow + 1; m_current && row < PQntuples(m_current.get()); ++row)
            keep(m_current.get(), row);
        m_current.reset();
        while (PgResult r = receive())
            for (int row = 0; row < PQntuples(r.get()); ++row)
                keep(r.get(), row);
    } catch (...) {
        stop();
        throw;
    }
    m_spool.finish();
}

void PgStream::abandon()
{
    // The settings are told first, or their destructor, run by end, would try to put values back
    // over a connection that is gone.
    if (m_settings)
        m_settings->abandon();
    end();
}

} // namespace db
