// bench_queries: the four report statements against their floors on a year of one million items.
//   bench_queries (--sqlite DIR | --pg CONNINFO) [--scale N] [--ano YYYY] [--anos N] [--particionar] [--empresa N]
//                 [--repeat R] [--set NAME=VALUE]...
//                 [--explain [--mes MM]] [--only Analitico|Sintetico|AnaliticoEstornoCredito|SinteticoEstornoCredito]
//                 [--first-page [--png DIR]] [--xlsx]
// A database without schema is filled first with the demo data (see BenchDatabase): the year and
// the N years before it (--anos, default 1), on PostgreSQL with the documents partitioned by year
// with --particionar (both only matter for a database still empty). Each statement
// and its floor (Floor: the sums for the synthetic statements, the sorted listing for the analytic
// ones) run in turn, R times; the best run of each counts. Wall time, CPU time (this process, plus
// the server backend on PostgreSQL) and peak memory are printed per statement, with the ratio to
// its floor and the goal (1.5x for every statement, client memory under 100 MB); beside the full
// read, the time to step through the rows without reading their values. --explain prints each
// statement with the server's plan instead (PostgreSQL: as run, with times), for the year or the
// month --mes; --first-page times the preview's first page of the listings instead (see
// FirstPage); --xlsx writes the year's listings as CSV and as a spreadsheet instead (see
// Spreadsheet).
#include "BenchDatabase.h"
#include "FirstPage.h"
#include "Floor.h"
#include "Measure.h"
#include "Spreadsheet.h"

#include "db/Connection.h"
#include "db/Database.h"
#include "db/DbError.h"
#include "db/Query.h"
#include "estorno/queries/PrepararConsulta.h"
#include "estorno/queries/Variante.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDate>
#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QSqlQuery>
#include <QStringList>
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>

namespace {

void explain(estorno::Variante v, const estorno::ParametrosRelatorio& p, bool pg)
{
    db::Query q;
    estorno::prepararConsulta(q, v, p);
    QStringList lines = q.sql();
    std::printf("==== %s\n%s\n", qPrintable(estorno::nomeConsulta(v)), qPrintable(lines.join(QLatin1Char('\n'))));
    const db::BindValues binds = q.binds();
    if (pg) {
        // The server prepares no EXPLAIN: the bench's own values go in as literals.
        QString text = lines.join(QLatin1Char('\n'));
        text.replace(QStringLiteral(":CODIGO_EMPRESA"), QString::number(p.codigoEmpresa))
            .replace(QStringLiteral(":ANO"), QString::number(p.ano))
            .replace(QStringLiteral(":MES"), QStringLiteral("'") + p.mes + QStringLiteral("'"));
        lines = QStringList{QStringLiteral("EXPLAIN (ANALYZE, BUFFERS)"), text};
    } else {
        lines.prepend(QStringLiteral("EXPLAIN QUERY PLAN"));
    }
    q.setSql(lines);
    if (!pg)
        q.setBinds(binds);
    for (q.open(); !q.eof(); q.next()) {
        QStringList cells;
        for (int i = 0; i < q.fieldCount(); ++i)
            cells << q.field(i).asString();
        std::printf("  %s\n", qPrintable(cells.join(QLatin1Char(' '))));
    }
}

QString option(const QStringList& args, const QString& name, const QString& fallback = QString())
{
    const qsizetype i = args.indexOf(QStringLiteral("--") + name);
    return i >= 0 && i + 1 < args.size() ? args.at(i + 1) : fallback;
}

} // namespace

