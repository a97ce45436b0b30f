#pragma once
#include "FormatSettings.h"

#include <QDateTime>
#include <QString>

namespace report {

// Date and time display patterns in the layouts' notation: d dd ddd dddd, m mm mmm mmmm (minutes
// when right after an hour), yy yyyy, h hh, n nn, s ss, z zzz; '/' and ':' print the separators of
// the format settings; quoted text and any other character print as they stand.
class DateTimePattern {
public:
    static QString format(const QDateTime& value, const QString& pattern, const FormatSettings& settings);
    // The same for a date and a time of day apart (no time zone arithmetic).
    static QString format(const QDate& date, const QTime& time, const QString& pattern, const FormatSettings& settings);
};

} // namespace report
