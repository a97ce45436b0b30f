/*
 * Creates a demonstration database in a SQLite folder or on a PostgreSQL server, fills it and
 * prints what was made. The SQLite schema is installed from the folder before connecting, the
 * PostgreSQL one through the open connection; both ways meet again at generateDemo(), which works
 * on that connection. Wrong use raises UsageError before anything is installed.
 */
#include "CliCommon.h"
#include "ProcessSecrets.h"

#include "db/Connection.h"

#include <kavroserver/DemoGenerator.h>
#include <kavroserver/RolePassword.h>
#include <kavroserver/SchemaInstaller.h>

#include <QDir>
#include <QElapsedTimer>
#include <cstdio>

// estornos demo-db DIR [--scale N] [--seed S] [--anos N]
// estornos demo-db --pg CONNINFO [--scale N] [--seed S] [--anos N] [--particionar]
int runDemoDb(const QStringList& args)
{
    // --particionar is a switch: it stands alone, without a value.
    const QString particionar = QStringLiteral("--particionar");
    // Counted before the removal below, since the count later says whether the switch was given.
    const qsizetype switches = args.count(particionar);
    if (switches > 1)
        throw UsageError(QStringLiteral("--particionar foi dada mais de uma vez"));
    QStringList rest = args;
    // CliOptions pairs each option with the next word, so a switch left in would take the
    // following option as its value.
    rest.removeAll(particionar);
    const CliOptions o(
        rest,
        {QStringLiteral("pg"), QStringLiteral("scale"), QStringLiteral("seed"), QStringLiteral("year"), QStringLiteral("anos")},
        1);
    kavroserver::DemoOptions options;
    // The struct's own values serve as fallbacks, so an option left out keeps its default.
    options.scale = o.intValue(QStringLiteral("scale"), options.scale);
    // The seed passes through int both ways: a default above 2147483647 turns negative and comes
    // back unchanged, and "--seed -1" gives 4294967295.
    options.seed = static_cast<quint32>(o.intValue(QStringLiteral("seed"), static_cast<int>(options.seed)));
    options.currentYear = o.intValue(QStringLiteral("year"), 0);
    options.historyYears = o.intValue(QStringLiteral("anos"), options.historyYears);
    if (options.scale < 1)
        throw UsageError(QStringLiteral("--scale precisa ser maior que zero"));
    if (options.historyYears < 1 || options.historyYears > 50)
        throw UsageError(QStringLiteral("--anos vai de 1 a 50"));
    kavroserver::PostgresInstallOptions install;
    install.partitionDocumentsByYear = switches == 1;
    if (install.partitionDocumentsByYear && !o.has(QStringLiteral("pg")))
        throw UsageError(QStringLiteral("--particionar é do PostgreSQL: use com --pg"));

    QElapsedTimer timer;
    timer.start();
    db::ConnectionSpec endpoint;
    kavroserver::Backend backend;
    if (o.has(QStringLiteral("pg"))) {
        // The parser lets one positional word through for the SQLite folder, so with --pg it has
        // to be refused here.
        if (!o.positional().isEmpty())
            throw UsageError(QStringLiteral("com --pg não se informa pasta"));
        warnAboutPasswordInConninfo("estornos", QStringLiteral("--pg"), o.value(QStringLiteral("pg")));
        endpoint = db::ConnectionSpec::postgres(o.value(QStringLiteral("pg")));
        backend = kavroserver::Backend::Postgres;
    } else {
        if (o.positional().size() != 1)
            throw UsageError(QStringLiteral("informe a pasta do banco SQLite"));
        // Only the embedded database keeps a role password; the server uses role membership.
        if (kavroserver::rolePasswordSetting().isEmpty())
            throw UsageError(QStringLiteral("a senha da função KAVRO_USER não está configurada: defina ESTORNOS_ROLE_PASSWORD "
                                            "ou role/password em %1")
                                 .arg(kavroserver::configFilePath()));
        // Installing and connecting get the same absolute path.
        const QString folder = QDir(o.positional().first()).absolutePath();
        kavroserver::installSqlite(folder); // makes the folder owner-only when it makes it
        endpoint = db::ConnectionSpec::sqlite(folder);
        backend = kavroserver::Backend::Sqlite;
    }
    auto connection = db::Connection::open(endpoint);
    QSqlDatabase qdb = connection->qt();
    // Needs the open connection, and has to come before generateDemo(), which fills the tables.
    if (backend == kavroserver::Backend::Postgres)
        kavroserver::installPostgres(qdb, install);
    const kavroserver::DemoSummary summary = kavroserver::generateDemo(qdb, backend, options);
    // The time includes installing and connecting, as the timer started before both.
    std::printf("Banco de demonstração criado em %s (%.1f s)\n", qPrintable(terminalText(endpoint.shownName())),
                timer.elapsed() / 1000.0);
    std::printf("  empresas: %lld, documentos: %lld, itens: %lld\n", static_cast<long long>(summary.companies.size()),
                static_cast<long long>(summary.documents), static_cast<long long>(summary.documentItems));
    // A single year without partitioning prints no range.
    if (options.historyYears > 1 || install.partitionDocumentsByYear)
        std::printf("  anos: %d a %d%s\n", summary.years.first(), summary.years.last(),
                    install.partitionDocumentsByYear ? ", notas particionadas por ano de emissão" : "");
    for (const auto& row : summary.rowsPerTable)
        std::printf("  %-45s %10lld\n", qPrintable(row.first), static_cast<long long>(row.second));
    return 0;
}
