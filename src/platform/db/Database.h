#pragma once
#include "ParamList.h"

#include <QList>
#include <QString>
#include <functional>
#include <memory>

namespace db {

class Connection;
class Query;
class Session;

// A named database of a session: either an adopted external connection (the host's handle) or a
// connection of its own, opened on first use from its parameter list.
class Database {
public:
    explicit Database(const QString& databaseName, Session& session);
    explicit Database(const QString& databaseName);
    ~Database(); // closes a connection of its own; only drops an adopted one
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;

    QString databaseName() const { return m_name; }
    Session& session() const { return m_session; }

    QString driverName() const { return m_driver; }
    void setDriverName(const QString& driver) { m_driver = driver; }
    bool loginPrompt() const { return false; } // never asks the user

    const ParamList& params() const { return m_params; }
    // Replaces the whole list. Refused while a handle is attached.
    void setParams(const ParamList& params);

    // Runs each time the database opens a connection of its own (never on adoption).
    using AfterConnect = std::function<void(Database&)>;
    void setAfterConnect(AfterConnect hook) { m_afterConnect = std::move(hook); }

    // Adopts an external connection. `handle` must be the address of a live Connection of this
    // database's session; anything else is refused without being dereferenced.
    void attachHandle(const void* handle);
    void detachHandle();
    bool hasHandle() const { return m_adopted != nullptr; }
    const void* handle() const { return m_adopted; }

    bool connected() const;
    // The connection in use, opening one of its own when none is adopted or open.
    Connection& connection();

    // Closes every dataset that uses this database, then the connection (an adopted one is only dropped).
    void close();
    void closeDatasets();

private:
    friend class Query;
    void addDataset(Query* q);
    void removeDataset(Query* q);

    QString m_name;
    Session& m_session;
    QString m_driver;
    ParamList m_params;
    AfterConnect m_afterConnect;
    Connection* m_adopted = nullptr;
    std::unique_ptr<Connection> m_own;
    QList<Query*> m_datasets;
};

} // namespace db
