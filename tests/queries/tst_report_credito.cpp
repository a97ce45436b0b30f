#include "BackendRows.h"
#include "ReportFixture.h"
#include "TestDatabases.h"

#include "db/Dialect.h"

#include <QTest>

using estorno::Variante;

// The credit reversal proportional to benefited outputs: the averages of the server function,
// the factor, the amount to reverse rounded half away from zero and the credit that remains.
// Every case books its invoices in a year of its own; company 3 stands alone in its scope.
class TstReportCredito : public QObject {
    Q_OBJECT

    static ReportFixture& fixture() { return ReportFixture::of(testdb::currentBackend()); }

    // A benefited output (set E only: its group item 13 is no output without return).
    static Nota notaBeneficiada(int empresa, const QString& emissao, double valor)
    {
        Nota n;
        n.empresa = empresa;
        n.emissao = emissao;
        n.uf = QStringLiteral("PR");
        n.itens[0].valorContabil = valor;
        n.itens[0].presumido = 1.0;
        return n;
    }
    // An output without return (set F only: no presumed credit).
    static Nota notaSemRetorno(int empresa, const QString& emissao, double valor)
    {
        Nota n;
        n.empresa = empresa;
        n.emissao = emissao;
        n.itens[0].valorContabil = valor;
        return n;
    }
    static Nota notaInsumo(int empresa, const QString& data, double icms)
    {
        Nota n;
        n.empresa = empresa;
        n.tipo = 'E';
        n.emissao = data;
        n.itens[0].material = 500;
        n.itens[0].icms = icms;
        return n;
    }
    static Nota notaDevolucao(int empresa, const QString& data, double icms)
    {
        Nota n;
        n.empresa = empresa;
        n.emissao = data;
        n.categoria = 3;
        n.itens[0].material = 500;
        n.itens[0].icms = icms;
        return n;
    }

    static const QStringList& monthColumns()
    {
        static const QStringList c{"SAIDA_BENEFICIADAS", "MEDIA_SAIDAS",      "SAIDA_SEM_RETORNO", "MEDIA_SEM_RETORNO",
                                   "ESCRITURADO",        "DEVOLUCAO",         "CREDITO",           "FATOR",
                                   "ICMS_ESTORNAR",      "CREDITO_APROPRIADO"};
        return c;
    }

private slots:
    void initTestCase() { testdb::ensureRolePassword(); }
    void cleanupTestCase() { ReportFixture::releaseAll(); }

