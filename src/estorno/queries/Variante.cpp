#include "Variante.h"

namespace estorno {

Variante varianteDasOpcoes(int opcaoIndex, int tipoIndex)
{
    const bool analitico = opcaoIndex == 0;
    const bool consumo = tipoIndex == 0;
    if (consumo)
        return analitico ? Variante::AnaliticoConsumo : Variante::SinteticoConsumo;
    return analitico ? Variante::AnaliticoCredito : Variante::SinteticoCredito;
}

bool analitica(Variante v) { return v == Variante::AnaliticoConsumo || v == Variante::AnaliticoCredito; }

bool credito(Variante v) { return v == Variante::SinteticoCredito || v == Variante::AnaliticoCredito; }

QString nomeConsulta(Variante v)
{
    switch (v) {
    case Variante::SinteticoConsumo: return QStringLiteral("Qr_RelatorioSintetico");
    case Variante::AnaliticoConsumo: return QStringLiteral("Qr_RelatorioAnalitico");
    case Variante::SinteticoCredito: return QStringLiteral("Qr_RelatorioSinteticoEstornoCredito");
    case Variante::AnaliticoCredito: return QStringLiteral("Qr_RelatorioAnaliticoEstornoCredito");
    }
    return {};
}

QList<Variante> todasVariantes()
{
    return {Variante::SinteticoConsumo, Variante::AnaliticoConsumo, Variante::SinteticoCredito, Variante::AnaliticoCredito};
}

} // namespace estorno
