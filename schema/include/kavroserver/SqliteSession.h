#pragma once

#include <QSqlDatabase>
#include <QString>

namespace kavroserver {

struct SqliteSessionOptions {
    // The session's database user, as USER reports it (upper-cased).
    QString user = QStringLiteral("KAVRO");
};

// Makes an open QSQLITE connection on ":memory:" a session of the substitute schema:
// attaches kavro.sqlite, kavro_fis.sqlite, kavro_mat.sqlite and kavro_ven.sqlite from `folder`
// under the schema names, sets a busy timeout and foreign keys, registers the stored routines
// as SQL functions with this connection's own session state, and creates the TEMP view `dual`.
// Throws std::runtime_error with a readable message when the folder is incomplete or the
// connection is not a fresh SQLite one.
void prepareSqliteConnection(QSqlDatabase& db, const QString& folder, const SqliteSessionOptions& options = {});

// The four schema files of a folder, in attach order.
QStringList sqliteSchemaFiles();

} // namespace kavroserver
