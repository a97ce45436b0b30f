/*
 * Builds SQL literal text from C++ values; amounts and rates come from integer division, so
 * floating point never touches their digits.
 */
#include "SqlLiteral.h"

namespace kavroserver {

namespace {

QString fixed(qint64 value, qint64 unit, int decimals)
{
    const bool negative = value < 0;
    // Adding one before negating keeps the lowest qint64 in range. The sign is written apart from
    // the digits: -5 cents has magnitude 5, so 0 and 05 give -0.05.
    const quint64 magnitude = negative ? quint64(-(value + 1)) + 1 : quint64(value);
    return QStringLiteral("%1%2.%3")
        .arg(negative ? QStringLiteral("-") : QString())
        .arg(magnitude / quint64(unit))
        .arg(magnitude % quint64(unit), decimals, 10, QLatin1Char('0'));
}

} // namespace

QString SqlLiteral::text(const QString& value)
{
    QString quoted = value;
    quoted.replace(QLatin1Char('\''), QLatin1String("''"));
    return QLatin1Char('\'') + quoted + QLatin1Char('\'');
}

QString SqlLiteral::cents(qint64 value) { return fixed(value, 100, 2); }

QString SqlLiteral::rate(const std::optional<qint64>& tenThousandths)
{
    return tenThousandths ? fixed(*tenThousandths, 10000, 4) : null();
}

QString SqlLiteral::date(const QDateTime& value)
{
    return QLatin1Char('\'') + value.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")) + QLatin1Char('\'');
}

} // namespace kavroserver
