#pragma once
#include "db/Backend.h"

#include <QString>
#include <QStringList>

// The outer statement of the word-search dialogs: the caller's statement wrapped in a SELECT whose
// filter and ordering live on lines of their own, each after a fixed comment line, so that a
// search or a title click replaces just its own line.
namespace search {

inline const QString kFilterMarker = QStringLiteral("/* Clausula WHERE */");
inline const QString kOrderMarker = QStringLiteral("/* Clausula ORDER BY */");

// How a search compares: upper-cased, lower-cased or as typed.
enum class CaseMode { Upper, Lower, Exact };

// The line that closes the wrapped statement: PostgreSQL wants a name for a subquery in FROM.
QString wrapperCloseLine(db::Backend backend);

// Index of the last line that is exactly `marker`; 0 when there is none.
int lastMarkerLine(const QStringList& lines, const QString& marker);

// "WHERE <column> <comparison>" for a search on the column `quotedColumn` (as quotedColumn() of
// SearchRun spells it) with `operador` and the typed `value`. PostgreSQL has no implicit
// conversion of numbers to text: there the column is read as text wherever it meets text
// (inside Upper/Lower and in LIKE).
QString filterLine(CaseMode mode, const QString& quotedColumn, const QString& operador, const QString& value,
                   db::Backend backend);

// Removes the filter marker and the old filter line (when there is one) and puts the marker and
// `line` in their place, in front of the ordering marker.
void replaceFilter(QStringList& lines, const QString& line);

// Removes everything from the ordering marker on and appends the marker and `line`.
void replaceOrdering(QStringList& lines, const QString& line);

} // namespace search
