#include "PrepararConsulta.h"

#include "ConsultasRelatorio.h"
#include "db/Connection.h"
#include "db/Database.h"
#include "db/Dialect.h"
#include "db/Query.h"

namespace estorno {

void prepararConsulta(db::Query& query, Variante v, const ParametrosRelatorio& p)
{
    query.close();
    query.setSql(sqlConsulta(v, query.database().connection().dialect(), p.baseFator));
    query.setDecimalFields(colunasExatas(v));
    query.setDateFields({QStringLiteral("DATA_EMISSAO")});
    query.setUnidirectional(descricao(v).adiante);
    // A leg joins up to ten tables, written as explicit joins so that the embedded engine keeps
    // their order. The server weighs join orders together only up to a limit (eight by default);
    // beyond it, it would read every company's documents of a category before narrowing to the
    // scope. The same holds for the view and the weights' subqueries a leg reads from: planned
    // apart, the own-consumption statement joined the year's documents to every year's items.
    // Compiling a statement to machine code costs the server more than it gains here.
    query.setServerSettings({{QStringLiteral("join_collapse_limit"), QStringLiteral("12")},
                             {QStringLiteral("from_collapse_limit"), QStringLiteral("12")},
                             {QStringLiteral("jit"), QStringLiteral("off")}});
    vincularParametros(query, p);
}

} // namespace estorno