    void monthRules_data()
    {
        QTest::addColumn<int>("backend");
        QTest::addColumn<int>("ano");
        QTest::addColumn<double>("saidas");
        QTest::addColumn<double>("semRetorno");
        QTest::addColumn<double>("escriturado");
        QTest::addColumn<double>("devolucao");
        QTest::addColumn<QString>("historico"); // "kind:months back:value ..."
        // SAIDA_BENEFICIADAS|MEDIA_SAIDAS|SAIDA_SEM_RETORNO|MEDIA_SEM_RETORNO|ESCRITURADO|DEVOLUCAO|CREDITO|FATOR|ESTORNO|CREDITO_APROPRIADO
        QTest::addColumn<QString>("esperado");
        QTest::addColumn<QString>("motivo"); // MOTIVO_FATOR: why the factor is undefined ("null" when it is not)
        int ano = 2201;
        auto add = [&](const char* name, double s, double r, double e, double d, const char* h, const char* esperado,
                       const char* motivo = "null") {
            const int y = ano;
            ano += 2; // the averages look eleven months back
            rowsForEachBackend(QString::fromLatin1(name), [&](QTestData& row) {
                row << y << s << r << e << d << QString::fromLatin1(h) << QString::fromLatin1(esperado)
                    << QString::fromUtf8(motivo);
            });
        };
        add("half of the credit", 300, 600, 100, 20, "", "300|300|600|600|100|20|80|50|40|40");
        add("amount rounds half away from zero", 1, 8, 10.04, 0, "", "1|1|8|8|10.04|0|10.04|12.5|1.26|8.78");
        add("amount of five thousandths rounds up", 1, 2, 2.01, 0, "", "1|1|2|2|2.01|0|2.01|50|1.01|1");
        add("negative credit rounds away from zero", 1, 8, 0, 10.04, "", "1|1|8|8|0|10.04|-10.04|12.5|-1.26|-8.78");
        add("average rounds half away from zero", 0.01, 1, 1000, 0, "B:1:0 B:2:0 B:3:0", "0.01|0.003|1|1|1000|0|1000|0.3|3|997");
        add("averages over the stored months", 100, 100, 10, 0, "B:1:300 R:11:500 R:12:9999",
            "100|200|100|300|10|0|10|66.6666666667|6.67|3.33");
        add("factor above one", 300, 100, 50, 0, "", "300|300|100|100|50|0|50|300|150|-100");
        // Mended: where the average of outputs without return is not above zero and the benefited
        // one is not zero, the factor is undefined and nothing is reversed with a divisor of 1 in
        // its place; with nothing benefited either, the factor is 0.
        add("no output without return leaves the factor undefined", 0.5, 0, 10, 0, "", "0.5|0.5|0|0|10|0|10|null|null|null",
            "a média das saídas sem retorno é zero e a das saídas beneficiadas não é zero");
        add("negative average without return leaves the factor undefined", 2, 0, 10, 0, "R:1:-300",
            "2|2|0|-150|10|0|10|null|null|null",
            "a média das saídas sem retorno é negativa e a das saídas beneficiadas não é zero");
        add("an amount never becomes a factor", 10000000, 0, 1000, 0, "", "10000000|10000000|0|0|1000|0|1000|null|null|null",
            "a média das saídas sem retorno é zero e a das saídas beneficiadas não é zero");
        add("nothing benefited and no output without return", 0, 0, 10, 0, "", "0|0|0|0|10|0|10|0|0|10");
        // Mended: a factor of 0 reverses nothing, the whole credit stays appropriated.
        add("zero factor reverses nothing", 0, 100, 77.77, 0, "", "0|0|100|100|77.77|0|77.77|0|0|77.77");
        // The credit is multiplied by the average before the division: an exact half cent with a
        // repeating factor (0.03 x 5 / 6 = 0.025) goes away from zero, a value just below one
        // (344,076,910.98499998...) does not, on both servers.
        add("half cent with a repeating factor", 5, 6, 0.03, 0, "", "5|5|6|6|0.03|0|0.03|83.3333333333|0.03|0");
        add("negative half cent with a repeating factor", 5, 6, 0, 0.03, "", "5|5|6|6|0|0.03|-0.03|83.3333333333|-0.03|0");
        add("large amounts keep their cent", 568.81, 57.58, 34550147.85, 0, "B:1:568.80 R:1:57 R:2:57 R:3:57 R:4:57",
            "568.81|568.805|57.58|57.116|34550147.85|0|34550147.85|995.876812102|344076910.98|-309526763.13");
    }
    // One company alone in its scope: the synthetic row of the month and every analytic row of the
    // month give the same values (ESTORNO is ICMS_ESTORNAR in the listing).
    void monthRules()
    {
        QFETCH(int, ano);
        QFETCH(double, saidas);
        QFETCH(double, semRetorno);
        QFETCH(double, escriturado);
        QFETCH(double, devolucao);
        QFETCH(QString, historico);
        QFETCH(QString, esperado);
        QFETCH(QString, motivo);
        ReportFixture& f = fixture();
        const QString dia = QStringLiteral("%1-03-15 10:00:00").arg(ano);
        if (saidas > 0)
            f.nota(notaBeneficiada(3, dia, saidas));
        if (semRetorno > 0)
            f.nota(notaSemRetorno(3, dia, semRetorno));
        if (escriturado > 0)
            f.nota(notaInsumo(3, dia, escriturado));
        if (devolucao > 0)
            f.nota(notaDevolucao(3, dia, devolucao));
        for (const QString& h : historico.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
            const QStringList p = h.split(QLatin1Char(':'));
            const int back = p.at(1).toInt(); // months before March of `ano`
            const int index = ano * 12 + 2 - back;
            f.historico(3, index / 12, index % 12 + 1, p.at(0).at(0).toLatin1(), p.at(2).toDouble());
        }

        const ReportRows s = f.run(Variante::SinteticoCredito, 3, ano, QStringLiteral("03"));
        QCOMPARE(s.columns, estorno::colunasRelatorio(Variante::SinteticoCredito));
        QCOMPARE(s.lines({"CODIGO_EMPRESA", "ANO", "MES"}), QStringList{QStringLiteral("3|%1|03").arg(ano)});
        QStringList synthetic = monthColumns();
        synthetic[8] = QStringLiteral("ESTORNO");
        QCOMPARE(s.lines(synthetic), QStringList{esperado});
        // Rounded columns to the digit, as the server wrote them.
        const QStringList e = esperado.split(QLatin1Char('|'));
        QCOMPARE(s.exactValue(0, "MEDIA_SAIDAS"), e.at(1));
        QCOMPARE(s.exactValue(0, "MEDIA_SEM_RETORNO"), e.at(3));
        QCOMPARE(s.exactValue(0, "ESTORNO"), e.at(8));
        QCOMPARE(s.value(0, "MOTIVO_FATOR"), motivo);

        const ReportRows a = f.run(Variante::AnaliticoCredito, 3, ano, QStringLiteral("03"));
        QCOMPARE(a.columns, estorno::colunasRelatorio(Variante::AnaliticoCredito));
        QVERIFY(!a.rows.isEmpty());
        for (const QString& line : a.lines(monthColumns()))
            QCOMPARE(line, esperado);
        QCOMPARE(a.exactValue(0, "ICMS_ESTORNAR"), e.at(8));
        for (int i = 0; i < a.rows.size(); ++i)
            QCOMPARE(a.value(i, "MOTIVO_FATOR"), motivo);
    }

