#pragma once
#include "Valor.h"

#include <QList>

namespace filing {

// Shares of `total` in proportion to `bases` by the largest remainder: each share is its exact
// value total × base / Σ bases cut to whole cents, and the cents still missing go one each to the
// largest remainders (the earlier base first among equals). The shares add up to `total` exactly,
// none is negative and each is within a cent of its exact value. `total` and every base must not
// be negative and the bases must not all be 0 (an empty list then).
QList<decimal::Decimal> ratear(const decimal::Decimal& total, const QList<decimal::Decimal>& bases);

} // namespace filing
