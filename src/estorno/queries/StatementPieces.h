#pragma once
#include "ConjuntoMovimento.h"

#include <QHash>
#include <QString>
#include <QStringList>

// Small text pieces the report statements are assembled from; used by the statements' files only.
namespace estorno::pieces {

// Expressions of a select list by result column.
using Columns = QHash<QString, QString>;

// "expr AS NAME" for each name, in the order given; every name must have an expression.
QString selectList(const QStringList& names, const Columns& exprs, const QString& indent = QStringLiteral("       "));
QString unionAll(const QStringList& legs);
// "CASE WHEN condition THEN then ELSE otherwise END".
QString caseWhen(const QString& condition, const QString& then, const QString& otherwise);
// Document columns of an item row of the analytic statements, read from NSI or NEI. Inputs give
// their entry category in the places of the order category.
Columns documentColumns(const ConjuntoMovimento& s);
// A text literal of the statement.
QString quoted(const QString& text);
// Names written in one string, separated by spaces.
QStringList split(const char* names);

} // namespace estorno::pieces
