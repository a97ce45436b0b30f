/*
 * Maps a variant to the function that creates its layout and to its title components, through a
 * constant table indexed by the enumeration's value.
 */
#include "LayoutVariante.h"

#include <array>
#include <stdexcept>

namespace estorno {

const LayoutVariante& layoutVariante(Variante v)
{
    static const std::array<LayoutVariante, 4> kLayouts{{
        {Variante::SinteticoConsumo, &criarRB_RelatorioSintetico, &kTituloSintetico},
        {Variante::AnaliticoConsumo, &criarRB_RelatorioAnaliticos, &kTituloAnaliticos},
        {Variante::SinteticoCredito, &criarRB_RelatorioSinteticoEstornoCredito, &kTituloSinteticoEstornoCredito},
        {Variante::AnaliticoCredito, &criarRB_RelatorioAnaliticosEstornoCredito, &kTituloAnaliticosEstornoCredito},
    }};
    // at() throws for a value past the table; the check after it catches rows that were reordered.
    const LayoutVariante& l = kLayouts.at(static_cast<std::size_t>(v));
    if (l.variante != v)
        throw std::logic_error("the layouts' table is out of the enumeration's order");
    return l;
}

} // namespace estorno
