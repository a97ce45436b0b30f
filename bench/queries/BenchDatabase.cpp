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

db::ConnectionSpec BenchDatabase::sqlite(const QString& folder, int scale, int year)
{
    const db::ConnectionSpec endpoint = db::ConnectionSpec::sqlite(folder);
    if (!QFileInfo::exists(QDir(folder).filePath(QStringLiteral("kavro_fis.sqlite")))) {
        QDir().mkpath(folder);
        kavroserver::installSqlite(folder);
        generate(endpoint, scale, year);
    }
    return endpoint;
}

db::ConnectionSpec BenchDatabase::postgres(const QString& conninfo, int scale, int year)
{
    const db::ConnectionSpec endpoint = db::ConnectionSpec::postgres(conninfo);
    bool installed = false;
    {
        auto c = db::Connection::open(endpoint);
        QSqlQuery q(c->qt());
        installed = q.exec(QStringLiteral("SELECT to_regclass('kavro_fis.empresa') IS NOT NULL")) && q.next()
                    && q.value(0).toBool();
        if (!installed) {
            QSqlDatabase qdb = c->qt();
            kavroserver::installPostgres(qdb);
        }
    }
    if (!installed)
        generate(endpoint, scale, year);
    return endpoint;
}

void BenchDatabase::generate(const db::ConnectionSpec& endpoint, int scale, int year)
{
    QElapsedTimer t;
    t.start();
    auto c = db::Connection::open(endpoint);
    QSqlDatabase qdb = c->qt();
    kavroserver::DemoOptions options;
    options.seed = 7;
    options.scale = scale;
    options.currentYear = year;
    const auto backend = endpoint.backend == db::Backend::Sqlite ? kavroserver::Backend::Sqlite : kavroserver::Backend::Postgres;
    const kavroserver::DemoSummary summary = kavroserver::generateDemo(qdb, backend, options);
    std::printf("generated %lld document items (scale %d) in %.0f s\n", static_cast<long long>(summary.documentItems), scale,
                t.elapsed() / 1000.0);
    std::fflush(stdout);
}
