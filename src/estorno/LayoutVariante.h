#pragma once
#include "layouts/EstornoLayouts.h"
#include "queries/Variante.h"

namespace estorno {

// The layout that prints a variant and the components of its title block: the rest of what a
// variant is (statement, columns, names, reading) is the statements' own, in queries/Variante.h.
struct LayoutVariante {
    Variante variante;
    std::unique_ptr<report::Report> (*criar)();
    const ComponentesTitulo* titulo;
};

const LayoutVariante& layoutVariante(Variante v);

} // namespace estorno