    void excludedMaterials_data() { testdb::addBackendRows(); }
    // Materials excluded from the benefit reversal stay listed with their ICMS, count 0, and
    // an exclusion listed twice still zeroes the item once.
    void excludedMaterials()
    {
        ReportFixture& f = fixture();
        Nota entrada = notaInsumo(1, QStringLiteral("2301-06-10 10:00:00"), 30);
        entrada.itens << Item{};
        entrada.itens[1].material = 501;
        entrada.itens[1].icms = 7.0;
        f.nota(entrada);
        Nota retorno = notaDevolucao(1, QStringLiteral("2301-06-11 10:00:00"), 5);
        retorno.itens << Item{};
        retorno.itens[1].material = 501;
        retorno.itens[1].icms = 2.0;
        f.nota(retorno);

        const ReportRows a = f.run(Variante::AnaliticoCredito, 1, 2301, QStringLiteral("06"));
        QCOMPARE(a.lines({"TIPO", "ORDER_TIPO", "CODIGO_MATERIAL", "VALOR_ICMS", "VALOR_ICMS_ESTORNAR", "ESCRITURADO",
                          "DEVOLUCAO", "CREDITO"}),
                 (QStringList{"ICMS - INSUMOS Escriturado|0|500|30|30|30|5|25", "ICMS - INSUMOS Escriturado|0|501|7|0|30|5|25",
                              "ICMS - INSUMOS Devolução|1|500|5|5|30|5|25", "ICMS - INSUMOS Devolução|1|501|2|0|30|5|25"}));
        const ReportRows s = f.run(Variante::SinteticoCredito, 1, 2301, QStringLiteral("06"));
        QCOMPARE(s.lines({"CODIGO_EMPRESA", "ESCRITURADO", "DEVOLUCAO", "CREDITO"}), QStringList{"1|30|5|25"});
    }

    void invoiceRows_data() { testdb::addBackendRows(); }
    // Benefited outputs and outputs without return come one row per invoice, CST and CFOP, without
    // product detail, base or rates.
    void invoiceRows()
    {
        ReportFixture& f = fixture();
        Nota venda = notaSemRetorno(1, QStringLiteral("2302-08-08 10:00:00"), 100);
        venda.itens << Item{} << Item{};
        venda.itens[0].presumido = 1.0;
        venda.itens[1].valorContabil = 50.0;
        venda.itens[1].icms = 9.0;
        venda.itens[1].presumido = 1.0;
        venda.itens[2].valorContabil = 30.0;
        venda.itens[2].icms = 0.0;
        venda.itens[2].presumido = 1.0;
        venda.itens[2].cst = QStringLiteral("060");
        venda.itens[2].cfop = 5405;
        f.nota(venda);
        const ReportRows a = f.run(Variante::AnaliticoCredito, 1, 2302, QStringLiteral("08"));
        QStringList lines = a.lines({"ORDER_TIPO", "CST_ICMS", "CFOP", "VALOR_CONTABIL", "VALOR_ICMS", "CODIGO_MATERIAL",
                                     "CODIGO_PRODUTO", "DESCRICAO_PRODUTO", "BASE_CALCULO_ICMS", "ALIQUOTA_ICMS",
                                     "ALIQUOTA_REDUCAO_ICMS", "VALOR_ICMS_ESTORNAR", "SEQUENCIAL_CATEGORIA_PEDIDO",
                                     "SAIDA_BENEFICIADAS", "SAIDA_SEM_RETORNO"});
        // The rows of one invoice and type follow each other by CST and CFOP.
        QCOMPARE(lines, (QStringList{"2|000|5101|150|27|null|null|null|null|0|0|0|null|180|180",
                                     "2|060|5405|30|0|null|null|null|null|0|0|0|null|180|180",
                                     "3|000|5101|150|27|null|null|null|null|0|0|0|null|180|180",
                                     "3|060|5405|30|0|null|null|null|null|0|0|0|null|180|180"}));
    }

