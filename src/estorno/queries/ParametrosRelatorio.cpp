#include "ParametrosRelatorio.h"

#include "db/Query.h"

namespace estorno {

void vincularParametros(db::Query& query, const ParametrosRelatorio& p)
{
    query.setFloat(QStringLiteral("CODIGO_EMPRESA"), p.codigoEmpresa);
    query.setFloat(QStringLiteral("ANO"), p.ano);
    if (p.mes.isNull())
        query.setNull(QStringLiteral("MES"));
    else
        query.setString(QStringLiteral("MES"), p.mes);
}

} // namespace estorno
