#include "BackendRows.h"
#include "ReportFixture.h"
#include "TestDatabases.h"

#include "db/Query.h"
#include "estorno/ExecucaoRelatorio.h"
#include "report/DataPipeline.h"
#include "report/Report.h"

#include <QRegularExpression>
#include <QTest>

using estorno::Variante;

// The own-consumption statements: the month's credit, factor and amount to reverse, and the
// analytic listing behind them. Every case books its invoices in a year of its own.
class TstReportConsumo : public QObject {
    Q_OBJECT

    static ReportFixture& fixture() { return ReportFixture::of(testdb::currentBackend()); }

    static Nota notaSaida(const QString& emissao, int categoria, int material, double valor)
    {
        Nota n;
        n.emissao = emissao;
        n.categoria = categoria;
        n.itens[0].material = material;
        n.itens[0].valorContabil = valor;
        return n;
    }
    static Nota notaEntrada(const QString& emissao, double icms)
    {
        Nota n;
        n.tipo = 'E';
        n.emissao = emissao;
        n.itens[0].material = 500;
        n.itens[0].icms = icms;
        return n;
    }
    static Nota notaDevolucao(const QString& emissao, double icms)
    {
        Nota n = notaSaida(emissao, 3, 500, 10);
        n.itens[0].icms = icms;
        return n;
    }

private slots:
    void initTestCase() { testdb::ensureRolePassword(); }
    void cleanupTestCase() { ReportFixture::releaseAll(); }

    void monthRules_data()
    {
        QTest::addColumn<int>("backend");
        QTest::addColumn<int>("ano");
        QTest::addColumn<double>("consumo");
        QTest::addColumn<double>("faturamento");
        QTest::addColumn<double>("escriturado");
        QTest::addColumn<double>("devolucao");
        QTest::addColumn<QString>("esperado"); // CREDITO|FATOR|ICMS_ESTORNAR
        int ano = 2101;
        auto add = [&](const char* name, double c, double f, double e, double d, const char* esperado) {
            const int y = ano++;
            rowsForEachBackend(QString::fromLatin1(name),
                               [&](QTestData& r) { r << y << c << f << e << d << QString::fromLatin1(esperado); });
        };
        add("share of the turnover", 25, 100, 40, 10, "30|25|7.5");
        add("a third, not rounded", 1, 3, 30, 0, "30|33.3333333333|10");
        add("consumption above turnover", 150, 100, 40, 0, "40|150|60");
        add("returns above booked ICMS", 50, 100, 10, 30, "-20|50|-10");
        add("consumption without turnover", 50, 0, 40, 10, "30|0|0");
        add("turnover without consumption", 0, 100, 40, 10, "30|0|0");
        // Multiplied before it is divided: 0.03 x 5 / 6 is exactly 0.025 on both servers.
        add("half cent with a repeating factor", 5, 6, 0.03, 0, "0.03|83.3333333333|0.025");
    }
    // The synthetic row of the month, and every analytic row of that month, carry the same credit,
    // factor and amount to reverse.
    void monthRules()
    {
        QFETCH(int, ano);
        QFETCH(double, consumo);
        QFETCH(double, faturamento);
        QFETCH(double, escriturado);
        QFETCH(double, devolucao);
        QFETCH(QString, esperado);
        ReportFixture& f = fixture();
        const QString dia = QStringLiteral("%1-07-15 10:00:00").arg(ano);
        if (consumo > 0)
            f.nota(notaSaida(dia, 2, 100, consumo));
        if (faturamento > 0)
            f.nota(notaSaida(dia, 1, 100, faturamento));
        if (escriturado > 0)
            f.nota(notaEntrada(dia, escriturado));
        if (devolucao > 0)
            f.nota(notaDevolucao(dia, devolucao));
        const QStringList regras{"CREDITO", "FATOR", "ICMS_ESTORNAR"};
        const ReportRows s = f.run(Variante::SinteticoConsumo, 1, ano, QStringLiteral("07"));
        QCOMPARE(s.lines(regras), QStringList{esperado});
        // The unrounded amount is the exact decimal, not a neighbour of it.
        QCOMPARE(s.exactValue(0, "ICMS_ESTORNAR"), esperado.section(QLatin1Char('|'), 2));
        const ReportRows a = f.run(Variante::AnaliticoConsumo, 1, ano, QStringLiteral("07"));
        QVERIFY(!a.rows.isEmpty());
        for (const QString& line : a.lines(regras))
            QCOMPARE(line, esperado);
        QCOMPARE(a.exactValue(0, "ICMS_ESTORNAR"), esperado.section(QLatin1Char('|'), 2));
    }

