/*
 * Turns an open SQLite connection into a session on a folder of schema files. The file list drives
 * the completeness check, and a look at the attached databases refuses a second preparation. Both
 * checks run before anything is changed, so a refusal leaves the connection as it was. After that
 * the files are attached, the session state is filled in and the functions are registered.
 */
#include <kavroserver/SqliteSession.h>

#include "SqliteConnection.h"
#include "SqliteDecimalFunctions.h"
#include "SqliteOracleFunctions.h"
#include "SqliteServerFunctions.h"
#include "SqliteSessionState.h"

#include <QDir>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QSqlQuery>

#include <sqlite3.h>

#include <memory>
#include <stdexcept>

namespace kavroserver {

QStringList sqliteSchemaFiles()
{
    return {QStringLiteral("kavro.sqlite"), QStringLiteral("kavro_fis.sqlite"), QStringLiteral("kavro_mat.sqlite"),
            QStringLiteral("kavro_ven.sqlite")};
}

void prepareSqliteConnection(QSqlDatabase& db, const QString& folder, const SqliteSessionOptions& options)
{
    sqlite3* handle = SqliteConnection::handle(db);

    const QDir dir(folder);
    // Collects each missing name first, so that one message lists them all.
    QStringList missing;
    for (const QString& file : sqliteSchemaFiles())
        if (!QFileInfo(dir.absoluteFilePath(file)).isFile())
            missing << file;
    if (!missing.isEmpty())
        throw std::runtime_error(("a pasta " + dir.absolutePath()
                                  + " não contém o banco de dados completo; falta(m): " + missing.join(QStringLiteral(", ")))
                                     .toStdString());

    {
        QSqlQuery list(db);
        list.exec(QStringLiteral("PRAGMA database_list"));
        // Column 1 of database_list is the schema name; "kavro" among them marks a connection that
        // was prepared before.
        while (list.next())
            if (list.value(1).toString() == QLatin1String("kavro"))
                throw std::runtime_error("esta conexão já foi preparada para o esquema");
    }

    SqliteConnection::attachSchemas(db, folder);
    // Waits up to 10,000 ms for another connection's lock before a statement fails as busy.
    sqlite3_busy_timeout(handle, 10000);
    // SQLite keeps this setting per connection, and ignores a change made inside a transaction.
    SqliteConnection::exec(db, QStringLiteral("PRAGMA foreign_keys = ON"));

    auto state = std::make_shared<SqliteSessionState>();
    state->user = options.user.toUpper();
    // Random, so that no other connection, now or later, ever reads this one's session rows.
    state->key = QString::number(QRandomGenerator::system()->generate64(), 16)
                 + QString::number(QRandomGenerator::system()->generate64(), 16);
    SqliteServerFunctions::registerAll(handle, state);
    SqliteOracleFunctions::registerAll(handle);
    SqliteDecimalFunctions::registerAll(handle);

    // The one-row table of the report queries, reachable without a schema as on the server.
    SqliteConnection::exec(db, QStringLiteral("CREATE TEMP VIEW dual AS SELECT dummy FROM kavro.dual"));
}

} // namespace kavroserver
