#pragma once
#include "report/Report.h"

#include <QString>
#include <functional>
#include <memory>
#include <optional>

// The four layouts of the reversal report and the handlers that fill their title blocks.

// The five title-block components of one layout.
struct ComponentesTitulo {
    QString logo, empresa, ano, mes, usuario;
};

// What the title block shows: the company line, the year and the month as the report window
// displays them, and the user when it was read beforehand (otherwise it is read as the title prints).
struct TituloRelatorio {
    QString empresa, ano, mes;
    std::optional<QString> usuario = std::nullopt;
};

std::unique_ptr<report::Report> criarRB_RelatorioSintetico();
std::unique_ptr<report::Report> criarRB_RelatorioSinteticoEstornoCredito();
std::unique_ptr<report::Report> criarRB_RelatorioAnaliticos();
std::unique_ptr<report::Report> criarRB_RelatorioAnaliticosEstornoCredito();

extern const ComponentesTitulo kTituloSintetico;
extern const ComponentesTitulo kTituloSinteticoEstornoCredito;
extern const ComponentesTitulo kTituloAnaliticos;
extern const ComponentesTitulo kTituloAnaliticosEstornoCredito;

// The report's before-print procedure, the same for the four layouts: the logo once per layout
// (marked by the image's tag; a failure is swallowed and not retried), then the company, year,
// month and user labels. A failure of the user query ends the run.
void PreencherTitulo(report::Report& layout, const ComponentesTitulo& componentes, const TituloRelatorio& titulo);
// The logo part of it, for a caller that loads the logo before the report's statement opens: asked
// while a listing's rows are still coming, the logo's and the user's queries would make the
// connection take in every remaining row before the first page can show.
void CarregarLogotipo(report::Report& layout, const ComponentesTitulo& componentes);

// The credit listing's type header: hides the product and ICMS columns, their captions and totals
// for the invoice-level row types (ORDER_TIPO above 1) and shows them otherwise.
void ppGroupHeaderBand5BeforePrint(report::Report& layout);
