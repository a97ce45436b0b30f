#pragma once
#include "Variante.h"

#include <QStringList>

namespace estorno {

// Result columns of a statement, in order, as the layouts and the CSV export read them.
QStringList colunasRelatorio(Variante v);
// The amounts a statement works out in exact decimal arithmetic (read as exact decimals).
QStringList colunasExatas(Variante v);

} // namespace estorno
