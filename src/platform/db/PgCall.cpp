#include "PgCall.h"

#include "DbError.h"
#include "DriverHandle.h"

#include <QSqlDatabase>
#include <QSqlDriver>
#include <libpq-fe.h>

namespace db {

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
    PgResult owned(result, PQclear);
    const ExecStatusType status = PQresultStatus(result);
    if (status != PGRES_TUPLES_OK && status != PGRES_COMMAND_OK)
        throw DbError(pgMessage(result, conn));
    return owned;
}

} // namespace db
