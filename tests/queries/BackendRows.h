#pragma once
#include "TestDatabases.h"

#include <QString>
#include <QTest>

// Adds one data row per backend, named "<backend> <name>", with the backend column first; the
// caller streams the row's other values onto the returned row.
template <typename AddValues> void rowsForEachBackend(const QString& name, AddValues addValues)
{
    for (const db::Backend b : {db::Backend::Sqlite, db::Backend::Postgres}) {
        QTestData& row = QTest::newRow(qPrintable(QStringLiteral("%1 %2").arg(QLatin1String(testdb::backendName(b)), name)));
        row << int(b);
        addValues(row);
    }
}
