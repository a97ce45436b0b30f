#include "BackendRows.h"
#include "ReportFixture.h"
#include "TestDatabases.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

// The command line `estornos report ... --csv FILE`: the file as written, parameter errors (exit
// status 2) and database failures in the server's wording (exit status 1).
class TstReportCli : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;

    struct Result {
        int code = -1;
        QString err;
    };

    static Result cli(const QStringList& args)
    {
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        if (!env.contains(QStringLiteral("XDG_RUNTIME_DIR")))
            env.insert(QStringLiteral("XDG_RUNTIME_DIR"), QDir::tempPath());
        p.setProcessEnvironment(env);
        p.start(QStringLiteral(ESTORNOS_CLI), QStringList{QStringLiteral("report")} + args);
        if (!p.waitForFinished(120000))
            return {};
        return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1, QString::fromUtf8(p.readAllStandardError())};
    }

    static QStringList connection(const db::ConnectionSpec& endpoint)
    {
        return endpoint.backend == db::Backend::Sqlite ? QStringList{QStringLiteral("--db"), endpoint.sqliteFolder}
                                                   : QStringList{QStringLiteral("--pg"), endpoint.pgConninfo};
    }

    static QStringList lines(const QString& file)
    {
        QFile f(file);
        if (!f.open(QIODevice::ReadOnly))
            return {QStringLiteral("<no file>")};
        QStringList out = QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'));
        if (!out.isEmpty() && out.last().isEmpty())
            out.removeLast();
        return out;
    }

