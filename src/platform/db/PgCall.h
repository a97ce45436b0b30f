#pragma once
#include <QString>
#include <memory>

class QSqlDatabase;
struct pg_conn;
struct pg_result;

namespace db {

// Calls into the server's client library made beside the driver.

// The client library's connection under a driver's PostgreSQL connection; null for any other.
pg_conn* pgConnection(const QSqlDatabase& db);

// The server's own message for a failed result, or the connection's when there is no result.
QString pgMessage(const pg_result* result, pg_conn* conn);

using PgResult = std::unique_ptr<pg_result, void (*)(pg_result*)>;

// Takes `result` over; throws the server's message unless it holds rows or a completed command.
PgResult pgChecked(pg_result* result, pg_conn* conn);

} // namespace db
