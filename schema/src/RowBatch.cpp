/*
 * Collects rows as text in one growing INSERT and sends it when the row limit is reached or flush
 * is called.
 */
#include "RowBatch.h"

#include <QSqlError>
#include <QSqlQuery>

#include <stdexcept>

namespace kavroserver {

RowBatch::RowBatch(QSqlDatabase& db, const QString& table, const QStringList& columns, int rowsPerStatement)
    : m_db(db), m_head(QStringLiteral("INSERT INTO %1 (%2) VALUES ").arg(table, columns.join(QStringLiteral(", ")))),
      m_columns(columns.size()), m_limit(rowsPerStatement)
{
}

void RowBatch::add(const QStringList& literals)
{
    if (literals.size() != m_columns)
        throw std::logic_error(("linha com número errado de colunas para " + m_head).toStdString());
    // The head opens each statement and later rows follow a comma. Values go in as they stand, so
    // callers pass finished SQL literals, quotes included.
    m_sql += m_pending == 0 ? m_head : QStringLiteral(",");
    m_sql += QLatin1Char('(') + literals.join(QLatin1Char(',')) + QLatin1Char(')');
    ++m_pending;
    ++m_rows;
    if (m_pending >= m_limit)
        flush();
}

void RowBatch::flush()
{
    // The parent is flushed even when this batch is empty, and before this batch's own statement,
    // so referenced rows exist first.
    if (m_parent)
        m_parent->flush();
    if (m_pending == 0)
        return;
    QSqlQuery q(m_db);
    if (!q.exec(m_sql))
        throw std::runtime_error(
            (q.lastError().databaseText().trimmed() + QStringLiteral("\n  em: ") + m_sql.left(200)).toStdString());
    m_sql.clear();
    m_pending = 0;
}

} // namespace kavroserver
