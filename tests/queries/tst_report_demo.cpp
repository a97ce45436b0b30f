/*
 * Compares report rows from demo databases on SQLite and PostgreSQL. Data takes one main path:
 * run() opens a backend's demo on first use, prepares a query for a variant, company, year and
 * month, and returns the rows as ReportFixture read them. The demos stay in m_demo until
 * cleanupTestCase, so tests on one backend share the same data, and initTestCase has to set m_year
 * before run() is called. The tests then compare listing with statement, reading in parts with one
 * whole query, and server with server.
 */
#include "BackendRows.h"
#include "ReportFixture.h"
#include "TestDatabases.h"

#include "db/Connection.h"
#include "db/Database.h"
#include "db/Query.h"
#include "estorno/ExecucaoRelatorio.h"
#include "estorno/queries/CsvWriter.h"
#include "estorno/queries/PrepararConsulta.h"
#include "report/Report.h"

#include <QBuffer>
#include <QDate>
#include <QHash>
#include <QSet>
#include <QTest>
#include <algorithm>
#include <cmath>
#include <map>
#include <memory>

using estorno::Variante;

// Lets the type travel in a QVariant, which addColumn<Variante> and QFETCH need. The macro
// specializes a Qt template, so it has to stand at global scope and before the first use.
Q_DECLARE_METATYPE(estorno::Variante)

// Cross-checks on the demo data: each analytic listing against its statement, and the two servers
// against each other for the same data.
class TstReportDemo : public QObject {
    Q_OBJECT

    struct Demo {
        // Declared before database so that it is destroyed after it: attachHandle gets only a raw
        // pointer, and ownership stays here.
        std::unique_ptr<db::Connection> connection;
        std::unique_ptr<db::Database> database;
    };
    // Filled by run() on demand, one entry per backend.
    std::map<db::Backend, Demo> m_demo;
    int m_year = 0;

    // Reads one variant for m_year. The query reaches its database by name only, so the name given
    // to db::Database and to db::Query has to be the same.
    ReportRows run(db::Backend b, Variante v, double empresa, const QString& mes)
    {
        // operator[] adds an empty Demo on first use, and its null connection is what tells that
        // the backend still has to be opened.
        Demo& d = m_demo[b];
        const QString name = QStringLiteral("Demo_%1").arg(QLatin1String(testdb::backendName(b)));
        if (!d.connection) {
            d.connection = db::Connection::open(testdb::freshDatabase(b, true, 8));
            d.database = std::make_unique<db::Database>(name);
            d.database->attachHandle(d.connection.get());
        }
        db::Query q(name);
        estorno::prepararConsulta(q, v, {empresa, double(m_year), mes});
        q.open();
        return ReportFixture::read(q);
    }

    // Same number: texts equal, or both numbers within 1e-9 of the larger.
    static bool near(const QString& a, const QString& b)
    {
        if (a == b)
            return true;
        bool okA = false;
        bool okB = false;
        const double x = a.toDouble(&okA);
        const double y = b.toDouble(&okB);
        // The 1.0 keeps the tolerance from shrinking to nothing near zero: 0 against 5e-10 passes.
        // For amounts around 2000000 the allowed difference grows to 0.002.
        return okA && okB && std::fabs(x - y) <= 1e-9 * std::max({std::fabs(x), std::fabs(y), 1.0});
    }

private slots:
    void initTestCase()
    {
        // Done before any test opens a database through run().
        testdb::ensureRolePassword();
        m_year = QDate::currentDate().year(); // the demo's later year
    }
    void cleanupTestCase() { m_demo.clear(); }

