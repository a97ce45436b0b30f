/*
 * Turns movement sets into SELECT text in three forms. select() writes one set with a row per
 * configuration match. selectWeighted() reads several sets over one base and replaces repeated
 * rows with a count. selectTagged() reads them over one base joined to the configuration rows that
 * taggedConfiguration() puts together. In the combined forms a set is known by its position in the
 * list, so the same list in the same order must be used throughout.
 */
#include "ConjuntoMovimento.h"

#include <stdexcept>

namespace estorno {

namespace {

const QString kCross = QStringLiteral("\n CROSS JOIN ");
const QString kAnd = QStringLiteral("\n   AND ");

} // namespace

// CROSS JOIN keeps the written order on the embedded engine: the documents of the scope and
// months through their company and date index (or the few configured categories first), then the
// look-ups by key. The server plans it as any inner join.
QString ConjuntoMovimento::select(const QString& columns, const QString& groupBy) const
{
    QStringList from = tabelas;
    // The keys and the conditions among configuration tables go into WHERE because CROSS JOIN
    // takes no ON clause. The lists are copies, so the set itself stays unchanged.
    QStringList where = condicoes + filtros + configuracaoInterna;
    for (const auto& k : chaves)
        where << k.first + QStringLiteral(" = ") + k.second;
    if (configuracaoAntes)
        from = configuracao + from;
    else
        from += configuracao;
    QString sql = QStringLiteral("SELECT ") + columns + QStringLiteral("\n  FROM ") + from.join(kCross);
    // Comes after the inner joins since its ON clause refers to their aliases. No condition in
    // WHERE may test EM, or the unmatched rows that the outer join preserves would be lost.
    if (!exclusao.isEmpty())
        sql += QStringLiteral("\n ") + exclusao;
    sql += QStringLiteral("\n WHERE ") + where.join(kAnd);
    if (!groupBy.isEmpty())
        sql += QStringLiteral("\n GROUP BY ") + groupBy;
    return sql;
}

// The braces keep the placeholder distinct from the SQL alias PESO1 and stop index 1 from matching
// inside {PESO10}.
QString ConjuntoMovimento::peso(int index) { return QStringLiteral("{PESO%1}").arg(index); }

QString ConjuntoMovimento::weightJoin(int index) const
{
    // Without a configuration there is nothing to count, and weight() uses a constant 1 instead.
    if (configuracao.isEmpty())
        return {};
    // The configuration counted per key, so that each base row finds its number of matches.
    const QString alias = QStringLiteral("PESO%1").arg(index);
    QStringList keys;
    QStringList on;
    // Key k is named CHAVE1, CHAVE2 and so on, by position. Grouping by all the keys leaves at
    // most one row per key combination, so the LEFT JOIN can't multiply base rows. A key listed
    // twice gives N = 2, which stands for the two rows select() would return. A set with a
    // configuration needs at least one key.
    for (int k = 0; k < chaves.size(); ++k) {
        const QString column = QStringLiteral("CHAVE%1").arg(k + 1);
        keys << chaves.at(k).first + QStringLiteral(" AS ") + column;
        on << alias + QLatin1Char('.') + column + QStringLiteral(" = ") + chaves.at(k).second;
    }
    QString sub = QStringLiteral("SELECT ") + keys.join(QStringLiteral(", ")) + QStringLiteral(", COUNT(*) AS N FROM ")
                  + configuracao.join(QStringLiteral(", "));
    if (!configuracaoInterna.isEmpty())
        sub += QStringLiteral(" WHERE ") + configuracaoInterna.join(QStringLiteral(" AND "));
    QStringList group;
    for (const auto& k : chaves)
        group << k.first;
    sub += QStringLiteral(" GROUP BY ") + group.join(QStringLiteral(", "));
    return QStringLiteral("\n  LEFT JOIN (") + sub + QStringLiteral(") ") + alias + QStringLiteral("\n    ON ")
           + on.join(QStringLiteral(" AND "));
}

QString ConjuntoMovimento::weight(int index) const
{
    // An item without a match gets a null N from the LEFT JOIN, which must count as 0.
    const QString count = configuracao.isEmpty() ? QStringLiteral("1") : QStringLiteral("COALESCE(PESO%1.N, 0)").arg(index);
    if (filtros.isEmpty())
        return count;
    // The filters go into the weight, not into WHERE, because a row that this set rejects may
    // still count for another.
    return QStringLiteral("(CASE WHEN ") + filtros.join(QStringLiteral(" AND ")) + QStringLiteral(" THEN ") + count
           + QStringLiteral(" ELSE 0 END)");
}

QString ConjuntoMovimento::selectWeighted(const QList<ConjuntoMovimento>& sets, const QString& columns, const QString& groupBy)
{
    // The list must hold at least one set, and `groupBy` must not be empty, as it is written
    // unconditionally. `configuracaoAntes` has no effect here: the base comes first.
    const ConjuntoMovimento& base = sets.first();
    QString from = base.tabelas.join(kCross);
    QStringList any;
    QString cols = columns;
    for (int i = 0; i < sets.size(); ++i) {
        const ConjuntoMovimento& s = sets.at(i);
        // Only the first set's tables and conditions are written, so a different base would
        // silently give wrong sums. An exclusion is refused because the count per key can't tell
        // which configuration rows exclude the item's material.
        if (s.tabelas != base.tabelas || s.condicoes != base.condicoes || !s.exclusao.isEmpty())
            throw std::logic_error("movement sets read together must share their base");
        from += s.weightJoin(i);
        // A column such as SUM(V * {PESO0}) adds 200 for an item with V = 100 that is listed
        // twice, as two separate rows would.
        cols.replace(peso(i), s.weight(i));
        any << s.weight(i) + QStringLiteral(" > 0");
    }
    return QStringLiteral("SELECT ") + cols + QStringLiteral("\n  FROM ") + from + QStringLiteral("\n WHERE ")
           + base.condicoes.join(kAnd) + kAnd + QLatin1Char('(') + any.join(QStringLiteral(" OR ")) + QLatin1Char(')')
           + QStringLiteral("\n GROUP BY ") + groupBy;
}

} // namespace estorno

