#pragma once
#include "PgCall.h"
#include "PgLocalSettings.h"
#include "PgRowReader.h"
#include "RowSource.h"
#include "RowSpool.h"

#include <QString>
#include <QVariant>
#include <QVector>
#include <memory>

class QSqlDatabase;

namespace db {

// A query's rows read as the server sends them, one at a time. The server runs the statement once,
// without keeping a copy of its result or waiting for requests, and may share the work among its
// parallel workers, which it never does for a cursor. While rows are still coming the connection
// serves nothing else: when another statement wants it (a report's title block asks the user's
// name), release() receives the rest into a spool (RowSpool), read from there in the same order.
class PgStream final : public RowSource {
public:
    // Runs one statement with $n markers and their values in order, as binds; `settings`, if given,
    // are taken over and ended once the last row has been received. Null when the connection is
    // not the server's (nothing has run then). Throws on the server's errors.
    static std::unique_ptr<PgStream> run(const QSqlDatabase& db, const QString& numberedSql, const QVector<QVariant>& values,
                                         std::unique_ptr<PgLocalSettings>& settings);
    ~PgStream() override;
    PgStream(const PgStream&) = delete;
    PgStream& operator=(const PgStream&) = delete;

    QStringList fieldNames() const override { return m_reader.fieldNames(); }
    QVector<bool> numericColumns() const override { return m_reader.numericColumns(); }
    // A failure of the server after some rows is thrown once the rows before it have been read.
    bool next(QVector<QVariant>& row) override;
    void release() override;
    void abandon() override;

private:
    PgStream() = default;
    // The connection's next result that holds a row; null at the end, with the failure met, if
    // any, kept in m_failure and the connection free again.
    PgResult receive();
    void end();
    void stop();

    pg_conn* m_conn = nullptr;                // set while rows are still coming
    PgResult m_description{nullptr, nullptr}; // the columns' description, kept for their names
    PgResult m_current{nullptr, nullptr};     // the result of the row read last
    int m_currentRow = 0;
    std::unique_ptr<PgLocalSettings> m_settings;
    RowSpool m_spool;
    bool m_spooled = false;
    QVector<Cell> m_cells;
    QString m_failure;
    PgRowReader m_reader;
};

} // namespace db
