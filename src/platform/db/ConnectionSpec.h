#pragma once
#include "Backend.h"
#include "ParamList.h"

#include <QString>

namespace db {

// Where a connection goes: an SQLite folder of schema files, or a PostgreSQL conninfo
// ("host=... port=... dbname=... user=..."; a password may come from the settings instead).
struct ConnectionSpec {
    Backend backend = Backend::Sqlite;
    QString sqliteFolder;
    QString pgConninfo;
    QString user;     // session user (SQLite reports it as USER; PostgreSQL: the login role)
    QString password; // never logged

    static ConnectionSpec sqlite(const QString& folder, const QString& user = QStringLiteral("KAVRO"));
    static ConnectionSpec postgres(const QString& conninfo);
    // SERVER NAME holds the folder or the conninfo; USER NAME and PASSWORD complete it.
    static ConnectionSpec fromParams(const ParamList& params);
    // Server text form, as the host writes it into SERVER NAME.
    QString serverName() const { return backend == Backend::Sqlite ? sqliteFolder : pgConninfo; }
    // The server text as it may be shown: a password in it masked.
    QString shownName() const;
    // The server text without a password, for where others may read it (the session rows):
    // a password comes from the settings (server/password) there.
    QString serverNameWithoutPassword() const;
    // A SERVER NAME that names a PostgreSQL server (a conninfo) rather than an SQLite folder.
    static bool looksLikePostgres(const QString& server);
};

} // namespace db
