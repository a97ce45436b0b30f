#pragma once
#include <QList>
#include <QString>
#include <QStringList>

namespace db {

// Finds the named binds (:NAME) of a statement and rewrites them as positional markers.
// String literals, quoted identifiers, comments, dollar-quoted bodies and :: casts are skipped,
// so a colon inside them is never taken for a bind.
struct ScannedStatement {
    QString positional;       // the statement with every bind replaced by '?'
    QStringList occurrences;  // bind names in order of occurrence, upper-cased
    QList<qsizetype> markers; // where each '?' of `positional` stands
    QStringList uniqueNames() const;
    // The statement with the binds numbered $1, $2, ... in order of occurrence.
    QString numbered() const;
};

ScannedStatement scanBinds(const QString& sql);

} // namespace db