    void analyticMonthsMatchTheStatement_data()
    {
        QTest::addColumn<int>("backend");
        QTest::addColumn<double>("empresa");
        // The lambda adds only the company. The helper has to put the backend in first, because
        // row values fill the columns in the order they were added.
        rowsForEachBackend(QStringLiteral("company 1 (two companies in scope)"), [](QTestData& r) { r << 1.0; });
        rowsForEachBackend(QStringLiteral("company 3"), [](QTestData& r) { r << 3.0; });
    }
    // Own consumption: on every row of a month, credit, factor and amount equal the statement's.
    // Credit reversal: every month value of a row equals the statement's row of the row's company
    // (with two companies in scope too), and the month's total is the sum of the statement's
    // amounts, the amount filed.
    void analyticMonthsMatchTheStatement()
    {
        QFETCH(double, empresa);
        const db::Backend b = testdb::currentBackend();

        const ReportRows s = run(b, Variante::SinteticoConsumo, empresa, QStringLiteral("00"));
        const ReportRows a = run(b, Variante::AnaliticoConsumo, empresa, QStringLiteral("00"));
        // More rows than months shows that the listing has detail below the month, and that the
        // loop really compares something.
        QVERIFY(a.rows.size() > 12);
        for (int r = 0; r < a.rows.size(); ++r) {
            // Months count from 1 and rows from 0, so a listing row of month "03" is held against
            // statement row 2. This needs the statement to give one row per month, in order from
            // January.
            const int m = a.value(r, "MES").toInt() - 1;
            for (const char* c : {"CREDITO", "FATOR", "ICMS_ESTORNAR"})
                QVERIFY2(
                    near(a.value(r, c), s.value(m, c)),
                    qPrintable(QStringLiteral("%1 %2: %3 against %4").arg(a.value(r, "MES"), c, a.value(r, c), s.value(m, c))));
        }

        const ReportRows sc = run(b, Variante::SinteticoCredito, empresa, QStringLiteral("00"));
        const ReportRows ac = run(b, Variante::AnaliticoCredito, empresa, QStringLiteral("00"));
        QVERIFY(ac.rows.size() > 12);
        QHash<QString, int> linhaDe; // "company/month" -> the statement's row
        QHash<QString, double> totalMes;
        for (int r = 0; r < sc.rows.size(); ++r) {
            // The company belongs in the key because with two companies in scope the same month
            // occurs once for each; "1/05" and "2/05" would be different rows.
            linhaDe.insert(sc.value(r, "CODIGO_EMPRESA") + QLatin1Char('/') + sc.value(r, "MES"), r);
            // Sums over the companies, starting from 0.0 for a new month: amounts of 100.00 and
            // 50.00 in one month give 150.00.
            totalMes[sc.value(r, "MES")] += sc.value(r, "ESTORNO").toDouble();
        }
        QSet<QString> empresas;
        for (int r = 0; r < ac.rows.size(); ++r) {
            empresas << ac.value(r, "CODIGO_EMPRESA");
            const QString chave = ac.value(r, "CODIGO_EMPRESA") + QLatin1Char('/') + ac.value(r, "MES");
            // Has to come before the lookup: value() on a missing key returns 0, which would
            // silently select the first statement row.
            QVERIFY2(linhaDe.contains(chave), qPrintable(chave));
            const int m = linhaDe.value(chave);
            // The sum of doubles is written with two decimals before it is compared, so binary
            // remainders of the additions do not count.
            QVERIFY(near(ac.value(r, "ICMS_ESTORNAR_MES"), QString::number(totalMes.value(ac.value(r, "MES")), 'f', 2)));
            QCOMPARE(sc.value(m, "MES"), ac.value(r, "MES"));
            for (const char* c : {"SAIDA_BENEFICIADAS", "SAIDA_SEM_RETORNO", "ESCRITURADO", "DEVOLUCAO", "CREDITO", "FATOR"})
                QVERIFY2(near(ac.value(r, c), sc.value(m, c)), c);
            // The averages and the amount to reverse are compared by their exact text, without the
            // tolerance that near() grants the other columns.
            QCOMPARE(ac.exactValue(r, "MEDIA_SAIDAS"), sc.exactValue(m, "MEDIA_SAIDAS"));
            QCOMPARE(ac.exactValue(r, "MEDIA_SEM_RETORNO"), sc.exactValue(m, "MEDIA_SEM_RETORNO"));
            QCOMPARE(ac.exactValue(r, "ICMS_ESTORNAR"), sc.exactValue(m, "ESTORNO"));
            QVERIFY(near(ac.value(r, "CREDITO_APROPRIADO"), sc.value(m, "CREDITO_APROPRIADO")));
        }
        // Guards against a scope that lost a company: asking for company 1 has to list two
        // companies, asking for company 3 just one.
        QCOMPARE(empresas.size(), empresa == 3.0 ? 1 : 2);
    }

