#pragma once
#include "PgCall.h"
#include "PgRowReader.h"
#include "RowSource.h"

#include <memory>

class QSqlDatabase;

namespace db {

// The rows of a statement's whole result, received at once and read from the client library's
// copy of it, which outlives the connection.
class PgResultRows final : public RowSource {
public:
    // Runs one statement with $n markers and its values as binds (pgExecute). Null when the
    // connection is not the server's. Throws on the server's errors.
    static std::unique_ptr<PgResultRows> run(const QSqlDatabase& db, const QString& numberedSql, const QVector<QVariant>& values);

    // A command's result has no columns.
    bool hasColumns() const;
    QStringList fieldNames() const override { return m_reader.fieldNames(); }
    QVector<bool> numericColumns() const override { return m_reader.numericColumns(); }
    bool next(QVector<QVariant>& row) override;
    void abandon() override {}

private:
    explicit PgResultRows(PgResult result);
    PgResult m_result;
    PgRowReader m_reader;
    int m_row = 0;
};

} // namespace db