    void listingOrder_data() { testdb::addBackendRows(); }
    // Month, type, issue date (of any century), document, product: booked in an order of their
    // own so that only the statement's sort can give the expected one.
    void listingOrder()
    {
        ReportFixture& f = fixture();
        auto entrada = [&](const QString& emissao, const QString& dia, const QStringList& produtos) {
            Nota n = notaInsumo(1, emissao, 1);
            n.saidaEntrada = dia;
            n.itens.clear();
            for (const QString& p : produtos) {
                Item it;
                it.material = 500;
                it.descricao = p;
                n.itens << it;
            }
            return f.nota(n);
        };
        const qint64 agostoSaida = f.nota(notaSemRetorno(1, QStringLiteral("2304-08-01 08:00:00"), 10));
        const qint64 julhoSaida = f.nota(notaBeneficiada(1, QStringLiteral("2304-07-31 23:00:00"), 10));
        const qint64 distante = entrada(QStringLiteral("9999-12-31 10:00:00"), QStringLiteral("2304-07-03 10:00:00"), {"A"});
        const qint64 mesmoDiaB = entrada(QStringLiteral("2304-07-05 10:00:00"), QStringLiteral("2304-07-06 10:00:00"),
                                         {"Z", "M"});
        const qint64 mesmoDiaA = entrada(QStringLiteral("2304-07-05 10:00:00"), QStringLiteral("2304-07-06 11:00:00"), {"Y"});
        const qint64 antiga = entrada(QStringLiteral("1850-03-01 10:00:00"), QStringLiteral("2304-07-09 10:00:00"), {"C"});
        const qint64 agostoEntrada = entrada(QStringLiteral("2304-06-30 10:00:00"), QStringLiteral("2304-08-02 10:00:00"), {"D"});
        const qint64 devolucao = f.nota(notaDevolucao(1, QStringLiteral("2304-07-01 09:00:00"), 2));
        // Items that tie on every key of the report come in their own order.
        Nota iguais = notaInsumo(1, QStringLiteral("2304-07-20 10:00:00"), 3);
        iguais.itens << iguais.itens.first() << iguais.itens.first();
        for (Item& it : iguais.itens)
            it.descricao = QStringLiteral("Q");
        iguais.itens[1].icms = 1.0;
        iguais.itens[2].icms = 2.0;
        const qint64 empate = f.nota(iguais);

        const ReportRows a = f.run(Variante::AnaliticoCredito, 1, 2304);
        QStringList lines = a.lines({"MES", "ORDER_TIPO", "DATA_EMISSAO", "ID_NOTA_FISCAL", "DESCRICAO_PRODUTO", "VALOR_ICMS"});
        for (QString& l : lines)
            l = l.section(QLatin1Char('|'), 0, l.startsWith(QLatin1String("07|0|2304-07-20")) ? 5 : 4);
        QStringList expected{QStringLiteral("07|0|1850-03-01 10:00:00|%1|C").arg(antiga),
                             QStringLiteral("07|0|2304-07-05 10:00:00|%1|M").arg(mesmoDiaB),
                             QStringLiteral("07|0|2304-07-05 10:00:00|%1|Z").arg(mesmoDiaB),
                             QStringLiteral("07|0|2304-07-05 10:00:00|%1|Y").arg(mesmoDiaA),
                             QStringLiteral("07|0|2304-07-20 10:00:00|%1|Q|3").arg(empate),
                             QStringLiteral("07|0|2304-07-20 10:00:00|%1|Q|1").arg(empate),
                             QStringLiteral("07|0|2304-07-20 10:00:00|%1|Q|2").arg(empate),
                             QStringLiteral("07|0|9999-12-31 10:00:00|%1|A").arg(distante),
                             QStringLiteral("07|1|2304-07-01 09:00:00|%1|Material 500 item 1").arg(devolucao),
                             QStringLiteral("07|2|2304-07-31 23:00:00|%1|null").arg(julhoSaida),
                             QStringLiteral("08|0|2304-06-30 10:00:00|%1|D").arg(agostoEntrada),
                             QStringLiteral("08|3|2304-08-01 08:00:00|%1|null").arg(agostoSaida)};
        QCOMPARE(lines, expected);
        // Each type's text goes with its number.
        QStringList tipos = a.lines({"ORDER_TIPO", "TIPO"});
        tipos.removeDuplicates();
        QCOMPARE(tipos, (QStringList{"0|ICMS - INSUMOS Escriturado", "1|ICMS - INSUMOS Devolução",
                                     "2|FATURAMENTO - Saídas Beneficiadas", "3|FATURAMENTO - Saídas sem Retorno"}));
    }

