/*
 * Gives its queries one connection to work on: the adopted one if there is one, else its own,
 * opened at the first request. Queries register here so that they can be closed before a
 * connection of its own is destroyed.
 */
#include "Database.h"

#include "Connection.h"
#include "ConnectionSpec.h"
#include "DbError.h"
#include "Query.h"
#include "Session.h"

namespace db {

Database::Database(const QString& databaseName, Session& session) : m_name(databaseName), m_session(session)
{
    m_session.addDatabase(this);
}

Database::Database(const QString& databaseName) : Database(databaseName, Session::defaultSession()) {}

Database::~Database()
{
    close();
    // Queries still registered are told, since they may outlive this object.
    for (Query* q : m_datasets)
        q->databaseGone();
    m_session.removeDatabase(this);
}

void Database::setParams(const ParamList& params)
{
    if (m_adopted)
        throw DbError(
            QStringLiteral(
                "Os parâmetros do banco de dados '%1' não podem mudar enquanto a conexão do programa anfitrião está associada.")
                .arg(m_name));
    m_params = params;
}

void Database::attachHandle(const void* handle)
{
    if (!m_session.ownsConnection(handle))
        throw DbError(
            QStringLiteral("A conexão recebida do programa anfitrião não é uma conexão aberta desta sessão de banco de dados."),
            QStringLiteral("Database handle owned by a different session"));
    // Datasets close first because they may still be reading from the connection about to be
    // destroyed. When a handle was already attached, it is simply replaced.
    if (m_own) {
        closeDatasets();
        m_own.reset();
    }
    m_adopted = static_cast<Connection*>(const_cast<void*>(handle));
}

void Database::detachHandle() { m_adopted = nullptr; }

bool Database::connected() const { return m_adopted || m_own; }

Connection& Database::connection()
{
    if (m_adopted) {
        // The host may have closed its connection behind our back.
        if (!m_session.ownsConnection(m_adopted))
            throw DbError(
                QStringLiteral("A conexão do programa anfitrião com o banco de dados '%1' não está mais aberta.").arg(m_name));
        return *m_adopted;
    }
    if (!m_own) {
        // Stored before the hook runs, so a hook that calls connection() gets this one instead of
        // opening another.
        m_own = Connection::open(ConnectionSpec::fromParams(m_params), m_session);
        // A failing step leaves the connection open; the failure reaches the statement that connected.
        if (m_afterConnect)
            m_afterConnect(*this);
    }
    return *m_own;
}

void Database::close()
{
    closeDatasets();
    m_own.reset();
    m_adopted = nullptr;
}

void Database::closeDatasets()
{
    // Loops over a copy, so a query that leaves the list while closing does not disturb the
    // iteration.
    const auto datasets = m_datasets;
    for (Query* q : datasets)
        q->close();
}

void Database::addDataset(Query* q)
{
    // Adding a query twice has no effect, so it is closed once per pass.
    if (!m_datasets.contains(q))
        m_datasets.append(q);
}

void Database::removeDataset(Query* q) { m_datasets.removeAll(q); }

} // namespace db
