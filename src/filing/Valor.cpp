#include "Valor.h"

#include "report/Decimal.h"

#include <QStringList>

namespace filing {

namespace {

// Digits of the integer part grouped by thousands with dots.
QString agrupado(const QString& digitos)
{
    QString out;
    const qsizetype n = digitos.size();
    for (qsizetype i = 0; i < n; ++i) {
        if (i > 0 && (n - i) % 3 == 0)
            out += QLatin1Char('.');
        out += digitos.at(i);
    }
    return out;
}

} // namespace

std::optional<Centavos> centavosDeTexto(const QString& decimalText)
{
    const std::optional<report::Decimal> d = report::Decimal::parse(decimalText.trimmed().toStdString());
    if (!d)
        return std::nullopt;
    const report::Decimal r = d->rounded(2);
    const std::string inteiro = r.integerDigits();
    if (inteiro.size() > 16)
        return std::nullopt;
    const Centavos c = std::stoll(inteiro) * 100 + std::stoll(r.fractionDigits());
    return r.isNegative() ? -c : c;
}

QString valorEfd(Centavos valor) { return QStringLiteral("%1,%2").arg(valor / 100).arg(valor % 100, 2, 10, QLatin1Char('0')); }

std::optional<Centavos> lerValorEfd(const QString& campo)
{
    if (campo.isEmpty())
        return 0;
    const QStringList partes = campo.split(QLatin1Char(','));
    if (partes.size() > 2 || partes.first().isEmpty() || partes.first().size() > 16
        || (partes.size() == 2 && partes.last().size() > 2))
        return std::nullopt;
    for (const QString& p : partes)
        for (QChar c : p)
            if (!c.isDigit() || c.unicode() > 127)
                return std::nullopt;
    Centavos c = partes.first().toLongLong() * 100;
    if (partes.size() == 2 && !partes.last().isEmpty())
        c += partes.last().leftJustified(2, QLatin1Char('0')).toLongLong();
    return c;
}

QString valorBr(Centavos valor)
{
    const Centavos a = valor < 0 ? -valor : valor;
    return (valor < 0 ? QStringLiteral("-") : QString()) + agrupado(QString::number(a / 100)) + QLatin1Char(',')
           + QStringLiteral("%1").arg(a % 100, 2, 10, QLatin1Char('0'));
}

QString decimalBr(const QString& decimalText, int minimoDecimais)
{
    const std::optional<report::Decimal> d = report::Decimal::parse(decimalText.trimmed().toStdString());
    if (!d)
        return decimalText;
    report::Decimal t = d->trimmed(minimoDecimais);
    if (t.scale() < minimoDecimais)
        t = t.rounded(minimoDecimais);
    QString s = (t.isNegative() ? QStringLiteral("-") : QString()) + agrupado(QString::fromStdString(t.integerDigits()));
    if (t.scale() > 0)
        s += QLatin1Char(',') + QString::fromStdString(t.fractionDigits());
    return s;
}

} // namespace filing
