#pragma once
#include "queries/ParametrosRelatorio.h"
#include "queries/Variante.h"
#include "report/Report.h"

#include <QString>

namespace estorno {

// Writes a variant's report for the parameters to a PDF file, with the title block as the report
// window's lists show it (tituloDoBanco) and the session's user. Returns the page count. An empty
// result throws std::runtime_error with the window's no-data message; database failures throw
// db::DbError. `progresso` hears of the pages laid out and written.
int gerarRelatorioPdf(Variante variante, const ParametrosRelatorio& parametros, const QString& arquivo,
                      const report::ProgressHandler& progresso = {});

} // namespace estorno
