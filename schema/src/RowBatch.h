#pragma once

#include <QSqlDatabase>
#include <QString>
#include <QStringList>

namespace kavroserver {

// Rows of one table written as multi-row INSERT statements of literal values, a few hundred
// rows at a time: the fastest plain-SQL path on both engines. Call flush() when done; a
// failing statement throws std::runtime_error.
class RowBatch {
public:
    RowBatch(QSqlDatabase& db, const QString& table, const QStringList& columns, int rowsPerStatement = 400);

    void add(const QStringList& literals);
    void flush();
    // Rows that reference another batch's rows: that batch is written first.
    void writeAfter(RowBatch* parent) { m_parent = parent; }
    qint64 rows() const { return m_rows; }

private:
    QSqlDatabase& m_db;
    QString m_head;
    qsizetype m_columns;
    int m_limit;
    int m_pending = 0;
    qint64 m_rows = 0;
    QString m_sql;
    RowBatch* m_parent = nullptr;
};

} // namespace kavroserver