    void integerKeyBeyondItsSpan_data()
    {
        QTest::addColumn<int>("backend");
        QTest::newRow("postgres") << int(db::Backend::Postgres);
    }
    // The server's integer key for the listing's dates, on dates no invoice of the fixture can
    // have: a null date last, infinite dates at the ends of the span without failing, and a
    // fraction of a second left to the date itself.
    void integerKeyBeyondItsSpan()
    {
        const QString key = db::Dialect::forBackend(db::Backend::Postgres).sortSeconds(QStringLiteral("V.X"));
        const ReportRows r = fixture().select(
            QStringLiteral("SELECT V.N FROM (VALUES (1, TIMESTAMP 'infinity'), (2, NULL), (3, TIMESTAMP '-infinity'), "
                           "(4, TIMESTAMP '2026-05-01 10:00:00.4'), (5, TIMESTAMP '2026-05-01 10:00:00'), "
                           "(6, TIMESTAMP '2026-05-01 10:00:01')) V(N, X) ORDER BY %1, V.X")
                .arg(key));
        QCOMPARE(r.column(QStringLiteral("N")), (QStringList{"3", "5", "4", "6", "1", "2"}));
    }

    void severalCompanies_data() { testdb::addBackendRows(); }
    // Companies 1 and 2 share a CGC. The statement has a row per company and month with that
    // company's own sums (company 2 only in the month it moved). Mended: the listing gives each
    // company's rows that company's figures, the statement's, and beside them the month's credit
    // and amount to reverse over both (the amount filed), where it used to mix the month's totals
    // over both companies with each company's averages.
    void severalCompanies()
    {
        ReportFixture& f = fixture();
        const QString dia = QStringLiteral("2303-05-10 10:00:00");
        f.nota(notaBeneficiada(1, dia, 100));
        f.nota(notaSemRetorno(1, dia, 400));
        f.nota(notaInsumo(1, dia, 50));
        f.nota(notaBeneficiada(2, dia, 300));
        f.nota(notaSemRetorno(2, dia, 100));
        f.nota(notaDevolucao(2, dia, 10));
        f.historico(2, 2303, 4, 'R', 300);

        const ReportRows s = f.run(Variante::SinteticoCredito, 1, 2303);
        QCOMPARE(s.rows.size(), 13);
        QStringList cols = monthColumns();
        cols[8] = QStringLiteral("ESTORNO");
        cols.prepend(QStringLiteral("MES"));
        cols.prepend(QStringLiteral("CODIGO_EMPRESA"));
        QCOMPARE(s.lines(cols).mid(3, 3), (QStringList{"1|04|0|0|0|0|0|0|0|0|0|0", "1|05|100|100|400|400|50|0|50|25|12.5|37.5",
                                                       "2|05|300|300|100|200|0|10|-10|150|-15|5"}));

        const ReportRows a = f.run(Variante::AnaliticoCredito, 2, 2303);
        QStringList lines = a.lines(QStringList{"CODIGO_EMPRESA", "MES"} + monthColumns());
        lines.removeDuplicates();
        std::sort(lines.begin(), lines.end());
        QCOMPARE(lines, (QStringList{"1|05|100|100|400|400|50|0|50|25|12.5|37.5", "2|05|300|300|100|200|0|10|-10|150|-15|5"}));
        QStringList mes = a.lines({"CODIGO_EMPRESA", "EMPRESA_FATOR", "CREDITO_MES", "ICMS_ESTORNAR_MES", "EMPRESAS_MES"});
        mes.removeDuplicates();
        std::sort(mes.begin(), mes.end());
        QCOMPARE(mes, (QStringList{"1|1|40|-2.5|2", "2|2|40|-2.5|2"}));
    }

