#pragma once
#include <QChar>
#include <QString>
#include <QStringList>

namespace report {

// Separators and date patterns that every number and date text of the module follows. One current
// instance, Brazilian by default; a test or the module may replace it.
struct FormatSettings {
    QChar decimalSeparator = QLatin1Char(',');
    QChar thousandSeparator = QLatin1Char('.');
    QChar dateSeparator = QLatin1Char('/');
    QChar timeSeparator = QLatin1Char(':');
    QString shortDateFormat = QStringLiteral("dd/mm/yyyy");
    QString longTimeFormat = QStringLiteral("hh:nn:ss");
    QStringList shortMonthNames;
    QStringList longMonthNames;
    QStringList shortDayNames;
    QStringList longDayNames;

    static FormatSettings brazilian();
    static const FormatSettings& current();
    static void setCurrent(const FormatSettings& settings);
};

} // namespace report
