/*
 * Opens the way to a benchmark database on either backend, filling it on first use. Both entry
 * points look for a sign of an existing schema, install one if there is none, and then call
 * generate, which opens its own connection and writes the demo data. What they return is the
 * endpoint, not an open connection.
 */
#include "BenchDatabase.h"

#include "db/Connection.h"

#include <kavroserver/DemoGenerator.h>
#include <kavroserver/SchemaInstaller.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <cstdio>

db::ConnectionSpec BenchDatabase::sqlite(const QString& folder, int scale, int year, int years)
{
    const db::ConnectionSpec endpoint = db::ConnectionSpec::sqlite(folder);
    // The file's presence alone decides: with it there, scale, year and years have no effect, so
    // other values need another folder.
    if (!QFileInfo::exists(QDir(folder).filePath(QStringLiteral("kavro_fis.sqlite")))) {
        QDir().mkpath(folder);
        kavroserver::installSqlite(folder);
        generate(endpoint, scale, year, years);
    }
    return endpoint;
}

db::ConnectionSpec BenchDatabase::postgres(const QString& conninfo, int scale, int year, int years, bool partitioned)
{
    const db::ConnectionSpec endpoint = db::ConnectionSpec::postgres(conninfo);
    bool installed = false;
    {
        auto c = db::Connection::open(endpoint);
        QSqlQuery q(c->qt());
        // to_regclass gives NULL for a missing table instead of an error. A query that fails also
        // counts as not installed.
        installed = q.exec(QStringLiteral("SELECT to_regclass('kavro_fis.empresa') IS NOT NULL")) && q.next()
                    && q.value(0).toBool();
        if (!installed) {
            QSqlDatabase qdb = c->qt();
            kavroserver::PostgresInstallOptions install;
            install.partitionDocumentsByYear = partitioned;
            kavroserver::installPostgres(qdb, install);
        }
    }
    // The flag still tells the state before the install above, so a schema just created gets its
    // data and an existing one is left alone.
    if (!installed)
        generate(endpoint, scale, year, years);
    return endpoint;
}

void BenchDatabase::generate(const db::ConnectionSpec& endpoint, int scale, int year, int years)
{
    QElapsedTimer t;
    t.start();
    auto c = db::Connection::open(endpoint);
    QSqlDatabase qdb = c->qt();
    kavroserver::DemoOptions options;
    // The seed is fixed, so databases differ by backend, scale and years alone.
    options.seed = 7;
    options.scale = scale;
    options.currentYear = year;
    options.historyYears = years;
    const auto backend = endpoint.backend == db::Backend::Sqlite ? kavroserver::Backend::Sqlite : kavroserver::Backend::Postgres;
    const kavroserver::DemoSummary summary = kavroserver::generateDemo(qdb, backend, options);
    std::printf("generated %lld document items (scale %d, years %d to %d) in %.0f s\n",
                static_cast<long long>(summary.documentItems), scale, summary.years.first(), summary.years.last(),
                t.elapsed() / 1000.0);
    // Brings the line out at once even when stdout is a pipe or a file.
    std::fflush(stdout);
}
