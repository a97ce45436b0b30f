#include "PgLocalSettings.h"

#include "DbError.h"
#include "PgCall.h"

#include <QList>
#include <libpq-fe.h>

namespace db {

namespace {

// Runs a statement with text values bound; the result, or the server's message thrown.
PgResult run(PGconn* conn, const char* sql, std::initializer_list<QByteArray> values)
{
    QList<const char*> params;
    for (const QByteArray& v : values)
        params << v.constData();
    return pgChecked(PQexecParams(conn, sql, static_cast<int>(params.size()), nullptr, params.constData(), nullptr, nullptr, 0),
                     conn);
}

} // namespace

PgLocalSettings::PgLocalSettings(const QSqlDatabase& db, const ServerSettings& settings)
{
    if (settings.isEmpty())
        return;
    m_conn = pgConnection(db);
    if (!m_conn || PQtransactionStatus(m_conn) == PQTRANS_INERROR)
        return; // the statement fails on its own there
    try {
        if (PQtransactionStatus(m_conn) == PQTRANS_IDLE) {
            run(m_conn, "BEGIN", {});
            m_begun = true;
        }
        for (const auto& [name, value] : settings) {
            const QByteArray n = name.toUtf8();
            if (!m_begun)
                m_previous.append({n, QByteArray(PQgetvalue(run(m_conn, "SELECT current_setting($1)", {n}).get(), 0, 0))});
            run(m_conn, "SELECT set_config($1, $2, true)", {n, value.toUtf8()});
        }
    } catch (...) {
        end();
        throw;
    }
}

PgLocalSettings::~PgLocalSettings() { end(); }

void PgLocalSettings::end()
{
    if (!m_conn)
        return;
    try {
        if (m_begun)
            run(m_conn, "COMMIT", {}); // after a failed statement the server rolls back instead
        else
            for (const auto& [name, value] : m_previous)
                run(m_conn, "SELECT set_config($1, $2, true)", {name, value});
    } catch (const DbError&) {
        // a failed statement left the host's transaction to be rolled back, and the settings with it
    }
    m_conn = nullptr;
}

} // namespace db
