#pragma once

#include <QList>
#include <QPair>
#include <QSqlDatabase>
#include <QString>

#include <kavroserver/Backend.h>

namespace kavroserver {

struct DemoOptions {
    quint32 seed = 1;
    // Document items per company and month (raised to 5 when lower, so that every movement set
    // keeps its rows in every month).
    int scale = 20;
    // The reported year, the last one covered; 0 means this year by the local clock.
    int currentYear = 0;
    // Years of documents before currentYear (at least 1: the year before, whose totals the
    // averages' history stores), each with the same volume. The years before the first one are
    // written after it, so that the last two years hold the same rows whatever this number.
    int historyYears = 1;
};

struct DemoSummary {
    // Rows per table after the run, in schemaTables() order.
    QList<QPair<QString, qint64>> rowsPerTable;
    QList<int> companies;
    QList<int> years;
    qint64 documents = 0;
    qint64 documentItems = 0;
};

// Writes the demo data into a freshly installed schema: `db` is a connection prepared by
// prepareSqliteConnection (Sqlite) or an open QPSQL connection to the installed database
// (Postgres). The same options give the same rows on both backends. Runs in one transaction;
// prints nothing; throws std::runtime_error when a statement fails (nothing is kept then).
DemoSummary generateDemo(QSqlDatabase& db, Backend backend, const DemoOptions& options);

} // namespace kavroserver
