/*
 * Walks a display pattern from left to right and replaces each run of one letter with a part of
 * the date or time, the run's length choosing the form. The only state carried from one run to the
 * next is whether the last date or time code was an hour, which decides if an m means minutes or
 * month. Names and separators come from the format settings passed in, so the result depends on
 * the arguments alone.
 */
#include "DateTimePattern.h"

namespace report {

namespace {

// Counts equal characters from i on, ignoring case, so "yyYY" is one run of 4. i must be a valid
// index.
int runLength(const QString& p, int i)
{
    const QChar c = p.at(i).toLower();
    int n = 1;
    while (i + n < p.size() && p.at(i + n).toLower() == c)
        ++n;
    return n;
}

QString padded(int v, int width) { return QString::number(v).rightJustified(width, QLatin1Char('0')); }

// An index out of range gives empty text, as for the month of an invalid date, where month() - 1
// is -1.
QString pick(const QStringList& names, int index) { return index >= 0 && index < names.size() ? names.at(index) : QString(); }

} // namespace

QString DateTimePattern::format(const QDateTime& value, const QString& pattern, const FormatSettings& settings)
{
    return format(value.date(), value.time(), pattern, settings);
}

QString DateTimePattern::format(const QDate& date, const QTime& time, const QString& pattern, const FormatSettings& settings)
{
    QString out;
    bool lastWasHour = false;
    int i = 0;
    while (i < pattern.size()) {
        const QChar c = pattern.at(i);
        const QChar lc = c.toLower();
        if (c == QLatin1Char('"') || c == QLatin1Char('\'')) {
            // A quote without its partner takes the rest of the pattern as literal text; i then
            // lands past the end and the loop stops.
            const int end = pattern.indexOf(c, i + 1);
            const int stop = end < 0 ? pattern.size() : end;
            out += pattern.mid(i + 1, stop - i - 1);
            i = stop + 1;
            continue;
        }
        if (c == QLatin1Char('/')) {
            out += settings.dateSeparator;
            ++i;
            continue;
        }
        if (c == QLatin1Char(':')) {
            out += settings.timeSeparator;
            ++i;
            continue;
        }
        const int n = runLength(pattern, i);
        if (lc == QLatin1Char('d')) {
            // Qt numbers Monday 1 to Sunday 7, so the remainder turns Sunday into 0 and leaves the
            // other days as they are.
            const int dow = date.dayOfWeek() % 7; // Sunday first
            if (n == 1)
                out += QString::number(date.day());
            else if (n == 2)
                out += padded(date.day(), 2);
            else if (n == 3)
                out += pick(settings.shortDayNames, dow);
            else
                out += pick(settings.longDayNames, dow);
            lastWasHour = false;
        } else if (lc == QLatin1Char('m')) {
            // Separators, quoted text and other literals leave lastWasHour alone, so in "dd/mm
            // hh:mm" the first mm is the month and the second the minutes. Three or more letters
            // are a month name even after an hour.
            if (lastWasHour && n <= 2)
                out += n == 1 ? QString::number(time.minute()) : padded(time.minute(), 2);
            else if (n == 1)
                out += QString::number(date.month());
            else if (n == 2)
                out += padded(date.month(), 2);
            else if (n == 3)
                out += pick(settings.shortMonthNames, date.month() - 1);
            else
                out += pick(settings.longMonthNames, date.month() - 1);
            lastWasHour = false;
        } else if (lc == QLatin1Char('y')) {
            // For 2007, y and yy give "07"; three or more letters give "2007".
            out += n <= 2 ? padded(date.year() % 100, 2) : padded(date.year(), 4);
            lastWasHour = false;
        } else if (lc == QLatin1Char('h')) {
            out += n == 1 ? QString::number(time.hour()) : padded(time.hour(), 2);
            lastWasHour = true;
        } else if (lc == QLatin1Char('n')) {
            out += n == 1 ? QString::number(time.minute()) : padded(time.minute(), 2);
            lastWasHour = false;
        } else if (lc == QLatin1Char('s')) {
            out += n == 1 ? QString::number(time.second()) : padded(time.second(), 2);
            lastWasHour = false;
        } else if (lc == QLatin1Char('z')) {
            // 7 ms prints as "7" for z or zz, and as "007" from zzz on.
            out += n < 3 ? QString::number(time.msec()) : padded(time.msec(), 3);
            lastWasHour = false;
        } else {
            out += pattern.mid(i, n);
        }
        i += n;
    }
    return out;
}

} // namespace report
