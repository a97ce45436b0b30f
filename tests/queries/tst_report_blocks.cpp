/*
 * Books invoices through the shared fixture, runs the synthetic and analytic statements on them
 * and compares the rows that come back, on each backend in turn. A _data slot fills the table of
 * cases, and the slot of the same name takes one row of it with QFETCH and reaches the right
 * database through fixture(). That database lives as long as the suite, so an invoice booked by
 * one row is still there for the next: cases stay apart by year, or book only once. Expected
 * amounts are small sums in which a missing or doubled invoice shows.
 */
#include "BackendRows.h"
#include "ReportFixture.h"
#include "TestDatabases.h"

#include "db/DbError.h"

#include <QTest>

using estorno::Variante;

// The shared blocks, observed through the own-consumption statements: calendar and month filter,
// company scope, situation filter, month membership, and the dates each movement set goes by.
// Every case books its invoices in a year of its own.
class TstReportBlocks : public QObject {
    Q_OBJECT

    static ReportFixture& fixture() { return ReportFixture::of(testdb::currentBackend()); }

    // An own-consumption output (set A) of `valor`.
    static Nota consumoProprio(const QString& emissao, double valor, int empresa = 1)
    {
        // Category 2 is what puts the output into own consumption. The rest stays at the defaults
        // of Nota and Item: situation A, one item of material 100, and no exit date, so the issue
        // date serves for both.
        Nota n;
        n.empresa = empresa;
        n.emissao = emissao;
        n.categoria = 2;
        n.itens = {Item{}};
        n.itens[0].valorContabil = valor;
        return n;
    }

private slots:
    // Runs once before the first case, so the role is ready when a case first asks for a fixture.
    void initTestCase() { testdb::ensureRolePassword(); }
    // fixture() hands out references, so none of them may be used after this point.
    void cleanupTestCase() { ReportFixture::releaseAll(); }

    // Each row pairs a month parameter with the months the statements must return. The lambdas
    // stream only the columns after "backend", in the order they were added here.
    void filtroMes_data()
    {
        QTest::addColumn<int>("backend");
        QTest::addColumn<QString>("mes");
        QTest::addColumn<QStringList>("meses");
        const QStringList all{"01", "02", "03", "04", "05", "06", "07", "08", "09", "10", "11", "12"};
        rowsForEachBackend("00", [&](QTestData& r) { r << QStringLiteral("00") << all; });
        rowsForEachBackend("0", [&](QTestData& r) { r << QStringLiteral("0") << all; });
        rowsForEachBackend("empty", [&](QTestData& r) { r << QStringLiteral("") << all; });
        rowsForEachBackend("null", [&](QTestData& r) { r << QString() << all; });
        rowsForEachBackend("05", [&](QTestData& r) { r << QStringLiteral("05") << QStringList{"05"}; });
        rowsForEachBackend("12", [&](QTestData& r) { r << QStringLiteral("12") << QStringList{"12"}; });
        // 5 is not zero, so it does not mean the whole year, and as text it differs from the key
        // "05", so no month matches and the result is empty.
        rowsForEachBackend("5 is no month key", [&](QTestData& r) { r << QStringLiteral("5") << QStringList{}; });
    }
    // The synthetic statements give one row per selected month, movement or not.
    void filtroMes()
    {
        QFETCH(QString, mes);
        QFETCH(QStringList, meses);
        // The same parameter goes through both synthetic statements, since each has to apply the
        // month filter in the same way.
        const ReportRows consumo = fixture().run(Variante::SinteticoConsumo, {1, 2001, mes});
        QCOMPARE(consumo.column("MES"), meses);
        const ReportRows credito = fixture().run(Variante::SinteticoCredito, {1, 2001, mes});
        QCOMPARE(credito.column("MES"), meses);
        for (const QString& ano : credito.column("ANO"))
            QCOMPARE(ano, QStringLiteral("2001"));
    }

    void monthNames_data() { testdb::addBackendRows(); }
    void monthNames()
    {
        // The names are compared with their trailing blanks: every one is filled up to nine
        // characters, the length of FEVEREIRO, so trimming them in the statement would break this.
        const ReportRows r = fixture().run(Variante::SinteticoConsumo, 1, 2001);
        QCOMPARE(r.column("MES_EXTENSO"),
                 (QStringList{"JANEIRO  ", "FEVEREIRO", "MARÇO    ", "ABRIL    ", "MAIO     ", "JUNHO    ", "JULHO    ",
                              "AGOSTO   ", "SETEMBRO ", "OUTUBRO  ", "NOVEMBRO ", "DEZEMBRO "}));
        // A month without movement: zeros, factor 0, nothing to reverse.
        QCOMPARE(
            r.lines({"CONSUMO_PROPRIO", "FATURAMENTO", "ESCRITURADO", "DEVOLUCAO", "CREDITO", "FATOR", "ICMS_ESTORNAR"}).first(),
            QStringLiteral("0|0|0|0|0|0|0"));
    }

