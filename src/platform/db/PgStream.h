#pragma once
#include "PgCall.h"
#include "PgRowReader.h"
#include "RowSource.h"
#include "RowSpool.h"

#include <QString>
#include <QVariant>
#include <QVector>
#include <memory>

class QSqlDatabase;

namespace db {

// A query's rows received as the server sends them, one at a time, and kept aside in a spool
// (RowSpool) until read. The server runs the statement once, without keeping a copy of its result
// or waiting for requests, and may share the work among its parallel workers, which it never does
// for a cursor; the connection is free again when the statement opens, so other statements may
// run on it while the rows are read (a report's title block asks the user's name).
class PgStream final : public RowSource {
public:
    // Runs a statement with $n markers and their values in order. Null when a column has a type
    // only the driver reads or a value has no text form: nothing has run then, and the caller runs
    // the statement the usual way. Throws on the server's errors.
    static std::unique_ptr<PgStream> run(const QSqlDatabase& db, const QString& numberedSql, const QVector<QVariant>& values);
    PgStream(const PgStream&) = delete;
    PgStream& operator=(const PgStream&) = delete;

    QStringList fieldNames() const override { return m_reader.fieldNames(); }
    QVector<bool> numericColumns() const override { return m_reader.numericColumns(); }
    bool next(QVector<QVariant>& row) override;
    void abandon() override {} // the server holds nothing of it

private:
    PgStream() = default;

    PgResult m_description{nullptr, nullptr}; // the columns' description, kept for their names
    RowSpool m_spool;
    QVector<Cell> m_cells;
    PgRowReader m_reader;
};

} // namespace db
