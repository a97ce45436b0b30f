#pragma once
#include <QByteArrayList>
#include <QString>
#include <QVariant>
#include <QVector>
#include <memory>

class QSqlDatabase;
struct pg_conn;
struct pg_result;

namespace db {

// Calls into the server's client library made beside the driver.

// The client library's connection under a driver's PostgreSQL connection; null for any other.
pg_conn* pgConnection(const QSqlDatabase& db);

// The server's own message for a failed result, or the connection's when there is no result.
QString pgMessage(const pg_result* result, pg_conn* conn);

using PgResult = std::unique_ptr<pg_result, void (*)(pg_result*)>;

// Takes `result` over; throws the server's message unless it holds rows or a completed command.
PgResult pgChecked(pg_result* result, pg_conn* conn);

// Bind values as the client library sends them, apart from the statement's text: texts in the
// server's text form, bytes in binary form. A text holding a NUL character is refused (the
// library would cut it there).
class PgParams {
public:
    explicit PgParams(const QVector<QVariant>& values);
    int count() const { return static_cast<int>(m_values.size()); }
    const char* const* values() const { return m_values.constData(); }
    const int* lengths() const { return m_lengths.constData(); }
    const int* formats() const { return m_formats.constData(); }

private:
    QByteArrayList m_data;
    QVector<const char*> m_values;
    QVector<int> m_lengths;
    QVector<int> m_formats;
};

// Waits until the server's next result has come. While it waits, the installed Interruption is
// asked whether to stop: then the statement is cancelled, what is left of it read, and Interrupted
// thrown. Returns at once when no Interruption is installed (the library's own call then waits).
void pgAwait(pg_conn* conn);
// Stops the statement sent last and reads what is left of it, so that the connection takes the next one.
void pgCancel(pg_conn* conn);

// Runs one statement with $n markers through the extended protocol and returns its whole result:
// the server parses the text as one statement (a second one is refused) and takes the values
// as binds, never as text of the statement. Throws the server's message.
PgResult pgExecute(pg_conn* conn, const QString& numberedSql, const PgParams& params);

} // namespace db
