/*
 * Runs a statement to its end and serves the rows of the finished result one by one, with
 * PgRowReader turning them into variants.
 */
#include "PgResultRows.h"

#include <libpq-fe.h>

namespace db {

std::unique_ptr<PgResultRows> PgResultRows::run(const QSqlDatabase& db, const QString& numberedSql,
                                                const QVector<QVariant>& values)
{
    PGconn* conn = pgConnection(db);
    if (!conn)
        return nullptr;
    return std::unique_ptr<PgResultRows>(new PgResultRows(pgExecute(conn, numberedSql, PgParams(values))));
}

// The reader keeps a bare pointer to the result, so it is attached after m_result has taken over
// the ownership.
PgResultRows::PgResultRows(PgResult result) : m_result(std::move(result)) { m_reader.attach(m_result.get()); }

bool PgResultRows::hasColumns() const { return PQnfields(m_result.get()) > 0; }

bool PgResultRows::next(QVector<QVariant>& row)
{
    if (m_row >= PQntuples(m_result.get()))
        return false;
    m_reader.readRow(m_row++, row);
    return true;
}

} // namespace db