    void aYearOfAListingReadMonthByMonth_data()
    {
        QTest::addColumn<int>("backend");
        QTest::addColumn<Variante>("variante");
        QTest::addColumn<double>("empresa");
        QTest::addColumn<QString>("mes");
        QTest::addColumn<int>("ano");
        QTest::addColumn<bool>("arquivo");
        const int year = QDate::currentDate().year();
        for (const Variante v : {Variante::AnaliticoConsumo, Variante::AnaliticoCredito}) {
            for (const double empresa : {1.0, 3.0})
                for (const char* mes : {"00", "0", ""})
                    rowsForEachBackend(QStringLiteral("%1 company %2 month '%3'")
                                           .arg(estorno::nomeConsulta(v))
                                           .arg(empresa)
                                           .arg(QLatin1String(mes)),
                                       [&](QTestData& r) { r << v << empresa << QString::fromLatin1(mes) << year << false; });
            rowsForEachBackend(QStringLiteral("%1 to a file").arg(estorno::nomeConsulta(v)),
                               [&](QTestData& r) { r << v << 1.0 << QStringLiteral("00") << year << true; });
        }
        // Thirty years back, such as 1995 for a run in 2025. When the whole query writes no lines,
        // abrir() has to return false and the CSV still has to match.
        rowsForEachBackend(QStringLiteral("no documents"), [&](QTestData& r) {
            r << Variante::AnaliticoConsumo << 1.0 << QStringLiteral("00") << year - 30 << false;
        });
    }
    // A listing of every month reaches its outputs in parts (to a file on a server, at once): the
    // rows are the year statement's, in its order.
    void aYearOfAListingReadMonthByMonth()
    {
        QFETCH(Variante, variante);
        QFETCH(double, empresa);
        QFETCH(QString, mes);
        QFETCH(int, ano);
        QFETCH(bool, arquivo);
        const db::Backend b = testdb::currentBackend();
        run(b, variante, empresa, mes); // opens the demo
        // Has to be built exactly as in run(), since the queries below find the opened demo by
        // this name.
        const QString name = QStringLiteral("Demo_%1").arg(QLatin1String(testdb::backendName(b)));

        // The expected output: the same parameters read by one query in one go and written as CSV.
        db::Query inteira(name);
        estorno::prepararConsulta(inteira, variante, {empresa, double(ano), mes});
        inteira.open();
        QBuffer esperado;
        esperado.open(QIODevice::WriteOnly);
        const qint64 linhas = estorno::CsvWriter::write(inteira, esperado);

        db::Query consulta(name);
        report::Report layout;
        // Declared after consulta and layout, so it is destroyed before them.
        estorno::ExecucaoRelatorio execucao(variante, consulta, layout);
        execucao.preparar({empresa, double(ano), mes},
                          arquivo ? estorno::ExecucaoRelatorio::Destino::Arquivo : estorno::ExecucaoRelatorio::Destino::Tela);
        QCOMPARE(execucao.abrir(), linhas > 0);
        QBuffer lido;
        lido.open(QIODevice::WriteOnly);
        QCOMPARE(execucao.paraCsv(lido), linhas);
        // Comparing the bytes also catches a different row order, or a header repeated where a new
        // part begins.
        QCOMPARE(lido.data(), esperado.data());
        QVERIFY(!execucao.proximaParte()); // December was the last part
    }

    void sameRowsOnBothServers_data()
    {
        // No backend column here, because each row reads both servers itself.
        QTest::addColumn<Variante>("variante");
        QTest::addColumn<double>("empresa");
        QTest::addColumn<QString>("mes");
        for (const Variante v : estorno::todasVariantes())
            for (const double empresa : {1.0, 3.0})
                for (const char* mes : {"00", "05"})
                    QTest::newRow(qPrintable(QStringLiteral("%1 company %2 month %3")
                                                 .arg(estorno::nomeConsulta(v))
                                                 .arg(empresa)
                                                 .arg(QLatin1String(mes))))
                        << v << empresa << QString::fromLatin1(mes);
    }
    // The same demo data gives the same rows, in the same order, on SQLite and PostgreSQL: every
    // value as the same text (amounts to the digit), but the factor, which each server divides
    // to its own number of digits (within 1e-9).
    void sameRowsOnBothServers()
    {
        QFETCH(Variante, variante);
        QFETCH(double, empresa);
        QFETCH(QString, mes);
        const ReportRows lite = run(db::Backend::Sqlite, variante, empresa, mes);
        const ReportRows pg = run(db::Backend::Postgres, variante, empresa, mes);
        QCOMPARE(lite.columns, pg.columns);
        QCOMPARE(lite.kinds, pg.kinds); // a date is a date, a number a number, on both
        QCOMPARE(lite.rows.size(), pg.rows.size());
        // Two empty results would otherwise count as equal. The checks on columns and row count
        // above also keep the indexes of the loops valid for both results.
        QVERIFY(!lite.rows.isEmpty());
        for (int i = 0; i < lite.rows.size(); ++i)
            for (int c = 0; c < lite.columns.size(); ++c) {
                const QString& column = lite.columns.at(c);
                const bool fator = column == QLatin1String("FATOR");
                // The factor is taken from the plain text and compared with near(), so
                // 0.333333333333333 matches 0.3333333333333333. Other columns use the exact text
                // and have to be identical.
                const QString x = fator ? lite.rows.at(i).at(c) : lite.exact.at(i).at(c);
                const QString y = fator ? pg.rows.at(i).at(c) : pg.exact.at(i).at(c);
                QVERIFY2(fator ? near(x, y) : x == y,
                         qPrintable(QStringLiteral("row %1 %2: %3 against %4").arg(i).arg(column, x, y)));
            }
    }
};

// Runs the tests under a QCoreApplication, without a GUI. The moc include follows because the
// Q_OBJECT class is defined in this source file.
QTEST_GUILESS_MAIN(TstReportDemo)
#include "tst_report_demo.moc"
