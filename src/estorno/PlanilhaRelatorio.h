#pragma once
#include "queries/Variante.h"

#include <QString>
#include <functional>

namespace db {
class Query;
}

namespace estorno {

// The title block's texts as the report window shows them.
struct TituloPlanilha {
    QString empresa; // the company as its list shows it
    QString ano;
    QString mes; // the month's name, or "<Todos>"
};

// Writes the open statement of a variant, from its current row to its end, as a spreadsheet at
// `caminho` (a path the caller has made safe to write; see report::safefile::writeByPath): the
// title block (company, year, month, type) on top, the header row frozen with a filter over the
// rows, amounts as numbers in "#,##0.00", the factor and the rates as numbers with the printed
// page's decimals, issue dates as dates, codes and names as text. The synthetic statements show
// every column and end with a total row. The listings show the printed page's columns and its
// totals as rows: each type's sums under its rows, then the month's credit, factor and ICMS to
// reverse (for a credit reversal over several company codes, one line per company and the month's
// total). Rows are read forward and written as they come, so a year's listing takes the memory of
// one row. A statement read in parts (see ExecucaoRelatorio) goes on with `proximaParte` at each
// part's end, until it says there is none. Returns the count of the statement's rows written.
// Throws xlsx::Error when the file cannot be written, db::DbError when the server fails while rows
// are read.
qint64 gravarPlanilha(Variante variante, db::Query& consulta, const TituloPlanilha& titulo, const QString& caminho,
                      const std::function<void(qint64)>& linhasGravadas = {}, const std::function<bool()>& proximaParte = {});

// "Total Mês", the text that opens a month's total row in the listings (tests and readers find the
// row by it).
QString rotuloTotalMes();

} // namespace estorno
