/*
 * Turns a variant and its parameters into a query ready to open: the old one is closed, the
 * statement set in the database's dialect, and then the values bound.
 */
#include "ReportParameters.h"

#include "ReportStatements.h"
#include "db/Connection.h"
#include "db/Database.h"
#include "db/Dialect.h"
#include "db/Query.h"

namespace estorno {

void vincularParametros(db::Query& query, const ParametrosRelatorio& p)
{
    query.setFloat(QStringLiteral("CODIGO_EMPRESA"), p.codigoEmpresa);
    query.setFloat(QStringLiteral("ANO"), p.ano);
    // A null month is bound as null and, like "00", selects every month.
    if (p.mes.isNull())
        query.setNull(QStringLiteral("MES"));
    else
        query.setString(QStringLiteral("MES"), p.mes);
}

void prepararRelatorio(db::Query& query, Variante v, const ParametrosRelatorio& p)
{
    query.close();
    query.setSql(sqlRelatorio(v, query.database().connection().dialect()));
    vincularParametros(query, p);
}

} // namespace estorno
