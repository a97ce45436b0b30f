/*
 * Converts amounts between decimal text, the comma form of EFD fields and the printed Brazilian
 * form, with Decimal doing the arithmetic. The two readers that yield a Decimal answer nullopt for
 * input they cannot take, while the writers round or pad the value themselves.
 */
#include "Valor.h"

#include <QStringList>

namespace filing {

using decimal::Decimal;

namespace {

std::optional<Decimal> lerDecimal(const QString& texto) { return Decimal::parse(texto.trimmed().toStdString()); }

} // namespace

std::optional<Decimal> centavosDeTexto(const QString& decimalText)
{
    const std::optional<Decimal> d = lerDecimal(decimalText);
    if (!d)
        return std::nullopt;
    const Decimal r = d->rounded(2);
    // Counted after rounding, which can add a digit: sixteen nines followed by ,995 round up to 17
    // whole digits and are refused.
    if (r.integerDigits().size() > 16)
        return std::nullopt;
    return r;
}

QString valorEfd(const Decimal& valor)
{
    const Decimal r = valor.rounded(2);
    return QString::fromStdString(r.integerDigits() + ',' + r.fractionDigits());
}

std::optional<Decimal> lerValorEfd(const QString& campo)
{
    if (campo.isEmpty())
        return Decimal().rounded(2);
    const QStringList partes = campo.split(QLatin1Char(','));
    if (partes.size() > 2 || partes.first().isEmpty() || partes.first().size() > 16
        || (partes.size() == 2 && partes.last().size() > 2))
        return std::nullopt;
    // isDigit also accepts the digits of other scripts, hence the limit at 127. A sign or a
    // thousands point fails here: "1.234,56" gives nothing.
    for (const QString& p : partes)
        for (QChar c : p)
            if (!c.isDigit() || c.unicode() > 127)
                return std::nullopt;
    const std::optional<Decimal> d = Decimal::parse(partes.join(QLatin1Char('.')).toStdString());
    return d ? std::optional<Decimal>(d->rounded(2)) : std::nullopt;
}

QString valorBr(const Decimal& valor) { return QString::fromStdString(valor.rounded(2).toBrazilian()); }

QString decimalBr(const QString& decimalText, int minimoDecimais)
{
    const std::optional<Decimal> d = lerDecimal(decimalText);
    if (!d)
        return decimalText;
    Decimal t = d->trimmed(minimoDecimais);
    // Rounding only pads here, so no decimal is lost: "1.5" with a minimum of 2 prints as "1,50".
    if (t.scale() < minimoDecimais)
        t = t.rounded(minimoDecimais);
    return QString::fromStdString(t.toBrazilian());
}

} // namespace filing
