#pragma once
#include <QList>
#include <QString>

namespace estorno {

// The four statements of the reversal report: type (own consumption or credit reversal
// proportional to benefited outputs) by option (synthetic or analytic).
enum class Variante { SinteticoConsumo, AnaliticoConsumo, SinteticoCredito, AnaliticoCredito };

// As the report window reads its two radio groups: option item 0 is analytic, any other synthetic;
// type item 0 is own consumption, any other credit reversal.
Variante varianteDasOpcoes(int opcaoIndex, int tipoIndex);

bool analitica(Variante v);
bool credito(Variante v);
// Name of the window's query that runs the statement ("Qr_RelatorioSintetico", ...).
QString nomeConsulta(Variante v);
QList<Variante> todasVariantes();

} // namespace estorno
