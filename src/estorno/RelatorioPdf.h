#pragma once
#include "queries/ParametrosRelatorio.h"
#include "queries/Variante.h"
#include "report/Report.h"

#include <QString>
#include <functional>

struct TituloRelatorio;

// Writes a variant's report for the parameters to a PDF file through the report's own output, with
// the title block filled as the report window fills it: the company line as the company list shows
// it, the year, the month name or "<Todos>", the session's user. Returns the page count. An empty
// result throws std::runtime_error with the window's no-data message; database failures throw
// db::DbError.
// `progresso` hears of the pages laid out and written.
int gerarRelatorioPdf(estorno::Variante variante, const estorno::ParametrosRelatorio& parametros, const QString& arquivo,
                      const report::ProgressHandler& progresso = {});

// The title block's texts for the parameters, as the report window shows them (the company as its
// list shows it, the year, the month's name or "<Todos>", the session's user).
TituloRelatorio tituloRelatorio(const estorno::ParametrosRelatorio& parametros);

// Writes a variant's rows for the parameters as a spreadsheet (see estorno::gravarPlanilha), placed
// whole or not at all; `-` is refused. Returns the count of the statement's rows.
// `linhas` hears the count every few thousand rows.
qint64 gerarRelatorioXlsx(estorno::Variante variante, const estorno::ParametrosRelatorio& parametros, const QString& arquivo,
                          const std::function<void(qint64)>& linhas = {});

// The same rows as CSV (see estorno::CsvWriter), placed whole or not at all.
qint64 gerarRelatorioCsv(estorno::Variante variante, const estorno::ParametrosRelatorio& parametros, const QString& arquivo,
                         const std::function<void(qint64)>& linhas = {});
