#pragma once
#include <QList>
#include <QString>
#include <QStringList>

namespace estorno {

class ConsultasRelatorio;

// The four statements of the reversal report: type (own consumption or credit reversal
// proportional to benefited outputs) by option (synthetic or analytic).
enum class Variante { SinteticoConsumo, AnaliticoConsumo, SinteticoCredito, AnaliticoCredito };

// What the credit reversal's factor is worked out over: each company code of the CGC on its own
// outputs and credit, or the establishment (every company code of the CGC together). Configurada
// follows the chosen company's state in KAVRO_FIS.EFD_BASE_FATOR (per company code where the
// state has no row).
enum class BaseFator { Configurada, Empresa, Estabelecimento };

// What a variant is, for every place that runs it: the window, the PDF path, the command line,
// the filing and the benchmark. One row per variant, in the enumeration's order.
struct DescricaoVariante {
    Variante variante;
    const char* tipo;     // the command line's --tipo: "consumo" or "credito"
    const char* opcao;    // the command line's --opcao: "sintetico" or "analitico"
    const char* consulta; // the window's query that runs the statement
    const char* pipeline; // the pipeline its layout reads through
    QString (ConsultasRelatorio::*statement)() const;
    const char* colunas; // result columns in order, as the layouts and the CSV export read them
    const char* exatas;  // the amounts worked out in exact decimal arithmetic
    // Read forward, keeping only the current row: a year's listing never sits in memory at once.
    bool adiante;
};

const DescricaoVariante& descricao(Variante v);
QList<Variante> todasVariantes();

// As the report window reads its two radio groups: option item 0 is analytic, any other synthetic;
// type item 0 is own consumption, any other credit reversal.
Variante varianteDasOpcoes(int opcaoIndex, int tipoIndex);

bool analitica(Variante v);
bool credito(Variante v);
// Name of the window's query that runs the statement ("Qr_RelatorioSintetico", ...).
QString nomeConsulta(Variante v);
// Result columns of a statement, in order.
QStringList colunasRelatorio(Variante v);
// The amounts a statement works out in exact decimal arithmetic (read as exact decimals).
QStringList colunasExatas(Variante v);

} // namespace estorno
