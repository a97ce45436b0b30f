/*
 * Turns SQL text with named binds into the positional or numbered form, in a single left-to-right
 * pass. Stretches that cannot hold a bind are copied through as they stand; a bind becomes '?',
 * with its name and position added to two lists that grow together. The numbered form is built
 * from those positions, so a '?' that belongs to the SQL itself is not taken for a bind.
 */
#include "BindScanner.h"

namespace db {

namespace {
bool isIdentChar(QChar c) { return c.isLetterOrNumber() || c == QLatin1Char('_'); }
} // namespace

QStringList ScannedStatement::uniqueNames() const
{
    QStringList out;
    for (const QString& n : occurrences)
        if (!out.contains(n))
            out.append(n);
    return out;
}

ScannedStatement scanBinds(const QString& sql)
{
    ScannedStatement s;
    const qsizetype n = sql.size();
    qsizetype i = 0;
    // Copies [i, end) and moves i there. The callers pass an end beyond i, or the main loop would
    // not advance.
    auto copyUntil = [&](qsizetype end) {
        s.positional += QStringView(sql).mid(i, end - i);
        i = end;
    };
    while (i < n) {
        const QChar c = sql.at(i);
        if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            qsizetype j = i + 1;
            while (j < n) {
                if (sql.at(j) == c) {
                    if (j + 1 < n && sql.at(j + 1) == c) { // doubled quote inside
                        j += 2;
                        continue;
                    }
                    break;
                }
                ++j;
            }
            // In an unterminated literal j has reached n, so the end is clamped and the rest of
            // the text counts as quoted.
            copyUntil(qMin(j + 1, n));
        } else if (c == QLatin1Char('-') && i + 1 < n && sql.at(i + 1) == QLatin1Char('-')) {
            qsizetype j = sql.indexOf(QLatin1Char('\n'), i);
            copyUntil(j < 0 ? n : j);
        } else if (c == QLatin1Char('/') && i + 1 < n && sql.at(i + 1) == QLatin1Char('*')) {
            qsizetype j = sql.indexOf(QStringLiteral("*/"), i + 2);
            copyUntil(j < 0 ? n : j + 2);
        } else if (c == QLatin1Char('$')) {
            // $tag$ ... $tag$ body (PostgreSQL); a lone $ passes through.
            qsizetype j = i + 1;
            while (j < n && isIdentChar(sql.at(j)))
                ++j;
            if (j < n && sql.at(j) == QLatin1Char('$')) {
                const QString tag = sql.mid(i, j - i + 1);
                qsizetype end = sql.indexOf(tag, j + 1);
                copyUntil(end < 0 ? n : end + tag.size());
            } else {
                copyUntil(i + 1);
            }
        } else if (c == QLatin1Char(':')) {
            if (i + 1 < n && sql.at(i + 1) == QLatin1Char(':')) {
                // Both colons go together: left alone, the second one in x::date would start a
                // bind named DATE.
                copyUntil(i + 2); // cast
            } else if (i + 1 < n && isIdentChar(sql.at(i + 1))) {
                qsizetype j = i + 1;
                while (j < n && isIdentChar(sql.at(j)))
                    ++j;
                s.occurrences.append(sql.mid(i + 1, j - i - 1).toUpper());
                // Taken before the '?' is appended, so the size is its index: "a = :x and b = :y"
                // gives markers 4 and 14.
                s.markers.append(s.positional.size());
                s.positional += QLatin1Char('?');
                i = j;
            } else {
                copyUntil(i + 1);
            }
        } else {
            // Starts past c, which may be a '-' or '/' that opened no comment; starting at i would
            // copy nothing and loop for ever.
            qsizetype j = i + 1;
            while (j < n) {
                const QChar d = sql.at(j);
                if (d == QLatin1Char('\'') || d == QLatin1Char('"') || d == QLatin1Char('-') || d == QLatin1Char('/')
                    || d == QLatin1Char('$') || d == QLatin1Char(':'))
                    break;
                ++j;
            }
            copyUntil(j);
        }
    }
    return s;
}

// A repeated name gets a new number at each occurrence, so the values must follow occurrences, not
// uniqueNames().
QString ScannedStatement::numbered() const
{
    QString out;
    qsizetype from = 0;
    for (qsizetype k = 0; k < markers.size(); ++k) {
        out += QStringView(positional).mid(from, markers.at(k) - from);
        out += QLatin1Char('$') + QString::number(k + 1);
        from = markers.at(k) + 1;
    }
    out += QStringView(positional).mid(from);
    return out;
}

} // namespace db
