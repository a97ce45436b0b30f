#include "ListasRelatorio.h"

#include "db/Dialect.h"
#include "frame/SessionRoutines.h"

QString sqlEmpresas(const db::Dialect& d)
{
    return QStringLiteral("SELECT codigo_empresa, %1 || ' - ' || razao_social AS razao_social "
                          "FROM kavro_fis.empresa WHERE %2 = 1 ORDER BY codigo_empresa")
        .arg(d.codeTwoDigits(QStringLiteral("codigo_empresa")), permissaoEmpresa(d.backend(), QStringLiteral("codigo_empresa")));
}

QString sqlMeses(const db::Dialect& d)
{
    if (d.backend() == db::Backend::Sqlite)
        return QStringLiteral("SELECT '00' AS NUMERO, '<Todos>' AS MES FROM dual UNION ALL "
                              "SELECT substr('0' || column1, -2, 2), kavro_mes_extenso(column1) "
                              "FROM (VALUES (1),(2),(3),(4),(5),(6),(7),(8),(9),(10),(11),(12)) ORDER BY 1");
    return QStringLiteral("SELECT '00' AS NUMERO, '<Todos>' AS MES FROM dual UNION ALL "
                          "SELECT to_char(d, 'MM'), kavro.mes_extenso(CAST(extract(month FROM d) AS integer)) "
                          "FROM generate_series(date_trunc('year', kavro.sysdate()), "
                          "date_trunc('year', kavro.sysdate()) + interval '11 months', interval '1 month') AS d ORDER BY 1");
}