int main(int argc, char** argv)
{
    // The first page is shown in the preview's viewer: that mode needs the widgets.
    const bool firstPage = std::any_of(argv + 1, argv + argc, [](const char* a) { return std::strcmp(a, "--first-page") == 0; });
    const std::unique_ptr<QCoreApplication> app = firstPage ? std::make_unique<QApplication>(argc, argv)
                                                            : std::make_unique<QCoreApplication>(argc, argv);
    const QStringList args = app->arguments();
    const QString sqliteDir = option(args, QStringLiteral("sqlite"));
    const QString conninfo = option(args, QStringLiteral("pg"));
    if (sqliteDir.isEmpty() == conninfo.isEmpty()) {
        std::fprintf(stderr, "usage: bench_queries (--sqlite DIR | --pg CONNINFO) [--scale N] [--ano YYYY] [--anos N] "
                             "[--particionar] [--empresa N] [--repeat R] [--set NAME=VALUE]... "
                             "[--explain | --first-page [--png DIR]]\n");
        return 2;
    }
    const int year = option(args, QStringLiteral("ano"), QString::number(QDate::currentDate().year())).toInt();
    // Items per company and month: companies 1 and 2 share a CGC, so one million items a year in
    // company 1's scope is 1 000 000 / 12 / 2.
    const int scale = option(args, QStringLiteral("scale"), QStringLiteral("41667")).toInt();
    const double empresa = option(args, QStringLiteral("empresa"), QStringLiteral("1")).toDouble();
    const int years = std::max(1, option(args, QStringLiteral("anos"), QStringLiteral("1")).toInt());
    const bool partitioned = args.contains(QStringLiteral("--particionar"));
    const int repeat = std::max(1, option(args, QStringLiteral("repeat"), QStringLiteral("3")).toInt());
    if (qEnvironmentVariableIsEmpty("ESTORNOS_ROLE_PASSWORD"))
        qputenv("ESTORNOS_ROLE_PASSWORD", QByteArray::number(QRandomGenerator::global()->generate64(), 36));

    try {
        const db::ConnectionSpec endpoint = sqliteDir.isEmpty()
                                                ? BenchDatabase::postgres(conninfo, scale, year, years, partitioned)
                                                : BenchDatabase::sqlite(sqliteDir, scale, year, years);
        auto connection = db::Connection::open(endpoint);
        db::Database base(QStringLiteral("Data_Base"));
        base.attachHandle(connection.get());
        Probe probe;
        const bool pg = endpoint.backend == db::Backend::Postgres;
        for (qsizetype i = args.indexOf(QStringLiteral("--set")); i >= 0 && i + 1 < args.size();
             i = args.indexOf(QStringLiteral("--set"), i + 1)) {
            const QStringList kv = args.at(i + 1).split(QLatin1Char('='));
            connection->exec(
                (pg ? QStringLiteral("SET %1 = '%2'") : QStringLiteral("PRAGMA %1 = %2")).arg(kv.value(0), kv.value(1)));
        }
        if (pg) {
            QSqlQuery q(connection->qt());
            if (q.exec(QStringLiteral("SELECT pg_backend_pid()")) && q.next()) {
                probe.server = ProcessStats(q.value(0).toLongLong());
                probe.hasServer = probe.server.available();
                probe.postmaster = ProcessStats(probe.server.parentPid());
            }
        }

        if (args.contains(QStringLiteral("--explain"))) {
            for (const estorno::Variante v : estorno::todasVariantes())
                explain(v,
                        estorno::ParametrosRelatorio{empresa, double(year),
                                                     option(args, QStringLiteral("mes"), QStringLiteral("00"))},
                        pg);
            return 0;
        }

        auto floorOf = [&](const QString& sql) {
            auto q = std::make_unique<db::Query>();
            q->setSql(sql);
            q->setFloat(QStringLiteral("CODIGO_EMPRESA"), empresa);
            q->setString(QStringLiteral("INICIO"), QStringLiteral("%1-01-01").arg(year, 4, 10, QLatin1Char('0')));
            q->setString(QStringLiteral("FIM"), QStringLiteral("%1-01-01").arg(year + 1, 4, 10, QLatin1Char('0')));
            return q;
        };
        const auto sums = floorOf(Floor::sums(endpoint.backend));
        const auto listing = floorOf(Floor::listing(endpoint.backend));
        Run warm;
        measure(*sums, probe, warm); // fills the caches
        std::printf("%s, company %g, year %d: %lld items in scope and year\n", pg ? "PostgreSQL" : "SQLite", empresa, year,
                    static_cast<long long>(warm.items));
        if (firstPage)
            return FirstPage::run(probe, empresa, year, repeat, option(args, QStringLiteral("png"))) ? 0 : 1;
        if (args.contains(QStringLiteral("--xlsx")))
            return Spreadsheet::run(probe, empresa, year, repeat) ? 0 : 1;
        std::printf("floor of the synthetic statements: the sums per month; of the listings: the items sorted and read\n");
        std::printf("%-24s %7s | %9s %9s %6s | %9s %6s | %7s %7s %6s | %5s | %9s %9s\n", "statement", "rows", "wall ms",
                    "floor ms", "ratio", "rows ms", "ratio", "cpu s", "floor", "ratio", "goal", "client MB", "server MB");
        bool allMet = true;
        const QString only = option(args, QStringLiteral("only"));
        for (const estorno::Variante v : estorno::todasVariantes()) {
            if (!only.isEmpty() && estorno::nomeConsulta(v) != QStringLiteral("Qr_Relatorio") + only)
                continue;
            Run query;
            Run stepped;
            Run base;
            db::Query& floor = estorno::analitica(v) ? *listing : *sums;
            for (int r = 0; r < repeat; ++r) {
                measure(floor, probe, base);
                db::Query q;
                estorno::prepararConsulta(q, v, estorno::ParametrosRelatorio{empresa, double(year), QStringLiteral("00")});
                measure(q, probe, query);
                measure(q, probe, stepped, false);
            }
            const double goal = 1.5;
            const double ratio = query.wallMs / base.wallMs;
            const bool met = ratio <= goal && query.clientMb < 100;
            allMet = allMet && met;
            std::printf("%-24s %7lld | %9.0f %9.0f %6.2f | %9.0f %6.2f | %7.2f %7.2f %6.2f | %4.1fx | %9.0f %9s  %s\n",
                        qPrintable(estorno::nomeConsulta(v).mid(12)), static_cast<long long>(query.rows), query.wallMs,
                        base.wallMs, ratio, stepped.wallMs, stepped.wallMs / base.wallMs, query.cpuS, base.cpuS,
                        base.cpuS > 0 ? query.cpuS / base.cpuS : 0.0, goal, query.clientMb,
                        pg ? qPrintable(QString::number(query.serverMb, 'f', 0)) : "-", met ? "met" : "NOT met");
            std::fflush(stdout);
        }
        std::printf("wall: statement opened and every value of every row read; rows: the same, rows stepped without "
                    "reading their values; cpu: this process%s\n",
                    pg ? " plus the server backend and its parallel workers" : "");
        return allMet ? 0 : 1;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "bench_queries: %s\n", e.what());
        return 2;
    }
}
