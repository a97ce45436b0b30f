/*
 * Edits the wrapped SELECT as a list of lines, finding the marker lines from the end and swapping
 * what follows them. The replace functions expect their markers in the list, the filter's ahead of
 * the ordering's, because lastMarkerLine answers 0 both for a miss and for a marker on the first
 * line.
 */
#include "WrapperStatement.h"

#include "Predicado.h"
#include "SqlText.h"

namespace search {

QString wrapperCloseLine(db::Backend backend)
{
    return backend == db::Backend::Postgres ? QStringLiteral(") T") : QStringLiteral(")");
}

int lastMarkerLine(const QStringList& lines, const QString& marker)
{
    // Whole lines only: a marker's text inside a searched value or the caller's statement is not
    // a marker.
    for (qsizetype i = lines.size() - 1; i >= 0; --i)
        if (lines.at(i) == marker)
            return static_cast<int>(i);
    return 0;
}

QString filterLine(CaseMode mode, const QString& quotedColumn, const QString& operador, const QString& value, db::Backend backend)
{
    const bool like = operador == QLatin1String("Contendo") || operador == QLatin1String("Iniciado")
                      || operador == QLatin1String("Finalizado");
    QString k = quotedColumn;
    // On PostgreSQL, Exact with any operator but these three keeps the bare column, so a number is
    // not turned into text.
    const bool asText = backend == db::Backend::Postgres && (mode != CaseMode::Exact || like);
    if (asText)
        k = QStringLiteral("CAST(%1 AS TEXT)").arg(k);
    QString expression;
    QString v;
    switch (mode) {
    case CaseMode::Upper:
        expression = QStringLiteral("Upper(") + k + QLatin1Char(')');
        v = value.toUpper();
        break;
    case CaseMode::Lower:
        expression = QStringLiteral("Lower(") + k + QLatin1Char(')');
        v = value.toLower();
        break;
    case CaseMode::Exact:
        expression = k;
        v = value;
        break;
    }
    return QStringLiteral("WHERE ") + expression + QLatin1Char(' ') + Predicado(operador, v);
}

void replaceFilter(QStringList& lines, const QString& line)
{
    // Counting the caller's SELECT as one line, a first search finds w = 3 and o = 4 and removes
    // one line; the next finds o = 5 and removes two.
    const int w = lastMarkerLine(lines, kFilterMarker);
    const int o = lastMarkerLine(lines, kOrderMarker);
    if (o > w)
        lines.remove(w, o - w);
    lines.insert(w, kFilterMarker);
    lines.insert(w + 1, line);
}

void replaceOrdering(QStringList& lines, const QString& line)
{
    const int o = lastMarkerLine(lines, kOrderMarker);
    lines.remove(o, lines.size() - o);
    lines.append(kOrderMarker);
    lines.append(line);
}

} // namespace search
