/*
 * Keeps the databases a session publishes, looks them up by name and tells whether a handle is one
 * of its connections; the databases are held as plain pointers, so each must be removed before it
 * is destroyed.
 */
#include "Session.h"

#include "Database.h"
#include "DbError.h"

namespace db {

Session::Session(const QString& name) : m_name(name) {}

Session::~Session() = default;

Session& Session::defaultSession()
{
    static Session s(QStringLiteral("Default"));
    return s;
}

void Session::addDatabase(Database* database)
{
    if (!m_databases.contains(database))
        m_databases.append(database);
}

void Session::removeDatabase(Database* database) { m_databases.removeAll(database); }

Database* Session::findDatabase(const QString& databaseName) const
{
    // Names that differ only in case are one name here, and of two such databases the one added
    // first is found.
    for (Database* d : m_databases)
        if (d->databaseName().compare(databaseName, Qt::CaseInsensitive) == 0)
            return d;
    return nullptr;
}

Database& Session::database(const QString& databaseName) const
{
    Database* d = findDatabase(databaseName);
    if (!d)
        throw DbError(QStringLiteral("O banco de dados '%1' não foi encontrado na sessão %2.").arg(databaseName, m_name),
                      QStringLiteral("Database '%1' not found in session %2").arg(databaseName, m_name));
    return *d;
}

bool Session::ownsConnection(const void* handle) const { return handle && m_connections.contains(handle); }

} // namespace db