    void monthTextThatIsNoNumber_data() { testdb::addBackendRows(); }
    // The month parameter is compared with 0 as a number, as the ERP does: a text that is no
    // number is the server's "invalid number".
    void monthTextThatIsNoNumber()
    {
        // The failure must arrive as db::DbError with the same ORA-01722 code on either backend. A
        // statement that runs through ends in QFAIL, so a silently ignored month text is caught
        // too.
        try {
            fixture().run(Variante::SinteticoConsumo, 1, 2001, QStringLiteral("ab"));
            QFAIL("the statement ran");
        } catch (const db::DbError& e) {
            QVERIFY2(e.message().contains(QLatin1String("ORA-01722")), qPrintable(e.message()));
        }
    }

    // 24 is read as 2024 and 0 as 2000, while three digits are taken literally: 999 gives the year
    // 0999, not 1999 or 2999.
    void shortYear_data()
    {
        QTest::addColumn<int>("backend");
        QTest::addColumn<double>("ano");
        QTest::addColumn<QString>("lido");
        rowsForEachBackend("24", [](QTestData& r) { r << 24.0 << QStringLiteral("2024"); });
        rowsForEachBackend("0", [](QTestData& r) { r << 0.0 << QStringLiteral("2000"); });
        rowsForEachBackend("2024", [](QTestData& r) { r << 2024.0 << QStringLiteral("2024"); });
        rowsForEachBackend("999", [](QTestData& r) { r << 999.0 << QStringLiteral("0999"); });
    }
    // '01/01/' || ANO read with DD/MM/RRRR: a year of one or two digits is in this century (the
    // test server's clock stands before 2050).
    void shortYear()
    {
        QFETCH(double, ano);
        QFETCH(QString, lido);
        // Month "03" narrows the result to a single row, so the year 24 must give exactly
        // "2024|03".
        const ReportRows r = fixture().run(Variante::SinteticoCredito, 1, ano, QStringLiteral("03"));
        QCOMPARE(r.lines({"ANO", "MES"}), QStringList{lido + QStringLiteral("|03")});
    }

    // The amounts booked below are distinct powers of ten, so each sum tells which companies were
    // counted: 110 is company 1 (100) plus company 2 (10). Company 4 has 1000 booked and still
    // expects 0, because a blank CGC puts it in no scope. The code 1.5 must not be rounded to a
    // neighbouring company.
    void escopoEmpresas_data()
    {
        QTest::addColumn<int>("backend");
        QTest::addColumn<double>("empresa");
        QTest::addColumn<QString>("consumo");
        rowsForEachBackend("1 with 2 (same CGC, blanks)", [](QTestData& r) { r << 1.0 << QStringLiteral("110"); });
        rowsForEachBackend("2 with 1", [](QTestData& r) { r << 2.0 << QStringLiteral("110"); });
        rowsForEachBackend("3 alone", [](QTestData& r) { r << 3.0 << QStringLiteral("1"); });
        rowsForEachBackend("4 blank CGC", [](QTestData& r) { r << 4.0 << QStringLiteral("0"); });
        rowsForEachBackend("5 no CGC", [](QTestData& r) { r << 5.0 << QStringLiteral("0"); });
        rowsForEachBackend("99 not registered", [](QTestData& r) { r << 99.0 << QStringLiteral("0"); });
        rowsForEachBackend("1.5 no such code", [](QTestData& r) { r << 1.5 << QStringLiteral("0"); });
    }
    void escopoEmpresas()
    {
        QFETCH(double, empresa);
        QFETCH(QString, consumo);
        ReportFixture& f = fixture();
        // The slot runs once per data row while the database is shared, so the four invoices are
        // booked only on a backend's first row. Booked every time, the second row would already
        // read 220 instead of 110.
        static QSet<int> booked;
        if (!booked.contains(int(f.backend()))) {
            booked.insert(int(f.backend()));
            f.nota(consumoProprio(QStringLiteral("2002-06-10 10:00:00"), 100, 1));
            f.nota(consumoProprio(QStringLiteral("2002-06-11 10:00:00"), 10, 2));
            f.nota(consumoProprio(QStringLiteral("2002-06-12 10:00:00"), 1, 3));
            f.nota(consumoProprio(QStringLiteral("2002-06-13 10:00:00"), 1000, 4));
        }
        // The synthetic statement returns its month row even for a company that is not registered,
        // so row 0 exists in every case.
        const ReportRows r = f.run(Variante::SinteticoConsumo, empresa, 2002, QStringLiteral("06"));
        QCOMPARE(r.value(0, "CONSUMO_PROPRIO"), consumo);
        const ReportRows analitico = f.run(Variante::AnaliticoConsumo, empresa, 2002, QStringLiteral("06"));
        // Each invoice has one item, so the listing has one line per invoice in scope: none for
        // "0", one for "1" and two for "110".
        QCOMPARE(analitico.rows.size(), consumo == QLatin1String("0") ? 0 : consumo == QLatin1String("1") ? 1 : 2);
    }