namespace estorno {

// The name must match the alias that selectTagged() gives the configuration table and the tag
// column written by taggedConfiguration().
QString ConjuntoMovimento::conjunto() { return QStringLiteral("CONFIGURACAO.CONJUNTO"); }

QString ConjuntoMovimento::taggedConfiguration(const QList<ConjuntoMovimento>& sets)
{
    const ConjuntoMovimento& base = sets.first();
    QStringList legs;
    for (int i = 0; i < sets.size(); ++i) {
        const ConjuntoMovimento& s = sets.at(i);
        if (s.tabelas != base.tabelas || s.condicoes != base.condicoes || !s.exclusao.isEmpty() || s.configuracao.isEmpty()
            || s.chaves.size() != base.chaves.size())
            throw std::logic_error("movement sets read together must share their base and their keys");
        QStringList keys;
        for (int k = 0; k < s.chaves.size(); ++k) {
            // The join to the item is written once, from the first set's keys, so the item
            // expressions must agree position by position. The configuration columns may differ,
            // since both become CHAVE1, CHAVE2 and so on.
            if (s.chaves.at(k).second != base.chaves.at(k).second)
                throw std::logic_error("movement sets read together must match the item by the same keys");
            keys << s.chaves.at(k).first + QStringLiteral(" AS CHAVE%1").arg(k + 1);
        }
        QString leg = QStringLiteral("SELECT ") + keys.join(QStringLiteral(", "))
                      + QStringLiteral(", %1 AS CONJUNTO FROM ").arg(i) + s.configuracao.join(QStringLiteral(", "));
        if (!s.configuracaoInterna.isEmpty())
            leg += QStringLiteral(" WHERE ") + s.configuracaoInterna.join(QStringLiteral(" AND "));
        legs << leg;
    }
    // UNION ALL keeps duplicates: a configuration row listed twice must give the item twice, as in
    // select().
    return legs.join(QStringLiteral("\n UNION ALL\n"));
}

QString ConjuntoMovimento::selectTagged(const QList<ConjuntoMovimento>& sets, const QString& columns,
                                        const QString& configuration)
{
    const ConjuntoMovimento& base = sets.first();
    QStringList filters;
    // Each set's filters are tied to its own tag, so they can't reject another set's rows. With a
    // filter only on set 1 this gives (tag = 0) OR (tag = 1 AND filter). An item matched by both
    // sets returns one row for each match.
    for (int i = 0; i < sets.size(); ++i)
        filters << QStringLiteral("(") + conjunto() + QStringLiteral(" = %1").arg(i)
                       + (sets.at(i).filtros.isEmpty()
                              ? QString()
                              : QStringLiteral(" AND ") + sets.at(i).filtros.join(QStringLiteral(" AND ")))
                       + QLatin1Char(')');
    QStringList where = base.condicoes;
    for (int k = 0; k < base.chaves.size(); ++k)
        where << QStringLiteral("CONFIGURACAO.CHAVE%1 = ").arg(k + 1) + base.chaves.at(k).second;
    where << QLatin1Char('(') + filters.join(QStringLiteral(" OR ")) + QLatin1Char(')');
    // `configuration` is the name of the table holding the text of taggedConfiguration(). The
    // compatibility checks are made there, so both calls must receive the same list.
    return QStringLiteral("SELECT ") + columns + QStringLiteral("\n  FROM ") + base.tabelas.join(kCross) + kCross + configuration
           + QStringLiteral(" CONFIGURACAO\n WHERE ") + where.join(kAnd);
}

} // namespace estorno
