#pragma once
#include <QString>

// The comparison of a search filter line for an operator of the dialogs' operator lists and a
// value: "LIKE '%x%' ESCAPE '!' " for "Contendo", "LIKE 'x%' ESCAPE '!' " for "Iniciado",
// "LIKE '%x' ESCAPE '!' " for "Finalizado", else the operator and 'x' (x the value trimmed of
// blanks; in a pattern a '!' of it doubled). The value is always a string literal; an operator
// outside the lists is refused (std::invalid_argument), so no text but the value can reach the
// statement.
QString Predicado(const QString& operador, const QString& valor);