    void situation_data()
    {
        QTest::addColumn<int>("backend");
        QTest::addColumn<QVariant>("situacao");
        QTest::addColumn<int>("ano");
        QTest::addColumn<bool>("conta");
        int ano = 2003;
        // ano++ sits inside the lambda, so each call takes the next year. With a shared year, the
        // 50 of a counted invoice would show up in a case that expects 0.
        rowsForEachBackend("A", [&](QTestData& r) { r << QVariant(QStringLiteral("A")) << ano++ << true; });
        rowsForEachBackend("P", [&](QTestData& r) { r << QVariant(QStringLiteral("P")) << ano++ << true; });
        rowsForEachBackend("C", [&](QTestData& r) { r << QVariant(QStringLiteral("C")) << ano++ << false; });
        rowsForEachBackend("G", [&](QTestData& r) { r << QVariant(QStringLiteral("G")) << ano++ << false; });
        rowsForEachBackend("null", [&](QTestData& r) { r << QVariant() << ano++ << false; });
        rowsForEachBackend("empty text (null on the ERP)",
                           [&](QTestData& r) { r << QVariant(QStringLiteral("")) << ano++ << false; });
    }
    void situation()
    {
        QFETCH(QVariant, situacao);
        QFETCH(int, ano);
        QFETCH(bool, conta);
        // An invoice left out by its situation does not remove the month: April still comes back,
        // with 0 in place of 50.
        Nota n = consumoProprio(QStringLiteral("%1-04-10 10:00:00").arg(ano), 50);
        n.situacao = situacao;
        fixture().nota(n);
        const ReportRows r = fixture().run(Variante::SinteticoConsumo, 1, ano, QStringLiteral("04"));
        QCOMPARE(r.value(0, "CONSUMO_PROPRIO"), conta ? QStringLiteral("50") : QStringLiteral("0"));
    }

    void pertenceAoMes_data()
    {
        QTest::addColumn<int>("backend");
        QTest::addColumn<QString>("data");
        QTest::addColumn<QString>("mes");
        int ano = 2020;
        auto add = [&](const char* name, const char* mmddTime, const char* mes) {
            // The year is taken outside the lambda, so both backends use the same one for a case.
            // They do not clash, as each backend has its own database.
            const int y = ano++;
            rowsForEachBackend(QString::fromLatin1(name), [&](QTestData& r) {
                r << QStringLiteral("%1-%2").arg(y).arg(QLatin1String(mmddTime)) << QString::fromLatin1(mes);
            });
        };
        add("first day at midnight", "03-01 00:00:00", "03");
        add("first day in the morning", "03-01 08:30:00", "03");
        add("last day at midnight", "03-31 00:00:00", "03");
        add("last day, a second before midnight", "03-31 23:59:59", "03");
        add("next first day at midnight", "04-01 00:00:00", "04");
        add("last day of december, late", "12-31 23:59:59", "12");
        // This is the seventh case, so it falls in 2026, where February ends on the 28th. Cases
        // added above it shift the year, and in a leap year the 28th would no longer be the last
        // day.
        add("last day of february", "02-28 18:00:00", "02");
    }
    // An item belongs to the month of its calendar day, whatever the time of that day.
    void pertenceAoMes()
    {
        QFETCH(QString, data);
        QFETCH(QString, mes);
        fixture().nota(consumoProprio(data, 7));
        const int ano = data.left(4).toInt();
        const ReportRows r = fixture().run(Variante::SinteticoConsumo, 1, ano);
        QStringList expected;
        // All twelve months are spelled out, such as "03|7" and "04|0", so an item that slips into
        // a neighbouring month or is counted in two is noticed.
        for (int m = 1; m <= 12; ++m)
            expected << QStringLiteral("%1|%2").arg(m, 2, 10, QLatin1Char('0')).arg(m == mes.toInt() ? 7 : 0);
        QCOMPARE(r.lines({"MES", "CONSUMO_PROPRIO"}), expected);
    }

