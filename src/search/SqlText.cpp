/*
 * Builds and scans SQL text by plain character work, without parsing the statement. The quoting
 * functions turn names and texts into single tokens, and findClauseKeywords() walks a statement
 * once, stepping over quoted runs and comments and counting parentheses. Its helpers return
 * positions rather than copies, and an unclosed quote or comment simply runs to the end of the
 * text.
 */
#include "SqlText.h"

namespace search {

namespace {

// Underscore, dollar and hash count as part of a word, so a name such as ORDER_ID is never taken
// for a keyword.
bool isWordChar(QChar c)
{
    return c.isLetterOrNumber() || c == QLatin1Char('_') || c == QLatin1Char('$') || c == QLatin1Char('#');
}

bool isBlank(QChar c) { return c.unicode() <= 0x20; }

// Length of the keyword `word` at `pos` when it stands there as a whole word, else 0.
qsizetype wordAt(const QString& s, qsizetype pos, QLatin1String word)
{
    const qsizetype n = word.size();
    if (pos + n > s.size() || QStringView(s).mid(pos, n).compare(word, Qt::CaseInsensitive) != 0)
        return 0;
    if (pos > 0 && isWordChar(s.at(pos - 1)))
        return 0;
    if (pos + n < s.size() && isWordChar(s.at(pos + n)))
        return 0;
    return n;
}

// End of a quoted run that starts at `pos` with `quote`; a doubled quote stays inside.
qsizetype quotedEnd(const QString& s, qsizetype pos, QChar quote)
{
    // In 'a''b' the pair at 2 and 3 is stepped over, and the quote at 5 ends the run, giving 6.
    qsizetype i = pos + 1;
    while (i < s.size()) {
        if (s.at(i) == quote) {
            if (i + 1 < s.size() && s.at(i + 1) == quote) {
                i += 2;
                continue;
            }
            return i + 1;
        }
        ++i;
    }
    return s.size();
}

} // namespace

QString trimBlanks(const QString& text)
{
    qsizetype b = 0;
    qsizetype e = text.size();
    while (b < e && isBlank(text.at(b)))
        ++b;
    // Stops at b, so a text of blanks only gives an empty result.
    while (e > b && isBlank(text.at(e - 1)))
        --e;
    return text.mid(b, e - b);
}

QString quotedIdentifier(const QString& name)
{
    QString inner = name;
    inner.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + inner + QLatin1Char('"');
}

QString stringLiteral(const QString& text)
{
    QString inner = text;
    inner.replace(QLatin1Char('\''), QStringLiteral("''"));
    return QLatin1Char('\'') + inner + QLatin1Char('\'');
}

// For "select a from t where b order by c" this gives where 16, whereEnd 21, orderBy 24 and
// orderByEnd 32.
ClauseKeywords findClauseKeywords(const QString& s)
{
    ClauseKeywords k;
    int depth = 0;
    qsizetype i = 0;
    const qsizetype n = s.size();
    while (i < n && (k.where < 0 || k.orderBy < 0)) {
        const QChar c = s.at(i);
        if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            i = quotedEnd(s, i, c);
        } else if (c == QLatin1Char('-') && i + 1 < n && s.at(i + 1) == QLatin1Char('-')) {
            const qsizetype e = s.indexOf(QLatin1Char('\n'), i);
            i = e < 0 ? n : e + 1;
        } else if (c == QLatin1Char('/') && i + 1 < n && s.at(i + 1) == QLatin1Char('*')) {
            const qsizetype e = s.indexOf(QStringLiteral("*/"), i + 2);
            i = e < 0 ? n : e + 2;
        } else if (c == QLatin1Char('(')) {
            ++depth;
            ++i;
        } else if (c == QLatin1Char(')')) {
            // Held at zero: a negative depth would hide later keywords of the outer level.
            depth = qMax(0, depth - 1);
            ++i;
        } else if (isWordChar(c)) {
            qsizetype e = i;
            while (e < n && isWordChar(s.at(e)))
                ++e;
            if (depth == 0) {
                if (k.where < 0 && wordAt(s, i, QLatin1String("where"))) {
                    k.where = i;
                    k.whereEnd = e;
                } else if (k.orderBy < 0 && wordAt(s, i, QLatin1String("order"))) {
                    qsizetype j = e;
                    while (j < n && s.at(j).isSpace())
                        ++j;
                    if (j > e && wordAt(s, j, QLatin1String("by"))) {
                        k.orderBy = i;
                        k.orderByEnd = j + 2;
                    }
                }
            }
            // Jumps over the whole word, so the scan never tests a keyword from the middle of a
            // name.
            i = e;
        } else {
            ++i;
        }
    }
    return k;
}

} // namespace search