    void companiesShareTheMonth_data() { testdb::addBackendRows(); }
    // Two company codes of one CGC with factors of their own: the listing's rows carry 33,33 and
    // 116,67, the statement's rows the same, and the month's total is their sum, 150,00. On the
    // establishment's basis one factor, of the averages added up, goes over the credit added up.
    void companiesShareTheMonth()
    {
        ReportFixture& f = fixture();
        const QString dia = QStringLiteral("2307-04-10 10:00:00");
        f.nota(notaBeneficiada(1, dia, 100));
        f.nota(notaSemRetorno(1, dia, 300));
        f.nota(notaInsumo(1, dia, 100));
        f.nota(notaBeneficiada(2, dia, 700));
        f.nota(notaSemRetorno(2, dia, 1200));
        f.nota(notaInsumo(2, dia, 200));
        const QStringList cols{"CODIGO_EMPRESA", "CREDITO", "FATOR", "ESTORNO", "MOTIVO_FATOR"};

        const ReportRows s = f.run(Variante::SinteticoCredito, 2, 2307, QStringLiteral("04"));
        QCOMPARE(s.lines(cols), (QStringList{"1|100|33.3333333333|33.33|null", "2|200|58.3333333333|116.67|null"}));
        const ReportRows a = f.run(Variante::AnaliticoCredito, 2, 2307, QStringLiteral("04"));
        QStringList rows = a.lines({"CODIGO_EMPRESA", "CREDITO", "FATOR", "ICMS_ESTORNAR", "CREDITO_MES", "ICMS_ESTORNAR_MES"});
        rows.removeDuplicates();
        std::sort(rows.begin(), rows.end());
        QCOMPARE(rows, (QStringList{"1|100|33.3333333333|33.33|300|150", "2|200|58.3333333333|116.67|300|150"}));

        estorno::ParametrosRelatorio p{2, 2307, QStringLiteral("04")};
        p.baseFator = estorno::BaseFator::Estabelecimento;
        const ReportRows e = f.run(Variante::SinteticoCredito, p);
        QCOMPARE(e.lines({"CODIGO_EMPRESA", "SAIDA_BENEFICIADAS", "MEDIA_SAIDAS", "SAIDA_SEM_RETORNO", "MEDIA_SEM_RETORNO",
                          "CREDITO", "FATOR", "ESTORNO", "CREDITO_APROPRIADO"}),
                 QStringList{"2|800|800|1500|1500|300|53.3333333333|160|140"});
        const ReportRows ea = f.run(Variante::AnaliticoCredito, p);
        QStringList unico = ea.lines(
            {"EMPRESA_FATOR", "CREDITO", "ICMS_ESTORNAR", "CREDITO_MES", "ICMS_ESTORNAR_MES", "EMPRESAS_MES"});
        unico.removeDuplicates();
        QCOMPARE(unico, QStringList{"2|300|160|300|160|1"});
        QCOMPARE(ea.rows.size(), a.rows.size()); // the same rows, with the establishment's figures
    }

