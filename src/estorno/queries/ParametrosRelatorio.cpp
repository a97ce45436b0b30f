#include "ParametrosRelatorio.h"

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
    if (p.mes.isNull())
        query.setNull(QStringLiteral("MES"));
    else
        query.setString(QStringLiteral("MES"), p.mes);
}

void prepararRelatorio(db::Query& query, Variante v, const ParametrosRelatorio& p)
{
    query.close();
    query.setSql(sqlRelatorio(v, query.database().connection().dialect()));
    query.setDecimalFields(colunasExatas(v));
    query.setDateFields({QStringLiteral("DATA_EMISSAO")});
    // A leg joins up to ten tables, its views' and the company scope's included, written as explicit
    // joins so that the embedded engine keeps their order: the server's planner weighs them all
    // together only above its default of eight, and otherwise reads every company's documents of
    // a category before choosing the scope's. Compiling a statement to machine code took the
    // server a third of a second with no gain to show for it, and seconds once the plan looks
    // costly enough for the server to optimise that code as well.
    query.setUnidirectional(descricao(v).adiante);
    query.setServerSettings({{QStringLiteral("join_collapse_limit"), QStringLiteral("12")},
                             {QStringLiteral("jit"), QStringLiteral("off")}});
    vincularParametros(query, p);
}

} // namespace estorno
