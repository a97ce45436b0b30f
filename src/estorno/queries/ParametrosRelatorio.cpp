/*
 * Binds a report's parameters to its query and tells whether a month text means the whole year.
 */
#include "ParametrosRelatorio.h"

#include "db/Query.h"

#include <algorithm>

namespace estorno {

bool todosOsMeses(const QString& mes)
{
    // all_of holds for no characters, hence null and empty; "10" fails at its 1.
    return std::all_of(mes.cbegin(), mes.cend(), [](QChar c) { return c == QLatin1Char('0'); });
}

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