    void stateChoosesTheBasis_data() { testdb::addBackendRows(); }
    // The chosen company's state decides the basis: a state set to the establishment gives one row
    // per month for the CGC; a state without a row, each company code's.
    void stateChoosesTheBasis()
    {
        ReportFixture& f = fixture();
        f.exec(
            QStringLiteral("INSERT INTO kavro_fis.empresa (codigo_empresa, razao_social, cgc, uf) VALUES "
                           "(61, 'Base PR', '61.000.000/0001-00', 'PR'), (62, 'Base PR filial', '61.000.000/0001-00', 'pr ')"));
        f.exec(QStringLiteral("INSERT INTO kavro_fis.parametro_livros (id_parametro_livro, codigo_empresa, descricao) VALUES "
                              "(610, 61, 'Livros 61'), (620, 62, 'Livros 62')"));
        f.exec(QStringLiteral("INSERT INTO kavro_fis.estorno_saidas_sem_retorno (id_estorno_saidas_sem_retorno, "
                              "sequencial_item_grupo_icms, id_parametro_livro) VALUES (610, 12, 610), (620, 12, 620)"));
        f.exec(QStringLiteral("INSERT INTO kavro_fis.estorno_benef_escriturada (id_estorno_benef_escriturada, "
                              "sequencial_categoria_entrada, id_parametro_livro) VALUES (610, 1, 610), (620, 1, 620)"));
        const QString dia = QStringLiteral("2308-02-10 10:00:00");
        f.nota(notaBeneficiada(61, dia, 100));
        f.nota(notaSemRetorno(61, dia, 300));
        f.nota(notaInsumo(61, dia, 100));
        f.nota(notaBeneficiada(62, dia, 700));
        f.nota(notaSemRetorno(62, dia, 1200));
        f.nota(notaInsumo(62, dia, 200));
        const QStringList cols{"CODIGO_EMPRESA", "CREDITO", "ESTORNO"};
        QCOMPARE(f.run(Variante::SinteticoCredito, 61, 2308, QStringLiteral("02")).lines(cols),
                 (QStringList{"61|100|33.33", "62|200|116.67"}));
        f.exec(QStringLiteral("INSERT INTO kavro_fis.efd_base_fator (uf, base) VALUES ('PR', 'ESTABELECIMENTO')"));
        QCOMPARE(f.run(Variante::SinteticoCredito, 61, 2308, QStringLiteral("02")).lines(cols), QStringList{"61|300|160"});
        QCOMPARE(f.run(Variante::SinteticoCredito, 62, 2308, QStringLiteral("02")).lines(cols), QStringList{"62|300|160"});
        // Forced, the other basis still comes out (the calculation record shows both).
        estorno::ParametrosRelatorio p{61, 2308, QStringLiteral("02")};
        p.baseFator = estorno::BaseFator::Empresa;
        QCOMPARE(f.run(Variante::SinteticoCredito, p).lines(cols), (QStringList{"61|100|33.33", "62|200|116.67"}));
        f.exec(QStringLiteral("DELETE FROM kavro_fis.efd_base_fator WHERE uf = 'PR'"));
    }

    void sumsOfNullAmountsAreZeros_data()
    {
        QTest::addColumn<int>("backend");
        QTest::addColumn<bool>("entrada"); // the month's only item: an input without ICMS, else a benefited output without amount
        for (const bool entrada : {true, false})
            rowsForEachBackend(entrada ? QStringLiteral("input without ICMS") : QStringLiteral("benefited output without amount"),
                               [&](QTestData& row) { row << entrada; });
    }
    // A company whose only item of the month has no amount: every sum the statements call a number
    // is zero, in the statement and in the listing.
    void sumsOfNullAmountsAreZeros()
    {
        QFETCH(bool, entrada);
        ReportFixture& f = fixture();
        const int ano = entrada ? 2309 : 2310;
        const QString dia = QStringLiteral("%1-09-10 10:00:00").arg(ano);
        if (entrada) {
            Nota n = notaInsumo(2, dia, 0);
            n.itens[0].icms = QVariant();
            f.nota(n);
        } else {
            Nota n = notaBeneficiada(2, dia, 0);
            n.itens[0].valorContabil = QVariant();
            f.nota(n);
        }
        const QStringList cols{"SAIDA_BENEFICIADAS", "MEDIA_SAIDAS", "SAIDA_SEM_RETORNO", "MEDIA_SEM_RETORNO",
                               "ESCRITURADO",        "DEVOLUCAO",    "CREDITO",           "FATOR"};
        const ReportRows s = f.run(Variante::SinteticoCredito, 1, ano, QStringLiteral("09"));
        QCOMPARE(s.lines(QStringList{"CODIGO_EMPRESA"} + cols + QStringList{"ESTORNO", "CREDITO_APROPRIADO"}),
                 (QStringList{"1|0|0|0|0|0|0|0|0|0|0", "2|0|0|0|0|0|0|0|0|0|0"}));
        const ReportRows a = f.run(Variante::AnaliticoCredito, 1, ano, QStringLiteral("09"));
        QCOMPARE(a.lines(cols + QStringList{"ICMS_ESTORNAR", "CREDITO_APROPRIADO", "CREDITO_MES", "ICMS_ESTORNAR_MES"}),
                 QStringList{"0|0|0|0|0|0|0|0|0|0|0|0"});
    }

