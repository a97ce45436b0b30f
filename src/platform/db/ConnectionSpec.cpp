/*
 * Builds connection specs from a folder, a conninfo or the host's parameter list, and gives the
 * server text with its password masked or removed. The text of SERVER NAME alone picks the
 * backend; user and password are laid over the result.
 */
#include "ConnectionSpec.h"

#include "DbError.h"
#include "PgConninfo.h"

namespace db {

ConnectionSpec ConnectionSpec::sqlite(const QString& folder, const QString& user)
{
    ConnectionSpec s;
    s.backend = Backend::Sqlite;
    s.sqliteFolder = folder;
    s.user = user;
    return s;
}

ConnectionSpec ConnectionSpec::postgres(const QString& conninfo)
{
    ConnectionSpec s;
    s.backend = Backend::Postgres;
    s.pgConninfo = conninfo;
    return s;
}

// "host=db" and a text starting with "postgres" in upper or lower case count as a server;
// "/dados/fis" is a folder.
bool ConnectionSpec::looksLikePostgres(const QString& server)
{
    return server.contains(QLatin1Char('=')) || server.startsWith(QStringLiteral("postgres"), Qt::CaseInsensitive);
}

QString ConnectionSpec::shownName() const { return backend == Backend::Sqlite ? sqliteFolder : maskedConninfo(pgConninfo); }

QString ConnectionSpec::serverNameWithoutPassword() const
{
    if (backend == Backend::Sqlite)
        return sqliteFolder;
    PgConninfo info = PgConninfo::parse(pgConninfo);
    // Returned as it was written, not rebuilt from the parsed options.
    if (!info.has(QStringLiteral("password")))
        return pgConninfo;
    info.remove(QStringLiteral("password"));
    return info.text();
}

ConnectionSpec ConnectionSpec::fromParams(const ParamList& params)
{
    const QString server = params.value(QStringLiteral("SERVER NAME")).trimmed();
    if (server.isEmpty())
        throw DbError(QStringLiteral("Parâmetro SERVER NAME não informado para a conexão."));
    ConnectionSpec s;
    if (looksLikePostgres(server)) {
        s = postgres(server);
    } else {
        s = sqlite(server);
    }
    const QString user = params.value(QStringLiteral("USER NAME")).trimmed();
    // A blank USER NAME keeps what the factory set: KAVRO for SQLite, nothing for PostgreSQL,
    // where the conninfo's user then applies.
    if (!user.isEmpty())
        s.user = user;
    s.password = params.value(QStringLiteral("PASSWORD"));
    return s;
}

} // namespace db
