#pragma once
#include "queries/ParametrosRelatorio.h"
#include "queries/Variante.h"
#include "report/Report.h"

#include <QString>

// Writes a variant's report for the parameters to a PDF file through the report's own output, with
// the title block filled as the report window fills it: the company line as the company list shows
// it, the year, the month name or "<Todos>", the session's user. Returns the page count. An empty
// result throws std::runtime_error with the window's no-data message; database failures throw
// db::DbError.
// `progresso` hears of the pages laid out and written.
int gerarRelatorioPdf(estorno::Variante variante, const estorno::ParametrosRelatorio& parametros, const QString& arquivo,
                      const report::ProgressHandler& progresso = {});
