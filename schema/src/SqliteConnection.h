#pragma once

#include <QSqlDatabase>
#include <QString>

struct sqlite3;

namespace kavroserver {

// What the schema needs of a QSQLITE connection: its sqlite3 handle, the four schema files
// attached under their schema names, and statements that fail loudly.
class SqliteConnection {
public:
    static sqlite3* handle(const QSqlDatabase& db);
    static void attachSchemas(QSqlDatabase& db, const QString& folder);
    static void exec(QSqlDatabase& db, const QString& sql);
};

} // namespace kavroserver
