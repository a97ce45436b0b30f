#pragma once
#include <QString>
#include <memory>
#include <optional>

namespace db {

class Connection;
class Database;

// A hot standby of the PostgreSQL server behind a primary connection, for statements that only
// read: a connection of its own there, published in the primary's session under a name of its own
// for as long as this lives. The server's rights stay the boundary: the standby is reached as the
// primary's login and takes the same role step (the role the primary's session acts as), so it
// grants no more than the primary would.
class StandbyDatabase {
public:
    // Opens `conninfo` as the primary connection's login (a user the conninfo names must be that
    // login), with `password` when given and a short connect timeout unless the conninfo names
    // one; takes the primary session's role step, carries over the settings of the primary's
    // session the statements read (time zone, date style, search path, the ERP's session values)
    // and checks that the server is a standby in recovery, of the primary's cluster, on the same
    // database. Throws DbError, its text fit to show (no password), when it cannot.
    StandbyDatabase(Connection& primary, const QString& conninfo, const QString& password = QString(),
                    int connectTimeoutSeconds = 3);
    ~StandbyDatabase();
    StandbyDatabase(const StandbyDatabase&) = delete;
    StandbyDatabase& operator=(const StandbyDatabase&) = delete;

    // The name queries reach the standby by.
    QString databaseName() const;
    Connection& connection() const { return *m_connection; }
    // "host:port/database", for messages.
    QString describe() const { return m_described; }

    // How far the standby's replay stands behind, in seconds: 0 while its receiver runs and it has
    // replayed all the WAL it received (nothing waits to be replayed); otherwise the time since the
    // last transaction it replayed (a paused or stalled replay, or a standby cut off from the
    // primary). Empty when the standby cannot tell (it has replayed no transaction since it started
    // and has WAL waiting). Throws DbError when the standby does not answer.
    std::optional<double> replayLagSeconds();

private:
    std::unique_ptr<Connection> m_connection;
    std::unique_ptr<Database> m_database;
    QString m_described;
};

} // namespace db
