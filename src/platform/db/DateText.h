#pragma once
#include <QDate>
#include <QDateTime>
#include <QTime>
#include <QTimeZone>

namespace db {

namespace detail {
inline char16_t code(QChar c) { return c.unicode(); }
inline char16_t code(char c) { return static_cast<unsigned char>(c); }

template <class Ch> bool readDigits(const Ch* s, int from, int count, int& value)
{
    value = 0;
    for (int i = from; i < from + count; ++i) {
        const char16_t c = code(s[i]);
        if (c < u'0' || c > u'9')
            return false;
        value = value * 10 + (c - u'0');
    }
    return true;
}
} // namespace detail

// The local date and time of a wall-clock reading, made through the system's time zone looked up
// once: the C library's local time reads the time-zone file again on every call, which a report of
// a year of documents pays for every new date. A reading in the hour skipped when summer time
// begins (a document dated at midnight on that day, in some years) keeps its date and time, at the
// offset in force the day before, instead of becoming an invalid date.
inline QDateTime localDateTime(QDate date, QTime time)
{
    static const QTimeZone zone = QTimeZone::systemTimeZone();
    QDateTime dt(date, time, zone);
    if (!dt.isValid() && date.isValid() && time.isValid())
        dt = QDateTime(date, time, QTimeZone(zone.offsetFromUtc(QDateTime(date.addDays(-1), time, zone))));
    return dt;
}

// Reads a date as the servers write it in text, "yyyy-MM-dd" or "yyyy-MM-dd HH:mm:ss", as a local
// date and time. False for any other text, and for text of that shape that names no real day or
// time. Hand-written: a report reads a date on every row.
template <class Ch> bool parseDateText(const Ch* p, qsizetype n, QDateTime& out)
{
    using detail::code;
    using detail::readDigits;
    if (n != 10 && n != 19)
        return false;
    int y = 0, mo = 0, d = 0, h = 0, mi = 0, se = 0;
    if (!readDigits(p, 0, 4, y) || code(p[4]) != u'-' || !readDigits(p, 5, 2, mo) || code(p[7]) != u'-'
        || !readDigits(p, 8, 2, d))
        return false;
    if (n == 19
        && (code(p[10]) != u' ' || !readDigits(p, 11, 2, h) || code(p[13]) != u':' || !readDigits(p, 14, 2, mi)
            || code(p[16]) != u':' || !readDigits(p, 17, 2, se)))
        return false;
    const QDate date(y, mo, d);
    const QTime time(h, mi, se);
    if (!date.isValid() || !time.isValid())
        return false;
    out = localDateTime(date, time);
    return true;
}

} // namespace db
