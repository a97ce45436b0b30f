#pragma once
#include <QList>
#include <QSet>
#include <QString>

namespace db {

class Connection;
class Database;

// A database session: the databases published under their names (matched without regard to
// case) and the connections it owns. The host's handle is the address of a Connection of the
// default session.
class Session {
public:
    explicit Session(const QString& name);
    ~Session();
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    static Session& defaultSession();
    QString name() const { return m_name; }

    void addDatabase(Database* database);
    void removeDatabase(Database* database);
    Database* findDatabase(const QString& databaseName) const;
    // Throws DbError when no database of that name is published.
    Database& database(const QString& databaseName) const;

    // True when `handle` is the address of a live connection of this session. The pointer is
    // only compared, never dereferenced, so any value is safe to ask about.
    bool ownsConnection(const void* handle) const;

private:
    friend class Connection;
    void addConnection(Connection* c) { m_connections.insert(c); }
    void removeConnection(Connection* c) { m_connections.remove(c); }

    QString m_name;
    QList<Database*> m_databases;
    QSet<const void*> m_connections;
};

} // namespace db
