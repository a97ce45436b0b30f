#pragma once
#include "decimal/Decimal.h"

#include <QString>
#include <optional>

// The filing's amounts are exact decimals at two places, cents: every figure the lines carry is
// decided on decimal digits (half away from zero), never on a double.
namespace filing {

// A number's decimal text with a point ("1234.565", "-3", "1e2") rounded half away from zero to
// cents; nothing when the text is no number or does not fit (more than 16 whole digits).
std::optional<decimal::Decimal> centavosDeTexto(const QString& decimalText);

// The file's form: no sign, no thousands separator, decimal comma, two decimals ("1234,57").
// `valor` must not be negative.
QString valorEfd(const decimal::Decimal& valor);
// A number field of an EFD line ("1234,5", "0", "" for none) at two places; nothing when it is
// not such a number or has more than two decimals.
std::optional<decimal::Decimal> lerValorEfd(const QString& campo);

// As the reports print amounts: "1.234,57", "-0,05".
QString valorBr(const decimal::Decimal& valor);
// A decimal text as the reports print it, with all its decimals kept ("1.234,5678").
QString decimalBr(const QString& decimalText, int minimoDecimais = 2);

} // namespace filing