    void analyticListing_data() { testdb::addBackendRows(); }
    // The whole listing of a small year: row types in order, inputs placed by entry date but
    // showing their issue date, null rates as 0, a null ICMS kept null and left out of the sums,
    // an item configured both as consumption and as turnover listed under both.
    void analyticListing()
    {
        ReportFixture& f = fixture();
        Nota a = notaSaida(QStringLiteral("2131-02-10 10:00:00"), 2, 100, 200);
        a.itens[0].aliquota = QVariant();
        a.itens[0].icms = 36.0;
        f.nota(a);
        f.nota(notaSaida(QStringLiteral("2131-02-12 10:00:00"), 2, 102, 100)); // group item 22: consumption and turnover
        Nota c = notaSaida(QStringLiteral("2131-02-05 10:00:00"), 1, 101, 700);
        c.itens[0].aliquota = 12.0;
        c.itens[0].reducao = 33.3333;
        c.itens[0].icms = 84.0;
        f.nota(c);
        Nota d = notaEntrada(QStringLiteral("2131-01-30 10:00:00"), 120);
        d.saidaEntrada = QStringLiteral("2131-02-02 08:00:00");
        d.itens[0].valorContabil = 1000.0;
        f.nota(d);
        Nota e = notaDevolucao(QStringLiteral("2131-02-20 10:00:00"), 0);
        e.itens[0].icms = QVariant();
        e.itens[0].valorContabil = 50.0;
        f.nota(e);
        f.nota(notaEntrada(QStringLiteral("2131-03-03 10:00:00"), 12));

        const ReportRows r = f.run(Variante::AnaliticoConsumo, 1, 2131);
        QCOMPARE(r.columns, estorno::colunasRelatorio(Variante::AnaliticoConsumo));
        const QStringList golden{
            "02|FEVEREIRO|Faturamento - Consumo Próprio|0|2131-02-10 10:00:00|100|P100|200|0|0|36|1|2|Consumo próprio|120|37.5|45",
            "02|FEVEREIRO|Faturamento - Consumo Próprio|0|2131-02-12 10:00:00|102|P102|100|18|0|18|1|2|Consumo próprio|120|37.5|45",
            "02|FEVEREIRO|Total Faturamento|1|2131-02-05 10:00:00|101|P101|700|12|33.3333|84|1|1|Venda|120|37.5|45",
            "02|FEVEREIRO|Total Faturamento|1|2131-02-12 10:00:00|102|P102|100|18|0|18|1|2|Consumo próprio|120|37.5|45",
            "02|FEVEREIRO|ICMS - INSUMOS Escriturado|2|2131-01-30 10:00:00|500|null|1000|18|0|120|1|1|Compra para industrialização|120|37.5|45",
            "02|FEVEREIRO|ICMS - INSUMOS Devolução|4|2131-02-20 10:00:00|500|null|50|18|0|null|1|3|Devolução de compra|120|37.5|45",
            "03|MARÇO|ICMS - INSUMOS Escriturado|2|2131-03-03 10:00:00|500|null|100|18|0|12|1|1|Compra para industrialização|12|0|0",
        };
        QStringList lines = r.lines({"MES", "MES_EXTENSO", "TIPO", "ORDER_TIPO", "DATA_EMISSAO", "CODIGO_MATERIAL",
                                     "CODIGO_PRODUTO", "VALOR_CONTABIL", "ALIQUOTA_ICMS", "ALIQUOTA_REDUCAO_ICMS", "VALOR_ICMS",
                                     "CODIGO_EMPRESA", "SEQUENCIAL_CATEGORIA_PEDIDO", "DESCRICAO_CATEGORIA_PEDIDO", "CREDITO",
                                     "FATOR", "ICMS_ESTORNAR"});
        for (QString& l : lines) // month names are blank-padded; the golden lines are not
            l.replace(QRegularExpression(QStringLiteral(" +\\|")), QStringLiteral("|"));
        QCOMPARE(lines, golden);

        const ReportRows s = f.run(Variante::SinteticoConsumo, 1, 2131);
        QCOMPARE(
            s.lines({"MES", "CONSUMO_PROPRIO", "FATURAMENTO", "ESCRITURADO", "DEVOLUCAO", "CREDITO", "FATOR", "ICMS_ESTORNAR"})
                .mid(1, 2),
            (QStringList{"02|300|800|120|0|120|37.5|45", "03|0|0|12|0|12|0|0"}));
    }

