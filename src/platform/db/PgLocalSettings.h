#pragma once
#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>

class QSqlDatabase;
struct pg_conn;

namespace db {

using ServerSettings = QList<QPair<QString, QString>>;

// Server settings for the statements run while it lives, and no longer: set as the transaction's
// own, in a transaction begun here when none is open (ended with it) or else in the open one, where
// the values before are put back. The host's session keeps its own settings either way.
class PgLocalSettings {
public:
    // Throws the server's message when a setting is refused.
    PgLocalSettings(const QSqlDatabase& db, const ServerSettings& settings);
    ~PgLocalSettings();
    // The connection is gone: nothing is put back.
    void abandon() { m_conn = nullptr; }
    PgLocalSettings(const PgLocalSettings&) = delete;
    PgLocalSettings& operator=(const PgLocalSettings&) = delete;

private:
    void end();

    pg_conn* m_conn = nullptr;
    bool m_begun = false;
    QList<QPair<QByteArray, QByteArray>> m_previous;
};

} // namespace db
