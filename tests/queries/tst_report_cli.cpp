#include "BackendRows.h"
#include "ReportFixture.h"
#include "TestDatabases.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <map>

// The command line `estornos report ... --csv FILE`: the file as written, parameter errors (exit
// status 2) and database failures in the server's wording (exit status 1).
class TstReportCli : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    std::map<db::Backend, db::ConnectionSpec> m_demo;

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

    void pdfCarriesTheCompanyLogo_data()
    {
        QTest::addColumn<int>("backend");
        QTest::addColumn<int>("empresa");
        QTest::addColumn<int>("images");
        for (db::Backend b : {db::Backend::Sqlite, db::Backend::Postgres}) {
            const QString n = QLatin1String(testdb::backendName(b));
            QTest::newRow(qPrintable(n + " company with a logo")) << int(b) << 1 << 1;
            QTest::newRow(qPrintable(n + " company without one")) << int(b) << 2 << 0;
        }
    }
    // The PDF's title block carries the chosen company's logo (the demo's company 1 has one,
    // company 2 none): the command line makes that company the session's current one.
    void pdfCarriesTheCompanyLogo()
    {
        QFETCH(int, empresa);
        QFETCH(int, images);
        const db::Backend b = testdb::currentBackend();
        if (!m_demo.count(b))
            m_demo[b] = testdb::freshDatabase(b, true, 4);
        const QString file = m_dir.filePath(QStringLiteral("logo-%1-%2.pdf").arg(QLatin1String(testdb::backendName(b))).arg(empresa));
        const Result r = cli(connection(m_demo[b]) + QStringList{"--empresa", QString::number(empresa), "--ano",
                                                              QString::number(QDate::currentDate().year()), "--mes", "00",
                                                              "--tipo", "consumo", "--opcao", "sintetico", "--pdf", file});
        QVERIFY2(r.code == 0, qPrintable(r.err));
        QProcess list;
        list.start(QStringLiteral("pdfimages"), {QStringLiteral("-list"), file});
        QVERIFY(list.waitForFinished(30000));
        // A header of two lines, then one line per image.
        const QStringList lines = QString::fromUtf8(list.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        QCOMPARE(lines.size() - 2, images);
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