    void datesPerSet_data() { testdb::addBackendRows(); }
    // Outputs of own consumption go by issue date, returns by exit date, inputs by entry date;
    // the analytic listing still shows each document's issue date.
    void datesPerSet()
    {
        ReportFixture& f = fixture();
        f.nota(consumoProprio(QStringLiteral("2010-03-31 23:00:00"), 40)); // left on 04-01: still March
        // Category 3 makes this output a return. It is issued in March and leaves in April, so its
        // ICMS of 3 belongs to April.
        Nota devolucao;
        devolucao.emissao = QStringLiteral("2010-03-30 10:00:00");
        devolucao.saidaEntrada = QStringLiteral("2010-04-02 09:00:00");
        devolucao.categoria = 3;
        devolucao.itens[0].material = 500;
        devolucao.itens[0].icms = 3.0;
        f.nota(devolucao);
        // The input is issued in March and enters in April, which puts its ICMS of 20 in April.
        Nota entrada;
        entrada.tipo = 'E';
        entrada.emissao = QStringLiteral("2010-03-28 10:00:00");
        entrada.saidaEntrada = QStringLiteral("2010-04-03 08:00:00");
        entrada.itens[0].material = 500;
        entrada.itens[0].icms = 20.0;
        f.nota(entrada);
        // The mirror case: it leaves in April but is issued in March, so its 1 joins the 40 above
        // to make 41 in March and April stays at 0.
        Nota consumoAbril = consumoProprio(QStringLiteral("2010-03-15 10:00:00"), 1);
        consumoAbril.saidaEntrada = QStringLiteral("2010-04-20 10:00:00");
        f.nota(consumoAbril);

        const ReportRows r = f.run(Variante::SinteticoConsumo, 1, 2010);
        // The rows are the twelve months in order, so mid(2, 2) picks March and April.
        QCOMPARE(r.lines({"MES", "CONSUMO_PROPRIO", "ESCRITURADO", "DEVOLUCAO"}).mid(2, 2),
                 (QStringList{"03|41|0|0", "04|0|20|3"}));
        // April lists only the input (2) and the return (4), both with their March issue dates.
        // The own-consumption output that left in April must not appear.
        const ReportRows a = f.run(Variante::AnaliticoConsumo, 1, 2010, QStringLiteral("04"));
        QCOMPARE(a.lines({"MES", "ORDER_TIPO", "DATA_EMISSAO"}),
                 (QStringList{"04|2|2010-03-28 10:00:00", "04|4|2010-03-30 10:00:00"}));
    }

    void doubledConfiguration_data() { testdb::addBackendRows(); }
    // Group item 21 is listed twice as turnover: its item counts twice, and the analytic listing
    // shows it twice (after the item of material 100, by description).
    void doubledConfiguration()
    {
        Nota venda;
        venda.emissao = QStringLiteral("2011-05-05 10:00:00");
        venda.itens = {Item{}, Item{}};
        venda.itens[0].material = 102; // group 2: item 21
        venda.itens[0].valorContabil = 30.0;
        venda.itens[1].material = 100; // group 1: item 12, listed once
        venda.itens[1].valorContabil = 5.0;
        fixture().nota(venda);
        // 30 counted twice plus 5 counted once gives 65. Without the repetition it would be 35.
        const ReportRows r = fixture().run(Variante::SinteticoConsumo, 1, 2011, QStringLiteral("05"));
        QCOMPARE(r.value(0, "FATURAMENTO"), QStringLiteral("65"));
        const ReportRows a = fixture().run(Variante::AnaliticoConsumo, 1, 2011, QStringLiteral("05"));
        // Neither item has a description, so the default texts decide the order: "Material 100..."
        // comes before "Material 102...", hence 5 first.
        QCOMPARE(a.column("VALOR_CONTABIL"), (QStringList{"5", "30", "30"}));
    }
};

// The test class is declared in this source file, so its moc output has to be included after it.
QTEST_GUILESS_MAIN(TstReportBlocks)
#include "tst_report_blocks.moc"