    void largeAmountsAreExact_data() { testdb::addBackendRows(); }
    // The average of a month and ten stored months whose exact value lies just under a half
    // thousandth (12.000.000.000,0054545...), rounded once to 12.000.000.000,005 on both servers;
    // an amount of seventeen digits reaches the average and the factor whole.
    void largeAmountsAreExact()
    {
        ReportFixture& f = fixture();
        const int ano = 2312;
        const QString dia = QStringLiteral("%1-12-10 10:00:00").arg(ano);
        f.nota(notaBeneficiada(3, dia, 12000000000.06));
        f.nota(notaSemRetorno(3, dia, 1));
        f.nota(notaInsumo(3, dia, 10));
        for (int m = 2; m <= 11; ++m)
            f.historico(3, ano, m, 'B', 12000000000.0);
        const ReportRows s = f.run(Variante::SinteticoCredito, 3, ano, QStringLiteral("12"));
        QCOMPARE(s.exactValue(0, "MEDIA_SAIDAS"), QStringLiteral("12000000000.005"));
        QCOMPARE(s.exactValue(0, "ESTORNO"), QStringLiteral("120000000000.05"));
        const ReportRows a = f.run(Variante::AnaliticoCredito, 3, ano, QStringLiteral("12"));
        QCOMPARE(a.exactValue(0, "MEDIA_SAIDAS"), QStringLiteral("12000000000.005"));
        QCOMPARE(a.exactValue(0, "ICMS_ESTORNAR"), QStringLiteral("120000000000.05"));

        // Eleven items at the largest amount a column holds: 109.999.999.999.999,89 of benefited
        // outputs and of outputs without return, a factor of 100%.
        const int outro = 2314;
        const QString dia2 = QStringLiteral("%1-06-10 10:00:00").arg(outro);
        Nota beneficiada = notaSemRetorno(3, dia2, 9999999999999.99);
        beneficiada.itens[0].presumido = 1.0;
        beneficiada.itens = QList<Item>(11, beneficiada.itens.first());
        f.nota(beneficiada);
        f.nota(notaInsumo(3, dia2, 100));
        const ReportRows g = f.run(Variante::SinteticoCredito, 3, outro, QStringLiteral("06"));
        QCOMPARE(g.lines({"SAIDA_BENEFICIADAS", "FATOR", "ESTORNO"}), QStringList{"1.1e+14|100|100"});
        QCOMPARE(g.exactValue(0, "SAIDA_BENEFICIADAS"), QStringLiteral("109999999999999.89"));
        QCOMPARE(g.exactValue(0, "MEDIA_SAIDAS"), QStringLiteral("109999999999999.89"));
        QCOMPARE(g.exactValue(0, "MEDIA_SEM_RETORNO"), QStringLiteral("109999999999999.89"));
    }

    void nullAmountsSumToZero_data() { testdb::addBackendRows(); }
    // Another company of the scope whose only benefited output without return has no amount: its
    // month sums are zeros, not blanks, and its averages come from its history alone.
    void nullAmountsSumToZero()
    {
        ReportFixture& f = fixture();
        Nota venda = notaSemRetorno(2, QStringLiteral("2306-06-10 10:00:00"), 0);
        venda.itens[0].valorContabil = QVariant();
        venda.itens[0].presumido = 3.0;
        f.nota(venda);
        f.historico(2, 2306, 5, 'B', 100);
        f.historico(2, 2306, 5, 'R', 400);
        QStringList cols = monthColumns();
        cols[8] = QStringLiteral("ESTORNO");
        cols.prepend(QStringLiteral("MES"));
        cols.prepend(QStringLiteral("CODIGO_EMPRESA"));
        const ReportRows s = f.run(Variante::SinteticoCredito, 1, 2306, QStringLiteral("06"));
        QCOMPARE(s.lines(cols), (QStringList{"1|06|0|0|0|0|0|0|0|0|0|0", "2|06|0|50|0|200|0|0|0|25|0|0"}));
    }

    void noMovement_data() { testdb::addBackendRows(); }
    // Without movement the listing is empty; the statement has the chosen company's twelve months.
    void noMovement()
    {
        QCOMPARE(fixture().run(Variante::AnaliticoCredito, 1, 2399).rows.size(), 0);
        const ReportRows s = fixture().run(Variante::SinteticoCredito, 1, 2399);
        QCOMPARE(s.rows.size(), 12);
        QCOMPARE(s.column("CODIGO_EMPRESA"), QStringList(12, QStringLiteral("1")));
    }
};

QTEST_GUILESS_MAIN(TstReportCredito)
#include "tst_report_credito.moc"