    void aYearReadMonthByMonthPassesOverEmptyMonths_data() { testdb::addBackendRows(); }
    // A year's listing reaches the report in parts: months without rows (January, the months
    // between, December) are passed over, and the rows are the year statement's.
    void aYearReadMonthByMonthPassesOverEmptyMonths()
    {
        ReportFixture& f = fixture();
        f.nota(notaSaida(QStringLiteral("2151-03-10 10:00:00"), 2, 100, 200));
        f.nota(notaEntrada(QStringLiteral("2151-03-11 10:00:00"), 30));
        f.nota(notaSaida(QStringLiteral("2151-11-05 10:00:00"), 1, 101, 700));
        f.nota(notaEntrada(QStringLiteral("2151-11-20 10:00:00"), 12));
        const QStringList colunas{"MES", "ORDER_TIPO", "DATA_EMISSAO", "VALOR_CONTABIL", "ICMS_ESTORNAR"};
        const QStringList esperadas = f.run(Variante::AnaliticoConsumo, 1, 2151).lines(colunas);
        QCOMPARE(esperadas.size(), 4);

        db::Query consulta(f.databaseName());
        report::Report layout;
        estorno::ExecucaoRelatorio execucao(Variante::AnaliticoConsumo, consulta, layout);
        execucao.preparar({1, 2151, QStringLiteral("00")});
        QVERIFY(execucao.abrir());
        report::DataPipeline& linhas = *layout.pipeline();
        auto ler = [&] {
            linhas.open();
            linhas.first();
            QStringList lidas;
            for (; !linhas.eof(); linhas.next()) {
                QStringList celulas;
                for (const QString& c : colunas)
                    celulas << ReportFixture::cell(linhas.fieldValue(c));
                lidas << celulas.join(QLatin1Char('|'));
            }
            linhas.close();
            return lidas;
        };
        QCOMPARE(ler(), esperadas);
        // A layout run again (a stopped preview printed) reads the year again, from its first part.
        QCOMPARE(ler(), esperadas);
    }

    void inputWithoutIcmsSumsToZero_data() { testdb::addBackendRows(); }
    // A month whose only item is a booked input without ICMS: its credit, factor and amount to
    // reverse are zeros, in the statement and on the listing's row.
    void inputWithoutIcmsSumsToZero()
    {
        ReportFixture& f = fixture();
        Nota n = notaEntrada(QStringLiteral("2141-05-10 10:00:00"), 0);
        n.itens[0].icms = QVariant();
        f.nota(n);
        const QStringList regras{"CREDITO", "FATOR", "ICMS_ESTORNAR"};
        QCOMPARE(f.run(Variante::SinteticoConsumo, 1, 2141, QStringLiteral("05")).lines(regras), QStringList{"0|0|0"});
        QCOMPARE(f.run(Variante::AnaliticoConsumo, 1, 2141, QStringLiteral("05")).lines(regras), QStringList{"0|0|0"});
    }

    void noMovement_data() { testdb::addBackendRows(); }
    // Without movement the listing is empty, while the statement still has its twelve months.
    void noMovement()
    {
        QCOMPARE(fixture().run(Variante::AnaliticoConsumo, 1, 2199).rows.size(), 0);
        QCOMPARE(fixture().run(Variante::SinteticoConsumo, 1, 2199).rows.size(), 12);
    }
};

QTEST_GUILESS_MAIN(TstReportConsumo)
#include "tst_report_consumo.moc"
