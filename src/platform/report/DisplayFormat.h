#pragma once
#include "FormatSettings.h"
#include "NumberPattern.h"

#include <QString>
#include <QVariant>

namespace report {

// The text that a data value prints as: a number or date under a display pattern, or the default
// text of its kind when there is no pattern. A null prints as nothing.
class DisplayFormat {
public:
    explicit DisplayFormat(const QString& pattern = {});

    const QString& pattern() const { return m_pattern; }

    // `decimalText`, when not empty, is the exact decimal text of a numeric value ('.' as point);
    // it takes the place of the binary value.
    QString format(const QVariant& value, const QString& decimalText = {},
                   const FormatSettings& settings = FormatSettings::current()) const;

    // The decimal value of a numeric variant (exact text first); nullopt for anything else.
    static std::optional<decimal::Decimal> decimalOf(const QVariant& value, const QString& decimalText = {});

private:
    QString formatNumber(const decimal::Decimal& value, const FormatSettings& settings) const;
    QString formatDateTime(const QDate& date, const QTime& time, bool hasTime, const FormatSettings& settings) const;

    QString m_pattern;
    NumberPattern m_number;
};

} // namespace report
