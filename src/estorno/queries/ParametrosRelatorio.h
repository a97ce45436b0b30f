#pragma once
#include "Variante.h"

#include <QString>

namespace db {
class Query;
}

namespace estorno {

// The report's parameter set, bound by name into whichever statement runs.
struct ParametrosRelatorio {
    // The company and the year are numbers as the system's statements declare their parameters
    // (Float): a fraction reaches the statement as it is, and matches no company or year.
    double codigoEmpresa = 0; // CODIGO_EMPRESA: widened to every company of the same CGC
    double ano = 0;           // ANO: calendar year
    QString mes;              // MES: "00" to "12"; "00", "0" and null mean every month
    // The credit reversal's factor as the chosen company's state sets it, or on the basis named
    // (the calculation record sets both side by side). Chooses the statement; binds nothing.
    BaseFator baseFator = BaseFator::Configurada;
};

// The month as the statements read it says every month: null, empty or zeros ("00", "0").
bool todosOsMeses(const QString& mes);

// Binds CODIGO_EMPRESA, ANO (numbers) and MES (text; a null QString binds null), in that order.
void vincularParametros(db::Query& query, const ParametrosRelatorio& p);

} // namespace estorno
