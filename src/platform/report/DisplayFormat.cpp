/*
 * Chooses how a value prints by the type held in the QVariant. Dates and times go to
 * DateTimePattern, numbers become a Decimal before the number pattern or the default text is
 * applied, byte arrays print blank and other types use their own text. The one pattern is kept
 * both as text and as a number pattern, and the value's type decides which of them is used.
 */
#include "DisplayFormat.h"

#include "DateTimePattern.h"

#include <QDate>
#include <QDateTime>
#include <QTime>
#include <cmath>

namespace report {

using decimal::Decimal;

namespace {

// Booleans are not in the list, so they print through toString().
bool isNumericType(int typeId)
{
    switch (typeId) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::Double:
    case QMetaType::Float: return true;
    default: return false;
    }
}

// Plain number text as a field shows it without a pattern: no thousands groups, 15 significant
// digits for binary values.
QString defaultNumberText(const Decimal& value, const FormatSettings& settings)
{
    QString out = value.isNegative() ? QStringLiteral("-") : QString();
    out += QLatin1String(value.integerDigits().c_str());
    const std::string frac = value.fractionDigits();
    if (!frac.empty()) {
        out += settings.decimalSeparator;
        out += QLatin1String(frac.c_str());
    }
    return out;
}

} // namespace

DisplayFormat::DisplayFormat(const QString& pattern) : m_pattern(pattern), m_number(pattern) {}

std::optional<Decimal> DisplayFormat::decimalOf(const QVariant& value, const QString& decimalText)
{
    // Exact text wins even over a null value, and when it cannot be parsed there is no falling
    // back to the binary value.
    if (!decimalText.isEmpty())
        return Decimal::parse(decimalText.toStdString());
    if (value.isNull() || !value.isValid())
        return std::nullopt;
    const int type = value.metaType().id();
    if (type == QMetaType::Double || type == QMetaType::Float) {
        const double d = value.toDouble();
        if (!std::isfinite(d))
            return std::nullopt;
        return Decimal::fromStoredDouble(d);
    }
    // Values above the largest long long would not survive toLongLong(), so they go through text.
    if (type == QMetaType::ULongLong)
        return Decimal::parse(std::to_string(value.toULongLong()));
    if (isNumericType(type))
        return Decimal::fromInteger(value.toLongLong());
    return std::nullopt;
}

QString DisplayFormat::format(const QVariant& value, const QString& decimalText, const FormatSettings& settings) const
{
    if (decimalText.isEmpty() && (!value.isValid() || value.isNull()))
        return {};
    const int type = value.metaType().id();
    if (type == QMetaType::QDateTime) {
        const QDateTime dt = value.toDateTime();
        if (!dt.isValid())
            return {};
        // Midnight counts as having no time, so without a pattern a date-time at 00:00 prints the
        // date alone.
        return formatDateTime(dt.date(), dt.time(), dt.time() != QTime(0, 0), settings);
    }
    if (type == QMetaType::QDate)
        return formatDateTime(value.toDate(), QTime(0, 0), false, settings);
    // The fixed date is there because formatDateTime prints nothing for an invalid one.
    if (type == QMetaType::QTime)
        return formatDateTime(QDate(1899, 12, 30), value.toTime(), true, settings);
    if (!decimalText.isEmpty() || isNumericType(type)) {
        // Must come before decimalOf, which gives nullopt for these values and would leave them
        // blank.
        if (type == QMetaType::Double || type == QMetaType::Float) {
            const double d = value.toDouble();
            if (std::isnan(d))
                return QStringLiteral("NAN");
            if (std::isinf(d))
                return d > 0 ? QStringLiteral("INF") : QStringLiteral("-INF");
        }
        const std::optional<Decimal> dec = decimalOf(value, decimalText);
        // Exact text that is no plain number, such as "NaN", prints as it came.
        if (!dec)
            return decimalText;
        return formatNumber(*dec, settings);
    }
    if (type == QMetaType::QByteArray)
        return {};
    return value.toString();
}

QString DisplayFormat::formatNumber(const Decimal& value, const FormatSettings& settings) const
{
    if (!m_number.isEmpty())
        return m_number.format(value, settings);
    // No pattern: at most 15 significant digits, as a binary value would show.
    const int intDigits = value.integerDigits() == "0" ? 0 : static_cast<int>(value.integerDigits().size());
    // 123456.7890123456 has 6 integer digits, leaving 9 decimals: 123456.789012346. A zero before
    // the point uses up none of the 15. Integer digits are never cut, even beyond 15.
    const int decimals = std::max(0, 15 - intDigits);
    // Limiting the decimals to the value's scale keeps rounded() from padding with zeros that
    // trimmed() would only remove again.
    return defaultNumberText(value.rounded(std::min(decimals, value.scale())).trimmed(0), settings);
}

QString DisplayFormat::formatDateTime(const QDate& date, const QTime& time, bool hasTime, const FormatSettings& settings) const
{
    if (!date.isValid())
        return {};
    // A pattern overrides hasTime: its time codes print even for a plain date, as midnight.
    if (!m_pattern.isEmpty())
        return DateTimePattern::format(date, time, m_pattern, settings);
    QString pattern = settings.shortDateFormat;
    if (hasTime)
        pattern += QLatin1Char(' ') + settings.longTimeFormat;
    return DateTimePattern::format(date, time, pattern, settings);
}

} // namespace report
