#pragma once
#include "PgRowReader.h"
#include "RowSource.h"

#include <QString>
#include <QVariant>
#include <QVector>
#include <memory>

class QSqlDatabase;
struct pg_conn;
struct pg_result;

namespace db {

// A query's rows read through a server-side cursor, a batch at a time: a year of documents never
// sits whole in the client, and other statements may run on the connection between batches (a
// report's title block asks the user's name while its rows are read). The cursor is held over
// transaction ends, so it neither needs nor leaves an open transaction.
class PgCursor final : public RowSource {
public:
    // Declares the cursor for a statement with $n markers and their values in order. Null when a
    // column has a type only the driver reads: the cursor is closed again and the caller runs the
    // statement the usual way. Throws on the server's errors.
    static std::unique_ptr<PgCursor> declare(const QSqlDatabase& db, const QString& numberedSql, const QVector<QVariant>& values);
    ~PgCursor();
    PgCursor(const PgCursor&) = delete;
    PgCursor& operator=(const PgCursor&) = delete;

    QStringList fieldNames() const override { return m_reader.fieldNames(); }
    QVector<bool> numericColumns() const override { return m_reader.numericColumns(); }
    bool next(QVector<QVariant>& row) override;
    void abandon() override { m_conn = nullptr; }

private:
    PgCursor(pg_conn* conn, QString name) : m_conn(conn), m_name(std::move(name)) {}
    void clearBatch();

    pg_conn* m_conn;
    QString m_name;
    pg_result* m_description = nullptr;
    pg_result* m_batch = nullptr;
    int m_row = 0;
    bool m_done = false;
    PgRowReader m_reader;
};

} // namespace db