private slots:
    void initTestCase()
    {
        testdb::ensureRolePassword();
        QVERIFY(m_dir.isValid());
    }

    void badParameters_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QString>("message");
        const QStringList ok{"--db", "/nonexistent", "--empresa", "1", "--ano", "2031", "--mes", "02", "--tipo", "consumo",
                             "--opcao", "sintetico", "--csv", "/nonexistent/x.csv"};
        auto with = [&](const QString& option, const QString& value) {
            QStringList a = ok;
            a[a.indexOf(option) + 1] = value;
            return a;
        };
        QTest::newRow("month 13") << with("--mes", "13") << "--mes";
        QTest::newRow("month without its zero") << with("--mes", "5") << "--mes";
        QTest::newRow("company not a number") << with("--empresa", "um") << "--empresa";
        QTest::newRow("year not a number") << with("--ano", "20x1") << "--ano";
        QTest::newRow("unknown type") << with("--tipo", "outro") << "--tipo";
        QTest::newRow("unknown option") << with("--opcao", "outra") << "--opcao";
        QTest::newRow("no output file") << ok.mid(0, ok.size() - 2) << "--csv";
        QTest::newRow("unknown switch") << ok + QStringList{"--mês", "02"} << "--mês";
    }
    void badParameters()
    {
        QFETCH(QStringList, args);
        QFETCH(QString, message);
        const Result r = cli(args);
        QCOMPARE(r.code, 2);
        QVERIFY2(r.err.contains(message), qPrintable(r.err));
    }

    void csvFile_data() { testdb::addBackendRows(); }
    // Header with the result columns, numbers with a dot and no trailing zeros, dates
    // YYYY-MM-DD HH:MM:SS, text quoted where it holds a comma or a quote, nothing for null; the
    // same file from both servers.
    void csvFile()
    {
        ReportFixture f(testdb::currentBackend());
        Nota consumo;
        consumo.emissao = QStringLiteral("2031-02-10 10:00:00");
        consumo.categoria = 2;
        consumo.itens[0].valorContabil = 1234.5;
        consumo.itens[0].icms = 36.0;
        consumo.itens[0].aliquota = QVariant();
        consumo.itens[0].descricao = QStringLiteral("Chapa \"A\", 0,50 mm");
        f.nota(consumo);
        Nota entrada;
        entrada.tipo = 'E';
        entrada.emissao = QStringLiteral("2031-01-30 10:00:00");
        entrada.saidaEntrada = QStringLiteral("2031-02-02 08:00:00");
        entrada.itens[0].material = 500;
        entrada.itens[0].valorContabil = 1000.0;
        entrada.itens[0].icms = 120.0;
        f.nota(entrada);

        const QString file = m_dir.filePath(QStringLiteral("analitico-%1.csv").arg(QLatin1String(testdb::backendName(f.backend()))));
        Result r = cli(connection(f.endpoint()) + QStringList{"--empresa", "1", "--ano", "2031", "--mes", "02", "--tipo", "consumo",
                                                           "--opcao", "analitico", "--csv", file});
        QVERIFY2(r.code == 0, qPrintable(r.err));
        QCOMPARE(lines(file),
                 (QStringList{"MES,MES_EXTENSO,TIPO,ORDER_TIPO,DOCUMENTO,ESPECIE,SERIE,DATA_EMISSAO,CATEGORIA,CODIGO_MATERIAL,"
                              "CODIGO_PRODUTO,DESCRICAO_PRODUTO,VALOR_CONTABIL,CST_ICMS,CFOP,BASE_CALCULO_ICMS,ALIQUOTA_ICMS,"
                              "ALIQUOTA_REDUCAO_ICMS,VALOR_ICMS,CODIGO_EMPRESA,SEQUENCIAL_CATEGORIA_PEDIDO,"
                              "DESCRICAO_CATEGORIA_PEDIDO,ID_NOTA_FISCAL,CREDITO,FATOR,ICMS_ESTORNAR",
                              "02,FEVEREIRO,Faturamento - Consumo Próprio,0,1001,NFE,1,2031-02-10 10:00:00,CON,100,P100,"
                              "\"Chapa \"\"A\"\", 0,50 mm\",1234.5,000,5101,100,0,0,36,1,2,Consumo próprio,1,120,0,0",
                              "02,FEVEREIRO,ICMS - INSUMOS Escriturado,2,1002,NFE,1,2031-01-30 10:00:00,CIN,500,,"
                              "Material 500 item 1,1000,000,5101,100,18,0,120,1,1,Compra para industrialização,2,120,0,0"}));

        const QString sintetico = m_dir.filePath(QStringLiteral("sintetico-%1.csv").arg(QLatin1String(testdb::backendName(f.backend()))));
        r = cli(connection(f.endpoint()) + QStringList{"--empresa", "1", "--ano", "2031", "--mes", "02", "--tipo", "credito",
                                                    "--opcao", "sintetico", "--csv", sintetico});
        QVERIFY2(r.code == 0, qPrintable(r.err));
        QCOMPARE(lines(sintetico), (QStringList{"CODIGO_EMPRESA,ANO,MES,MES_EXTENSO,SAIDA_BENEFICIADAS,MEDIA_SAIDAS,SAIDA_SEM_RETORNO,"
                                                "MEDIA_SEM_RETORNO,ESCRITURADO,DEVOLUCAO,CREDITO,FATOR,ESTORNO,CREDITO_APROPRIADO",
                                                "1,2031,02,FEVEREIRO,0,0,0,0,120,0,120,0,0,120"}));
    }

    void printedCents_data() { testdb::addBackendRows(); }
    // A half cent with a repeating factor (0.03 x 5 / 6) prints the exact amount's cent in the PDF
    // of both types, and the CSV carries no binary noise: the same text from both servers.
    void printedCents()
    {
        ReportFixture f(testdb::currentBackend());
        auto nota = [&](const char* emissao, char tipo, const char* uf, int categoria, int material, QVariant valor, QVariant icms,
                        QVariant presumido) {
            Nota n;
            n.empresa = 3;
            n.tipo = tipo;
            n.emissao = QString::fromLatin1(emissao);
            n.uf = QString::fromLatin1(uf);
            n.categoria = categoria;
            n.itens[0].material = material;
            n.itens[0].valorContabil = valor;
            n.itens[0].icms = icms;
            n.itens[0].presumido = presumido;
            return n;
        };
        // March: a benefited output of 5, an output without return of 6.
        f.nota(nota("2041-03-15 10:00:00", 'S', "PR", 1, 100, 5.0, 18.0, 1.0));
        f.nota(nota("2041-03-15 10:00:00", 'S', "SP", 1, 100, 6.0, 18.0, QVariant()));
        // April: own consumption of 5 in a turnover of 6.
        f.nota(nota("2041-04-15 10:00:00", 'S', "SP", 2, 100, 5.0, 18.0, QVariant()));
        f.nota(nota("2041-04-15 10:00:00", 'S', "SP", 1, 100, 6.0, 18.0, QVariant()));
        // Both months: 0.01 of ICMS booked three times, which a sum of doubles does not add up to 0.03.
        for (const char* dia : {"2041-03-15 10:00:00", "2041-04-15 10:00:00"}) {
            Nota entrada = nota(dia, 'E', "SP", 1, 500, 100.0, 0.01, QVariant());
            entrada.itens << entrada.itens.first() << entrada.itens.first();
            f.nota(entrada);
        }
        const QString stem = m_dir.filePath(QStringLiteral("centavos-%1").arg(QLatin1String(testdb::backendName(f.backend()))));
        auto args = [&](const char* mes, const char* tipo) {
            return connection(f.endpoint())
                   + QStringList{"--empresa", "3", "--ano", "2041", "--mes", mes, "--tipo", tipo, "--opcao", "sintetico"};
        };
        auto printedLine = [&](const QStringList& a, const QString& month) {
            const Result r = cli(a + QStringList{"--pdf", stem + QStringLiteral(".pdf")});
            if (r.code != 0)
                return r.err;
            QProcess text;
            text.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), stem + QStringLiteral(".pdf"), QStringLiteral("-")});
            text.waitForFinished(60000);
            for (const QString& line : QString::fromUtf8(text.readAllStandardOutput()).split(QLatin1Char('\n')))
                if (line.simplified().startsWith(month + QLatin1Char(' ')))
                    return line.simplified();
            return QString();
        };

        Result r = cli(args("03", "credito") + QStringList{"--csv", stem + QStringLiteral(".csv")});
        QVERIFY2(r.code == 0, qPrintable(r.err));
        QStringList campos = lines(stem + QStringLiteral(".csv")).value(1).split(QLatin1Char(','));
        QVERIFY2(campos.value(11).startsWith(QLatin1String("83.333333333333")), qPrintable(campos.value(11))); // FATOR, as each server divides
        campos.removeAt(11);
        QCOMPARE(campos.mid(4), (QStringList{"5", "5", "6", "6", "0.03", "0", "0.03", "0.03", "0"}));
        QCOMPARE(printedLine(args("03", "credito"), QStringLiteral("MARÇO")),
                 QStringLiteral("MARÇO 5,00 5,00 6,00 6,00 0,03 0,00 0,03 83,33% 0,03 0,00"));

        r = cli(args("04", "consumo") + QStringList{"--csv", stem + QStringLiteral(".csv")});
        QVERIFY2(r.code == 0, qPrintable(r.err));
        campos = lines(stem + QStringLiteral(".csv")).value(1).split(QLatin1Char(','));
        campos.removeAt(7); // FATOR
        QCOMPARE(campos.mid(2), (QStringList{"5", "6", "0.03", "0", "0.03", "0.025"}));
        QCOMPARE(printedLine(args("04", "consumo"), QStringLiteral("ABRIL")), QStringLiteral("ABRIL 5,00 6,00 0,03 0,00 0,03 83,333% 0,03"));
    }

    void failedWriteKeepsEarlierFile_data()
    {
        QTest::addColumn<int>("backend");
        QTest::addColumn<QString>("formato");
        for (const char* formato : {"pdf", "csv"})
            rowsForEachBackend(QString::fromLatin1(formato), [&](QTestData& row) { row << QString::fromLatin1(formato); });
    }
    // A disk that fills up half-way (a file size limit of 16 KiB on the command line's process):
    // the command fails with the reason, the earlier file stays as it was, and nothing is left beside it.
    void failedWriteKeepsEarlierFile()
    {
        QFETCH(QString, formato);
        ReportFixture f(testdb::currentBackend());
        Nota venda;
        venda.emissao = QStringLiteral("2042-05-10 10:00:00");
        venda.itens.clear();
        for (int i = 0; i < 300; ++i) {
            Item it;
            it.descricao = QStringLiteral("Produto de descrição longa número %1").arg(i);
            venda.itens << it;
        }
        f.nota(venda);
        QTemporaryDir pasta;
        const QString file = pasta.filePath(QStringLiteral("relatorio.") + formato);
        const QStringList args = QStringList{QStringLiteral("report")} + connection(f.endpoint())
                                 + QStringList{"--empresa", "1", "--ano", "2042", "--mes", "05", "--tipo", "consumo", "--opcao",
                                               "analitico", QStringLiteral("--") + formato, file};
        QProcess antes;
        antes.start(QStringLiteral(ESTORNOS_CLI), args);
        QVERIFY(antes.waitForFinished(120000));
        QCOMPARE(antes.exitCode(), 0);
        QFile original(file);
        QVERIFY(original.open(QIODevice::ReadOnly));
        const QByteArray bom = original.readAll();
        original.close();
        QVERIFY2(bom.size() > 32 * 1024, qPrintable(QString::number(bom.size())));

        QProcess cheio;
        QStringList shell{QStringLiteral("-c"), QStringLiteral("ulimit -f 16; trap '' XFSZ; exec \"$0\" \"$@\""), QStringLiteral(ESTORNOS_CLI)};
        cheio.start(QStringLiteral("bash"), shell + args);
        QVERIFY(cheio.waitForFinished(120000));
        const QString erro = QString::fromUtf8(cheio.readAllStandardError());
        QCOMPARE(cheio.exitCode(), 1);
        QVERIFY2(erro.contains(QStringLiteral("Não foi possível gravar o arquivo")), qPrintable(erro));
        QVERIFY(original.open(QIODevice::ReadOnly));
        QCOMPARE(original.readAll(), bom);
        QCOMPARE(QDir(pasta.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("relatorio.") + formato});
    }

    void databaseFailure_data() { testdb::addBackendRows(); }
    // A failure of the server is told in its reworded form, with exit status 1 and no file.
    void databaseFailure()
    {
        ReportFixture f(testdb::currentBackend());
        f.exec(QStringLiteral("DROP VIEW kavro_fis.v_nota_saida_icms"));
        const QString file = m_dir.filePath(QStringLiteral("falha-%1.csv").arg(QLatin1String(testdb::backendName(f.backend()))));
        const Result r = cli(connection(f.endpoint()) + QStringList{"--empresa", "1", "--ano", "2031", "--mes", "00", "--tipo", "consumo",
                                                                 "--opcao", "sintetico", "--csv", file});
        QCOMPARE(r.code, 1);
        QVERIFY2(r.err.contains(QStringLiteral("não existe no banco de dados")), qPrintable(r.err));
        QVERIFY(!QFile::exists(file));
    }
};

QTEST_GUILESS_MAIN(TstReportCli)
#include "tst_report_cli.moc"
