#pragma once
#include "queries/ParametrosRelatorio.h"
#include "queries/Variante.h"
#include "report/Report.h"

#include <QString>
#include <functional>

namespace estorno {

// A variant's report for the parameters written to a file, through one run (ExecucaoRelatorio),
// with the title block as the report window's lists show it (tituloDoBanco). Each file is written
// aside and put in place whole, or not at all. Database failures throw db::DbError.

// The laid-out report as a PDF; returns the page count. An empty result throws std::runtime_error
// with the window's no-data message. `progresso` hears of the pages laid out and written.
int gerarRelatorioPdf(Variante variante, const ParametrosRelatorio& parametros, const QString& arquivo,
                      const report::ProgressHandler& progresso = {});

// The rows as a spreadsheet (see gravarPlanilha); `-` is refused. Returns the count of rows;
// `linhas` hears the count every few thousand rows.
qint64 gerarRelatorioXlsx(Variante variante, const ParametrosRelatorio& parametros, const QString& arquivo,
                          const std::function<void(qint64)>& linhas = {});

// The same rows as CSV (see CsvWriter).
qint64 gerarRelatorioCsv(Variante variante, const ParametrosRelatorio& parametros, const QString& arquivo,
                         const std::function<void(qint64)>& linhas = {});

} // namespace estorno
