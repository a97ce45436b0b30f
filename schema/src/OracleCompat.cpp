/*
 * Converts and rounds values the way Oracle does, working on decimal text where a double's binary
 * form would give another result. The functions keep no state between calls apart from compiled
 * patterns and constant names. Input that Oracle would reject leaves as an exception whose text is
 * the ORA message.
 */
#include "OracleCompat.h"

#include <QDate>
#include <QRegularExpression>

#include <cmath>
#include <stdexcept>

namespace kavroserver {

namespace {

bool isBlank(QChar c) { return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n'; }

} // namespace

QString OracleCompat::trimBlanks(const QString& text)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && isBlank(text.at(begin)))
        ++begin;
    while (end > begin && isBlank(text.at(end - 1)))
        --end;
    return text.mid(begin, end - begin);
}

std::optional<OracleCompat::Number> OracleCompat::toNumber(const QString& text)
{
    const QString t = trimBlanks(text);
    if (t.isEmpty())
        return std::nullopt;
    // At least one digit is needed: "5." and ".5" pass, a lone "." does not.
    static const QRegularExpression number(QStringLiteral("^[+-]?([0-9]+[.]?[0-9]*|[.][0-9]+)([eE][+-]?[0-9]+)?$"));
    if (!number.match(t).hasMatch())
        throw std::invalid_argument("ORA-01722: invalid number");
    Number n;
    if (!t.contains(u'.') && !t.contains(u'e') && !t.contains(u'E')) {
        bool ok = false;
        const qint64 v = t.toLongLong(&ok);
        // A whole number too large for qint64 falls through and is returned as a double.
        if (ok) {
            n.isInteger = true;
            n.integer = v;
            return n;
        }
    }
    n.real = t.toDouble();
    return n;
}

double OracleCompat::round(double x, int places)
{
    if (!std::isfinite(x) || x == 0.0)
        return x == 0.0 ? 0.0 : x;
    // Fifteen significant digits: d.dddddddddddddde±X, value = d.ddd... × 10^exponent.
    const QString text = QString::number(std::fabs(x), 'e', 14);
    const qsizetype ePos = text.indexOf(u'e');
    const QString digits = text.left(1) + text.mid(2, ePos - 2);
    const int exponent = text.mid(ePos + 1).toInt();
    // Example: 1.005 to 2 places has exponent 0, so keep is 3; the digits 100 stay, the next digit
    // 5 raises them to 101, and 101e-2 gives 1.01.
    const int keep = exponent + places + 1; // digits that stay in front of the rounding digit
    // The first significant digit lies beyond the rounding digit, so the value is under half a
    // unit. With keep at 0 that first digit itself decides: 0.006 to 2 places becomes 0.01.
    if (keep < 0)
        return 0.0;
    if (keep >= digits.size())
        return std::copysign(text.toDouble(), x);
    qint64 kept = keep > 0 ? digits.left(keep).toLongLong() : 0;
    if (digits.at(keep).digitValue() >= 5)
        ++kept;
    // Returning here keeps a small negative x from becoming -0.0.
    if (kept == 0)
        return 0.0;
    const double magnitude = QStringLiteral("%1e%2").arg(kept).arg(exponent - keep + 1).toDouble();
    return x < 0 ? -magnitude : magnitude;
}

qint64 OracleCompat::round(qint64 x, int places)
{
    if (places >= 0)
        return x;
    if (places < -18)
        return 0;
    qint64 unit = 1;
    for (int i = 0; i < -places; ++i)
        unit *= 10;
    // Adding 1 before the negation avoids overflow for the smallest qint64, which has no positive
    // counterpart.
    const quint64 magnitude = x < 0 ? quint64(-(x + 1)) + 1 : quint64(x);
    quint64 q = magnitude / quint64(unit);
    // Example: 1250 with places -2 has unit 100, quotient 12 and remainder 50; twice 50 reaches
    // 100, so the result is 1300.
    if ((magnitude % quint64(unit)) * 2 >= quint64(unit))
        ++q;
    const qint64 r = qint64(q) * unit;
    return x < 0 ? -r : r;
}

QString OracleCompat::lastDay(const QString& isoDate)
{
    static const QRegularExpression iso(QStringLiteral("^([0-9]{4})-([0-9]{2})-([0-9]{2})([ T].*)?$"));
    const auto m = iso.match(trimBlanks(isoDate));
    const QDate day = m.hasMatch() ? QDate(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt()) : QDate();
    // The pattern checks the shape alone; QDate turns down days such as 2023-02-30.
    if (!day.isValid())
        throw std::invalid_argument("ORA-01861: literal does not match format string");
    return QDate(day.year(), day.month(), day.daysInMonth()).toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral(" 00:00:00");
}

QString OracleCompat::monthName(int month)
{
    static const char* const names[] = {"JANEIRO", "FEVEREIRO", "MARÇO",    "ABRIL",   "MAIO",     "JUNHO",
                                        "JULHO",   "AGOSTO",    "SETEMBRO", "OUTUBRO", "NOVEMBRO", "DEZEMBRO"};
    if (month < 1 || month > 12)
        return {};
    return QString::fromUtf8(names[month - 1]).leftJustified(9, u' ');
}

} // namespace kavroserver
