/*
 * Builds the SQL texts for the company and month lists and for single lines of them, without
 * running anything. The list and the single line share their helpers, so both show the same
 * wording.
 */
#include "ListasRelatorio.h"

#include "db/Dialect.h"
#include "frame/SessionRoutines.h"

namespace {

// Ends inside its WHERE clause, so a caller may append either an AND condition or an ORDER BY.
QString linhaEmpresa(const db::Dialect& d)
{
    return QStringLiteral("SELECT codigo_empresa, %1 || ' - ' || razao_social AS razao_social "
                          "FROM kavro_fis.empresa WHERE %2 = 1")
        .arg(d.codeTwoDigits(QStringLiteral("codigo_empresa")), permissaoEmpresa(d.backend(), QStringLiteral("codigo_empresa")));
}

// The month's name as the list shows it, for an integer month expression.
QString nomeMes(const db::Dialect& d, const QString& mes)
{
    if (d.backend() == db::Backend::Sqlite)
        return QStringLiteral("kavro_mes_extenso(%1)").arg(mes);
    return QStringLiteral("kavro.mes_extenso(CAST(%1 AS integer))").arg(mes);
}

} // namespace

QString sqlEmpresas(const db::Dialect& d) { return linhaEmpresa(d) + QStringLiteral(" ORDER BY codigo_empresa"); }

QString sqlEmpresa(const db::Dialect& d) { return linhaEmpresa(d) + QStringLiteral(" AND codigo_empresa = :CODIGO_EMPRESA"); }

QString sqlMeses(const db::Dialect& d)
{
    // The zero is put in front and the last two characters kept: 3 gives '03' and 12 gives '12'.
    // The two-digit texts also keep '00' first in the sort.
    if (d.backend() == db::Backend::Sqlite)
        return QStringLiteral("SELECT '00' AS NUMERO, '<Todos>' AS MES FROM dual UNION ALL "
                              "SELECT substr('0' || column1, -2, 2), %1 "
                              "FROM (VALUES (1),(2),(3),(4),(5),(6),(7),(8),(9),(10),(11),(12)) ORDER BY 1")
            .arg(nomeMes(d, QStringLiteral("column1")));
    return QStringLiteral("SELECT '00' AS NUMERO, '<Todos>' AS MES FROM dual UNION ALL "
                          "SELECT to_char(d, 'MM'), %1 "
                          "FROM generate_series(date_trunc('year', kavro.sysdate()), "
                          "date_trunc('year', kavro.sysdate()) + interval '11 months', interval '1 month') AS d ORDER BY 1")
        .arg(nomeMes(d, QStringLiteral("extract(month FROM d)")));
}

QString sqlMes(const db::Dialect& d)
{
    const QString numero = QStringLiteral("CAST(:NUMERO AS integer)");
    return QStringLiteral("SELECT CASE WHEN %1 BETWEEN 1 AND 12 THEN %2 ELSE '<Todos>' END AS MES%3")
        .arg(numero, nomeMes(d, numero), d.fromDual());
}
