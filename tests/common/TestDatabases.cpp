/*
 * Creates a new database on each request, installs the schema, fills it with demo data if asked,
 * and returns the specification to connect with. Both public creators end in freshDemoDatabase,
 * whose call counter keeps connection names and PostgreSQL database names apart. The PostgreSQL
 * server is found through a state file named in the environment, and its connection string is
 * reused with another database name. A missing state file or a failed step checked here throws
 * std::runtime_error.
 */
#include "TestDatabases.h"

#include <kavroserver/DemoGenerator.h>
#include <kavroserver/SchemaInstaller.h>
#include <kavroserver/SqliteSession.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>
#include <memory>
#include <stdexcept>

namespace testdb {

namespace {

QString clusterConninfo()
{
    const QByteArray stateFile = qgetenv("ESTORNOS_PG_STATE");
    QFile f(QString::fromLocal8Bit(stateFile));
    if (stateFile.isEmpty() || !f.open(QIODevice::ReadOnly))
        throw std::runtime_error("PostgreSQL cluster of this test run not found (ESTORNOS_PG_STATE)");
    // The value is what follows "CONNINFO=", nine characters, on the first line that starts so.
    for (const QByteArray& line : f.readAll().split('\n'))
        if (line.startsWith("CONNINFO="))
            return QString::fromUtf8(line.mid(9));
    throw std::runtime_error("PostgreSQL cluster state without CONNINFO");
}

// Looks for the key with its equals sign, so "host" does not match "hostaddr=". Parts are split at
// spaces, so a value must contain none. An absent key gives a null string.
QString conninfoValue(const QString& conninfo, const QString& key)
{
    for (const QString& part : conninfo.split(QLatin1Char(' '), Qt::SkipEmptyParts))
        if (part.startsWith(key + QLatin1Char('=')))
            return part.mid(key.size() + 1);
    return {};
}

int g_counter = 0;

// Drops the old dbname and appends the new one: "host=h dbname=a port=5" with "b" becomes "host=h
// port=5 dbname=b".
QString withDatabase(const QString& conninfo, const QString& dbname)
{
    QStringList parts;
    for (const QString& part : conninfo.split(QLatin1Char(' '), Qt::SkipEmptyParts))
        if (!part.startsWith(QStringLiteral("dbname=")))
            parts << part;
    parts << QStringLiteral("dbname=") + dbname;
    return parts.join(QLatin1Char(' '));
}

void check(bool ok, const QSqlError& e, const char* what)
{
    if (!ok)
        throw std::runtime_error(std::string(what) + ": " + e.text().toStdString());
}

} // namespace

static db::ConnectionSpec freshDemoDatabase(db::Backend backend, bool demo, int scale, int year, int historyYears,
                                            bool partitioned);

void addBackendRows(const char* suffix)
{
    QTest::addColumn<int>("backend");
    QTest::newRow(qPrintable(QStringLiteral("sqlite%1").arg(QLatin1String(suffix)))) << int(db::Backend::Sqlite);
    QTest::newRow(qPrintable(QStringLiteral("postgres%1").arg(QLatin1String(suffix)))) << int(db::Backend::Postgres);
}

// The column holds an int, so the data is read as int before the cast to the enum. It works only
// in tests whose data function called addBackendRows.
db::Backend currentBackend() { return static_cast<db::Backend>(*static_cast<int*>(QTest::qData("backend", QMetaType::Int))); }

const char* backendName(db::Backend b) { return b == db::Backend::Sqlite ? "sqlite" : "postgres"; }

// A password already in the environment is kept, so repeated calls leave the first random one in
// place for this process and its children.
void ensureRolePassword()
{
    if (qEnvironmentVariableIsEmpty("ESTORNOS_ROLE_PASSWORD"))
        qputenv("ESTORNOS_ROLE_PASSWORD", QByteArray::number(QRandomGenerator::global()->generate64(), 36));
}

db::ConnectionSpec freshDatabase(db::Backend backend, bool demo, int scale, int year)
{
    return freshDemoDatabase(backend, demo, scale, year, 1, false);
}

db::ConnectionSpec freshHistoryDatabase(db::Backend backend, int scale, int year, int historyYears, bool partitioned)
{
    return freshDemoDatabase(backend, true, scale, year, historyYears, partitioned);
}

static db::ConnectionSpec freshDemoDatabase(db::Backend backend, bool demo, int scale, int year, int historyYears,
                                            bool partitioned)
{
    ensureRolePassword();
    const int n = ++g_counter;
    kavroserver::DemoOptions options;
    // The fixed seed gives the generator the same start in each database, so tests can compare
    // results between backends and runs.
    options.seed = 7;
    options.scale = scale;
    options.currentYear = year;
    options.historyYears = historyYears;
    if (backend == db::Backend::Sqlite) {
        // Folders live as long as the test process.
        static std::vector<std::unique_ptr<QTemporaryDir>> dirs;
        dirs.push_back(std::make_unique<QTemporaryDir>());
        const QString folder = dirs.back()->path();
        kavroserver::installSqlite(folder);
        if (demo) {
            const QString name = QStringLiteral("testdb-demo-%1").arg(n);
            {
                // The connection opens in memory; prepareSqliteConnection is what ties it to the
                // folder and so comes before the generator. The inner block destroys the handle
                // before removeDatabase, which would otherwise find the connection still in use.
                QSqlDatabase qdb = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
                qdb.setDatabaseName(QStringLiteral(":memory:"));
                check(qdb.open(), qdb.lastError(), "open sqlite");
                kavroserver::prepareSqliteConnection(qdb, folder);
                kavroserver::generateDemo(qdb, kavroserver::Backend::Sqlite, options);
                qdb.close();
            }
            QSqlDatabase::removeDatabase(name);
        }
        return db::ConnectionSpec::sqlite(folder);
    }

    const QString base = clusterConninfo();
    // The process id separates test programs sharing the cluster, the counter separates calls
    // within one. Lower case letters and digits alone remain of the program name, so CREATE
    // DATABASE needs no quoting: process 4711, second call, "tst_Db" gives t4711_2_tstdb.
    const QString dbname = QStringLiteral("t%1_%2_%3")
                               .arg(QCoreApplication::applicationPid())
                               .arg(n)
                               .arg(QCoreApplication::applicationName().toLower().remove(
                                   QRegularExpression(QStringLiteral("[^a-z0-9]"))));
    const QString admin = QStringLiteral("testdb-admin-%1").arg(n);
    {
        QSqlDatabase qdb = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), admin);
        qdb.setHostName(conninfoValue(base, QStringLiteral("host")));
        qdb.setPort(conninfoValue(base, QStringLiteral("port")).toInt());
        qdb.setUserName(conninfoValue(base, QStringLiteral("user")));
        qdb.setDatabaseName(conninfoValue(base, QStringLiteral("dbname")));
        check(qdb.open(), qdb.lastError(), "connect to the test cluster");
        QSqlQuery q(qdb);
        check(q.exec(QStringLiteral("CREATE DATABASE %1").arg(dbname)), q.lastError(), "create database");
        // A PostgreSQL connection belongs to one database, so it is closed and opened again on the
        // new one before the schema goes in.
        qdb.close();
        qdb.setDatabaseName(dbname);
        check(qdb.open(), qdb.lastError(), "connect to the test database");
        kavroserver::PostgresInstallOptions install;
        install.partitionDocumentsByYear = partitioned;
        kavroserver::installPostgres(qdb, install);
        if (demo)
            kavroserver::generateDemo(qdb, kavroserver::Backend::Postgres, options);
        qdb.close();
    }
    QSqlDatabase::removeDatabase(admin);
    // Host, port and user stay those of the cluster; only the database name changes.
    return db::ConnectionSpec::postgres(withDatabase(base, dbname));
}

} // namespace testdb
